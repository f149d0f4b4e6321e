#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/BitmapData.h"

namespace nme::quillmere {

// The asset packs: ".sfk" files, each one zlib stream holding a table from asset
// id ("media/gfx/ui/error.png") to the file's bytes in the generic serialisation.
// Loaded packs are merged into one table that answers lookups by id for the rest
// of the run; a later pack's entry replaces an earlier one of the same id. The
// writer side, used by the packing tool, serialises the table back into a pack.
class AssetManager {
public:
  // One stored file. A pack may hold a value that is not a byte array under an id;
  // asking for it fails like asking for an empty entry.
  struct Entry {
    std::string bytes;
    bool isByteArray = true;
  };

  static int COMP_LEVEL;
  // The raw (compressed) content of the pack being loaded; replaced by each load.
  static std::string bytesToLoad;
  // Most text a pack may inflate to (the game's packs are far below it): a small
  // damaged or crafted file cannot claim memory without bound.
  static size_t maxInflatedSize;
  // Packs of at least this many compressed bytes are inflated on a second thread
  // while their text is read; for a smaller one a thread costs more than it saves.
  static size_t inflateAheadFrom;

  // Reads the pack at `path` (relative to the working directory) and merges its
  // entries. Throws GameError "Assets missing (file <path> not found)", "Wrong
  // Asset File Format (<path>)" or "Assets File Empty (<path>)"; a pack that fails
  // adds nothing.
  static void load(const std::string& path);
  // The same for a file named by its full path; `name` is the path the errors show.
  static void loadFile(const std::string& fullPath, const std::string& name);
  // The same for the pack already held in bytesToLoad.
  static void loadFromBytes(const std::string& name);

  // The stored bytes of `id` (valid until an entry of that id is replaced). Throws
  // GameError "Resource <id> is unknown" or "Assets Empty !! (<id>)".
  static const std::string& get(const std::string& id);
  // The entry decoded as an image; get's errors pass through, bytes that are no
  // image throw std::runtime_error.
  static platform::BitmapDataPtr getBitmapData(const std::string& id);
  static bool exists(const std::string& id);

  // Writer side. Stores the whole file `file` under `id`, or under `file` itself
  // when no id is given; throws GameError when the file cannot be read.
  static void add(const std::string& file, const std::optional<std::string>& id = std::nullopt);
  // Stores bytes under `id`, as add does for a file's content.
  static void addBytes(const std::string& id, std::string bytes);
  // The serialisation text of the whole table, entries in the order they came.
  static std::string prepare();
  // The bytes of `text` deflated by zlib at COMP_LEVEL.
  static std::string compress(const std::string& text);
  // Writes the pack of the whole table to `out`, replacing any file there.
  static void write(const std::string& out);

  // Ids in the order their entries first came.
  static const std::vector<std::string>& ids() { return order_; }
  // Empties the table, for tools and tests that build one pack after another.
  static void reset();

private:
  static void store(const std::string& id, Entry entry);

  static std::unordered_map<std::string, Entry> paths;
  static std::vector<std::string> order_;
};

}  // namespace nme::quillmere
