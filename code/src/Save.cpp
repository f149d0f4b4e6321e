#include "Save.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#include "Chapter.h"
#include "ErrorLog.h"
#include "GameError.h"
#include "Language.h"
#include "SharedObject.h"
#include "StringTools.h"
#include "Sound.h"

namespace {

using Json = Save::Json;

// The stored keys, in the order they are written.
const char* const SLOT_KEYS[] = {
    "curChapter", "curTutorial",          "curLevel",            "settings",
    "maskGallery", "maskCount",           "firstPlay",           "rainbowLabyrinthDone",
    "shadowLabyrinthDone",                "rainbowLabyrinthAccess", "levelCount",
    "map_enabled", "record",              "curChallenge",
};

// The slot nests two levels deep; a file nesting far deeper is damaged, and such
// values would later be copied and written recursively.
constexpr int MAX_DEPTH = 64;

int clampToInt(long long v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v); }

// A real that holds a whole number (3.0, as another tool may rewrite 3).
bool isWholeReal(const Json& value) {
  if (!value.is_number_float()) return false;
  const double d = value.get<double>();
  return std::isfinite(d) && d == std::trunc(d);
}

int intOf(const Json& value) {
  if (isWholeReal(value)) {
    const double d = value.get<double>();
    return d < INT_MIN ? INT_MIN : d > INT_MAX ? INT_MAX : static_cast<int>(d);
  }
  if (value.is_number_unsigned()) {
    const auto v = value.get<Json::number_unsigned_t>();
    return v > static_cast<Json::number_unsigned_t>(INT_MAX) ? INT_MAX : static_cast<int>(v);
  }
  if (value.is_number_integer()) return clampToInt(value.get<Json::number_integer_t>());
  return 0;
}

// Parses a slot's JSON text; no value unless it is an object of sensible depth.
std::optional<Json> parseSlot(const std::string& text) {
  bool tooDeep = false;
  Json parsed = Json::parse(
      text,
      [&](int depth, Json::parse_event_t, Json&) {
        if (depth > MAX_DEPTH) tooDeep = true;
        return !tooDeep;
      },
      false);
  if (tooDeep || !parsed.is_object()) return std::nullopt;
  return parsed;
}

// A trouble the game works around: on standard error, and in the error log, where a
// player who starts the game from the desktop can find it.
void report(const std::string& text) {
  std::cerr << text << "\n";
  ErrorLog::append(text);
}

// Moves the file at `path` aside under a free name. The name it is kept under, or no
// value when it could not be moved; an empty name when nothing is there any more.
std::optional<std::string> moveAside(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    if (ec) return std::nullopt;
    return std::string();
  }
  for (int i = 1; i < 1000; ++i) {
    const std::string kept = path + ".unreadable" + (i == 1 ? "" : "-" + std::to_string(i));
    if (fs::exists(kept, ec) || ec) continue;
    fs::rename(path, kept, ec);
    if (ec) break;
    return kept;
  }
  return std::nullopt;
}

}  // namespace

const Json* Save::Record::find(const std::string& key) const {
  const Json* record = &curSlot;
  if (!nested_.empty()) {
    if (!curSlot.is_object()) return nullptr;
    auto it = curSlot.find(nested_);
    if (it == curSlot.end()) return nullptr;
    record = &*it;
  }
  if (!record->is_object()) return nullptr;
  auto it = record->find(key);
  return it == record->end() ? nullptr : &*it;
}

int Save::Record::getInt(const std::string& key) const {
  const Json* v = find(key);
  return v ? intOf(*v) : 0;
}

bool Save::Record::getBool(const std::string& key) const {
  const Json* v = find(key);
  return v && v->is_boolean() && v->get<bool>();
}

double Save::Record::getFloat(const std::string& key) const {
  const Json* v = find(key);
  return v && v->is_number() ? v->get<double>() : 0.0;
}

