/*
 * Maps each shipped file id to its kind through a table built on first use, and every loader
 * checks that kind before touching the disk, so only catalogued ids are ever read. Images and
 * sounds are decoded once per id and kept in function-local caches, while bytes and text are read
 * again on each call. Failed loads are returned before being cached, so a later call tries again.
 */
#include "Assets.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace {

struct CatalogueEntry {
  const char* id;
  const char* kind;
};

// Every loose file the game ships, with its kind.
constexpr CatalogueEntry CATALOGUE[] = {
    {"assets/sprites_misc.sfk", "binary"},
    {"assets/ui.sfk", "binary"},
    {"assets/particles.sfk", "binary"},
    {"assets/sprites_hd.sfk", "binary"},
    {"assets/chapters.sfk", "binary"},
    {"assets/sprites_sd.sfk", "binary"},
    {"assets/sounds/flame.ogg", "sound"},
    {"assets/sounds/haiku.ogg", "sound"},
    {"assets/sounds/ShowMask.ogg", "sound"},
    {"assets/sounds/start.ogg", "sound"},
    {"assets/sounds/lose.ogg", "sound"},
    {"assets/sounds/mean.ogg", "sound"},
    {"assets/sounds/menu.ogg", "sound"},
    {"assets/sounds/flameup.ogg", "sound"},
    {"assets/music/space_kanun.ogg", "music"},
    {"assets/music/time_to_wake_up.ogg", "music"},
    {"assets/music/main.ogg", "music"},
    {"assets/music/angelos_lament.ogg", "music"},
    {"assets/music/end_of_war.ogg", "music"},
    {"assets/particles/BoilingFoam.png", "image"},
    {"assets/particles/smoke.png", "image"},
    {"assets/particles/fireForest.png", "image"},
    {"assets/particles/fire.png", "image"},
    {"assets/particles/galaxy.png", "image"},
    {"assets/particles/starLines.png", "image"},
    {"assets/particles/crazy.png", "image"},
    {"assets/fonts/chapter.fnt", "binary"},
    {"assets/fonts/info_0.png", "image"},
    {"assets/fonts/tip.fnt", "binary"},
    {"assets/fonts/ubuntu_big_lowres.fnt", "binary"},
    {"assets/fonts/ubuntu_big_lowres_0.png", "image"},
    {"assets/fonts/libertine.fnt", "binary"},
    {"assets/fonts/ubuntu_big_0.png", "image"},
    {"assets/fonts/numbers.fnt", "binary"},
    {"assets/fonts/info.fnt", "binary"},
    {"assets/fonts/ubuntip_0.png", "image"},
    {"assets/fonts/ubuntip_lowres.fnt", "binary"},
    {"assets/fonts/chapter_1.png", "image"},
    {"assets/fonts/tip_0.png", "image"},
    {"assets/fonts/numbers_0.png", "image"},
    {"assets/fonts/chapter_0.png", "image"},
    {"assets/fonts/ubuntip.fnt", "binary"},
    {"assets/fonts/ubuntip_lowres_0.png", "image"},
    {"assets/fonts/libertine_0.png", "image"},
    {"assets/fonts/ubuntu_big.fnt", "binary"},
    {"assets/lang/README.txt", "text"},
    {"assets/lang/fr.lang", "binary"},
    {"assets/lang/de.lang", "binary"},
    {"assets/lang/en.lang", "binary"},
};

// Built once on first call; if an id were listed twice, emplace would keep its first kind.
const std::unordered_map<std::string, std::string>& catalogue() {
  static const auto table = [] {
    std::unordered_map<std::string, std::string> t;
    for (const auto& entry : CATALOGUE) t.emplace(entry.id, entry.kind);
    return t;
  }();
  return table;
}

// Reads the file as binary. It gives nothing if the file cannot be opened or a read fails, and an
// empty file gives an empty string.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses keep the declaration from being parsed as a function.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading to the end sets the end-of-file flag, so only bad() marks a real read error.
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> Assets::kindOf(const std::string& id) {
  auto it = catalogue().find(id);
  if (it == catalogue().end()) return std::nullopt;
  return it->second;
}

platform::BitmapDataPtr Assets::getBitmapData(const std::string& id) {
  static std::unordered_map<std::string, platform::BitmapDataPtr> cache;
  // A nullopt kind never equals "image", so uncatalogued ids give null here too.
  if (kindOf(id) != "image") return nullptr;
  auto cached = cache.find(id);
  if (cached != cache.end()) return cached->second;
  auto bytes = readFile(id);
  // A missing file is not cached, so the next call reads from the disk again.
  if (!bytes) return nullptr;
  platform::BitmapDataPtr image;
  try {
    // Besides the bytes, the decoder gets a callback that rereads the same file and returns an
    // empty string if that fails.
    image = platform::BitmapData::fromBytes(*bytes, [id] { return readFile(id).value_or(std::string()); });
  } catch (const std::exception&) {
    return nullptr;
  }
  cache.emplace(id, image);
  return image;
}

// Text is returned as the raw bytes, with no change of encoding.
std::optional<std::string> Assets::getText(const std::string& id) { return getBytes(id); }

std::optional<std::string> Assets::getBytes(const std::string& id) {
  // Any catalogued kind is read whole, sounds and images included.
  if (!kindOf(id)) return std::nullopt;
  return readFile(id);
}

platform::SoundPtr Assets::getSound(const std::string& id) {
  static std::unordered_map<std::string, platform::SoundPtr> cache;
  auto kind = kindOf(id);
  // Both comparisons fail for an uncatalogued id, so it gives null.
  if (kind != "sound" && kind != "music") return nullptr;
  auto cached = cache.find(id);
  if (cached != cache.end()) return cached->second;
  platform::SoundPtr sound;
  try {
    // Music is decoded as it plays; a theme decoded whole takes forty times its file.
    sound = kind == "music" ? platform::Sound::streamFromFile(id) : platform::Sound::fromFile(id);
  } catch (const std::exception&) {
    // A load that throws leaves no cache entry behind.
    return nullptr;
  }
  cache.emplace(id, sound);
  return sound;
}
