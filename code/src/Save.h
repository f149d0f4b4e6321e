#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CellType.h"

// The game's single save slot: progress, the mask gallery, hint counters and every
// setting, as one JSON object kept in `curSlot` and written whole to the save store
// whenever something in it should last. A slot read from a file holds exactly what
// the file held, so every read goes through the typed accessors of `Record`: a key
// that is missing, null or of another type reads as 0, false or no value.
class Save {
public:
  using Json = nlohmann::ordered_json;

  // Null until load() runs.
  static inline Json curSlot;
  static inline const std::string name = "quillmere_masks";

  // Typed access to the slot itself or to one of its nested records. A Record only
  // names where it looks, so it stays valid when `curSlot` is replaced.
  class Record {
  public:
    int getInt(const std::string& key) const;
    bool getBool(const std::string& key) const;
    double getFloat(const std::string& key) const;
    std::optional<std::string> getString(const std::string& key) const;
    // Elements of another type are left out.
    std::vector<int> getIntArray(const std::string& key) const;
    std::vector<std::string> getStringArray(const std::string& key) const;
    bool isNull(const std::string& key) const;
    // Sets a key, making the record (and the slot) an object first if it is not.
    void set(const std::string& key, Json value) const;

  private:
    friend class Save;
    explicit Record(std::string nested) : nested_(std::move(nested)) {}
    const Json* find(const std::string& key) const;
    std::string nested_;  // "" for the slot itself
  };

  static Record slot() { return Record(""); }
  static Record settings() { return Record("settings"); }
  static Record tutorial() { return Record("curTutorial"); }

  // Reads the file into `curSlot`. Only the first load of a run starts from the
  // defaults when there is no usable file (and writes them); later in the run the
  // slot in memory is the truth: a file that has gone or cannot be read takes nothing
  // from it, and a slot held in memory is written as soon as the way is clear.
  // Throws nothing.
  static void load();
  // Writes the slot with `curChapter` and `curLevel` replaced; `curSlot` keeps its own.
  // A file that cannot be written stops nothing: the slot is held in memory for the
  // rest of the run, the cause is logged once, and the next write that works writes it.
  // A file the game could not read is never written over: it is moved aside first,
  // and while it cannot be, the slot is held the same way.
  static void save(int chapter, int level);
  static void saveSettings();
  // The game ends: what is held is written if it can be; if not, that is logged.
  static void endRun();

  // Why the slot could not be written, in the few words the player is told.
  // Unreadable: the file in place could not be read, and cannot be moved aside yet.
  enum class WriteTrouble { ReadOnly, DiskFull, InTheWay, Other, Unreadable };
  static WriteTrouble troubleOf(int errorCode);
  // The trouble of the run's first failed write, once in a run: the screen on show
  // tells the player that progress is kept only until the game ends. A write that
  // works before it is taken drops it: that trouble is over.
  static std::optional<WriteTrouble> takeWriteNotice();
  // Whether progress lives only in memory, the last write having failed.
  static bool holdsUnsaved() { return unsaved_; }
  // Forgets the held slot and the troubles met: a new run.
  static void forgetRun();
  // A new slot with every default; writes nothing. Needs a current language.
  static void reset();

  static bool isVeryFirstPlay();
  static bool maskGalleryEnabled();
  static bool isShadow();
  static bool hasRainbowAccess();
  static void grantRainbowAccess();
  static void revokeRainbowAccess();
  static void rainbowDone();
  static void shadowDone();
  static bool existMask(const CellType& kind);
  // False when the kind is already in the gallery; else adds it and writes the slot.
  static bool addMask(const CellType& kind);
  // One key for every teleport, whatever its number.
  static std::string galleryKey(const CellType& kind);

  // Selects the saved language. A saved code without a table counts as no saved
  // language: it is cleared in memory (so the chooser appears) and reported on
  // standard error.
  static void selectSavedLanguage();

  // The slot's stored form: the fourteen keys in their fixed order, compact JSON.
  static std::string stored(const Json& slot);

private:
  static void write(const Json& slot);
  static void writeStored(std::string text);
  static void tell(WriteTrouble trouble);
  // Moves the file that could not be read aside; true once nothing is left in place
  // that a save could destroy.
  enum class Aside { AtStart, InRun, Later };
  static bool moveUnreadableAside(Aside when);
  // On standard error and in the error log, once in a run.
  static void reportOnce(const std::string& text);

  // The stored form of the run's newest slot: as read, written or held. Empty until
  // the run's first load or write.
  static inline std::optional<std::string> runSlot_;
  // The newest slot did not reach the file.
  static inline bool unsaved_ = false;
  // Why the file in place could not be read, while it is still there to be moved aside.
  static inline std::optional<std::string> unreadable_;
  // The cause of the last write that failed.
  static inline std::string lastFailure_;
  static inline std::optional<WriteTrouble> notice_;
  static inline bool noticeGiven_ = false;
  // What is already in the error log this run.
  static inline std::vector<std::string> logged_;
};