std::optional<std::string> Save::Record::getString(const std::string& key) const {
  const Json* v = find(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::vector<int> Save::Record::getIntArray(const std::string& key) const {
  std::vector<int> out;
  const Json* v = find(key);
  if (!v || !v->is_array()) return out;
  for (const Json& e : *v)
    if (e.is_number_integer() || isWholeReal(e)) out.push_back(intOf(e));
  return out;
}

std::vector<std::string> Save::Record::getStringArray(const std::string& key) const {
  std::vector<std::string> out;
  const Json* v = find(key);
  if (!v || !v->is_array()) return out;
  for (const Json& e : *v)
    if (e.is_string()) out.push_back(e.get<std::string>());
  return out;
}

bool Save::Record::isNull(const std::string& key) const {
  const Json* v = find(key);
  return !v || v->is_null();
}

void Save::Record::set(const std::string& key, Json value) const {
  if (!curSlot.is_object()) curSlot = Json::object();
  Json* record = &curSlot;
  if (!nested_.empty()) {
    record = &curSlot[nested_];
    if (!record->is_object()) *record = Json::object();
  }
  (*record)[key] = std::move(value);
}

std::string Save::stored(const Json& slot) {
  Json out = Json::object();
  for (const char* key : SLOT_KEYS) {
    auto it = slot.is_object() ? slot.find(key) : slot.end();
    out[key] = slot.is_object() && it != slot.end() ? *it : Json(nullptr);
  }
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Save::load() {
  try {
    // The file lacks what could not be written: the slot it would hold stands in, and
    // is written now if the way has cleared.
    if (unsaved_ && runSlot_) {
      if (auto parsed = parseSlot(*runSlot_)) {
        curSlot = std::move(*parsed);
        writeStored(*runSlot_);
        return;
      }
    }
    std::string problem;
    try {
      if (auto text = SharedObject::restore(name)) {
        if (auto parsed = parseSlot(*text)) {
          curSlot = std::move(*parsed);
          runSlot_ = std::move(*text);
          return;
        }
        problem = "its text is not a save slot";
      }
    } catch (const std::exception& e) {
      problem = e.what();
    }

    const bool atStart = !runSlot_;
    if (!problem.empty()) {
      unreadable_ = problem;
      moveUnreadableAside(atStart ? Aside::AtStart : Aside::InRun);
    }
    if (atStart) {
      reset();
      save(Chapter::FIRSTCHAPTER, 1);
      return;
    }
    // The run's own slot goes on, and back into the file if it can.
    if (auto parsed = parseSlot(*runSlot_)) curSlot = std::move(*parsed);
    writeStored(*runSlot_);
  } catch (const std::exception& e) {
    report(std::string("The save could not be written (") + e.what() + "); progress is kept only until the game ends.");
  }
}

void Save::save(int chapter, int level) {
  Json slot = curSlot.is_object() ? curSlot : Json::object();
  slot["curChapter"] = chapter;
  slot["curLevel"] = level;
  write(slot);
}

void Save::saveSettings() { write(curSlot); }

void Save::write(const Json& slot) { writeStored(stored(slot)); }

void Save::writeStored(std::string text) {
  runSlot_ = text;
  unsaved_ = true;
  if (unreadable_ && !moveUnreadableAside(Aside::Later)) {
    lastFailure_ = "the save file " + StringTools::quotePath(SharedObject::getFilePath(name)) +
                   " could not be read (" + *unreadable_ + ") nor moved aside";
    tell(WriteTrouble::Unreadable);
    return;
  }
  try {
    SharedObject::save(name, text);
    unsaved_ = false;
    // A trouble already over is not told.
    if (notice_) {
      notice_.reset();
      noticeGiven_ = false;
    }
  } catch (const SharedObject::WriteError& e) {
    lastFailure_ = e.what();
    reportOnce("The save could not be written (" + lastFailure_ + "); progress is kept until the game ends, and written " +
               "as soon as a save works again.");
    tell(troubleOf(e.code()));
  }
}

void Save::endRun() {
  if (!unsaved_ || !runSlot_) return;
  try {
    writeStored(*runSlot_);
  } catch (const std::exception& e) {
    lastFailure_ = e.what();
  }
  if (unsaved_) reportOnce("The game ends and its progress could not be saved (" + lastFailure_ + "); it is lost.");
}

void Save::tell(WriteTrouble trouble) {
  if (noticeGiven_) return;
  noticeGiven_ = true;
  notice_ = trouble;
}

bool Save::moveUnreadableAside(Aside when) {
  if (!unreadable_) return true;
  const std::string path = SharedObject::getFilePath(name);
  const std::string read = "The save file " + StringTools::quotePath(path) + " could not be read (" + *unreadable_ + ")";
  const auto kept = moveAside(path);
  if (!kept) {
    switch (when) {
      case Aside::AtStart:
        reportOnce(read + " nor moved aside; the game runs from a new save that is not written over it.");
        break;
      case Aside::InRun:
        reportOnce(read + " nor moved aside; the game goes on with this run's progress, which is not written over it.");
        break;
      case Aside::Later:
        break;  // told when it was found
    }
    return false;
  }
  unreadable_.reset();
  if (kept->empty()) return true;
  const std::string where = "; it is kept as " + StringTools::quotePath(*kept);
  switch (when) {
    case Aside::AtStart: report(read + where + " and the game starts from a new save."); break;
    case Aside::InRun: report(read + where + " and the game goes on with this run's progress."); break;
    case Aside::Later: report(read + where + " and this run's progress is saved in its place."); break;
  }
  return true;
}

void Save::reportOnce(const std::string& text) {
  if (std::find(logged_.begin(), logged_.end(), text) != logged_.end()) return;
  logged_.push_back(text);
  report(text);
}

Save::WriteTrouble Save::troubleOf(int errorCode) {
  switch (errorCode) {
    case EACCES:
    case EPERM:
    case EROFS:
      return WriteTrouble::ReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return WriteTrouble::DiskFull;
    case EISDIR:
    case ENOTDIR:
    case EEXIST:
    case ENOTEMPTY:
    case ELOOP:
    case ENAMETOOLONG:
      return WriteTrouble::InTheWay;
    default:
      return WriteTrouble::Other;
  }
}

std::optional<Save::WriteTrouble> Save::takeWriteNotice() { return std::exchange(notice_, std::nullopt); }

void Save::forgetRun() {
  runSlot_.reset();
  unsaved_ = false;
  unreadable_.reset();
  lastFailure_.clear();
  notice_.reset();
  noticeGiven_ = false;
  logged_.clear();
}

void Save::reset() {
  std::string layout = Language::get("default_layout").value_or("");
  if (layout.size() < 4) layout = "wasd";
  auto code = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(layout[i])); };
  const auto muteText = Language::get("default_key_mute");
  const Json keyMute = muteText && !muteText->empty() ? Json(static_cast<int>(static_cast<unsigned char>((*muteText)[0])))
                                                       : Json(nullptr);

  Json tutorial = Json::object();
  tutorial["seenStart"] = 0;
  tutorial["seenColor"] = 0;
  tutorial["seenMean"] = 0;
  tutorial["seenNeutral"] = 0;
  tutorial["firstStep"] = true;

  Json settings = Json::object();
  settings["vol_sound"] = Sound::LOW;
  settings["vol_music"] = Sound::MEDIUM;
  settings["mute"] = false;
  settings["lang"] = nullptr;
  settings["hasSeenHelp"] = false;
  settings["hasSeenIntro"] = false;
  settings["key_down"] = code(2);
  settings["key_up"] = code(0);
  settings["key_right"] = code(3);
  settings["key_left"] = code(1);
  settings["key_mute"] = keyMute;
  settings["hd"] = true;
  settings["difficultyLevel"] = Com::MEDIUM;
  settings["visualMode"] = Com::MEDIUM;

  Json slot = Json::object();
  slot["curChapter"] = Chapter::FIRSTCHAPTER;
  slot["curTutorial"] = std::move(tutorial);
  slot["curLevel"] = 1;
  slot["settings"] = std::move(settings);
  slot["maskGallery"] = Json::array();
  slot["maskCount"] = 0;
  slot["firstPlay"] = true;
  slot["rainbowLabyrinthDone"] = false;
  slot["shadowLabyrinthDone"] = false;
  slot["rainbowLabyrinthAccess"] = false;
  slot["levelCount"] = 0;
  slot["map_enabled"] = false;
  slot["record"] = Json::array();
  slot["curChallenge"] = 0;
  curSlot = std::move(slot);
}

bool Save::isVeryFirstPlay() { return slot().getBool("firstPlay"); }
bool Save::maskGalleryEnabled() { return slot().getInt("maskCount") > 0; }
bool Save::isShadow() { return slot().getBool("rainbowLabyrinthDone"); }
bool Save::hasRainbowAccess() { return slot().getBool("rainbowLabyrinthAccess"); }

void Save::grantRainbowAccess() {
  slot().set("rainbowLabyrinthAccess", true);
  saveSettings();
}

void Save::revokeRainbowAccess() {
  slot().set("rainbowLabyrinthAccess", false);
  saveSettings();
}

void Save::rainbowDone() {
  slot().set("rainbowLabyrinthDone", true);
  saveSettings();
}

void Save::shadowDone() {
  slot().set("shadowLabyrinthDone", true);
  saveSettings();
}

std::string Save::galleryKey(const CellType& kind) {
  if (kind == CellType::TELEPORT) return std::to_string(static_cast<int>(CellType::TELEPORT)) + ":0";
  return Com::maskToString(kind);
}

bool Save::existMask(const CellType& kind) {
  const std::string key = galleryKey(kind);
  for (const std::string& entry : slot().getStringArray("maskGallery"))
    if (entry == key) return true;
  return false;
}

bool Save::addMask(const CellType& kind) {
  if (existMask(kind)) return false;
  const int count = slot().getInt("maskCount");
  if (!curSlot.is_object()) curSlot = Json::object();
  Json& gallery = curSlot["maskGallery"];
  if (!gallery.is_array()) gallery = Json::array();
  gallery.push_back(galleryKey(kind));
  curSlot["maskCount"] = count == INT_MAX ? count : count + 1;
  saveSettings();
  return true;
}

void Save::selectSavedLanguage() {
  if (settings().isNull("lang")) return;
  // A value that is no text names no language either.
  const std::string lang = settings().getString("lang").value_or(settings().find("lang")->dump());
  try {
    Language::set(lang);
  } catch (const GameError& e) {
    report("The saved language " + StringTools::quote(lang) + " has no text table (" + e.what() +
           "); the language chooser appears instead.");
    settings().set("lang", nullptr);
  }
}
