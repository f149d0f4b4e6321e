#include "Save.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <iostream>
#include <set>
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
  if (ErrorLog::append(text)) std::cerr << text << "\n";
}

int intAt(const Json& record, const char* key) {
  if (!record.is_object()) return 0;
  const auto it = record.find(key);
  return it == record.end() ? 0 : intOf(*it);
}

bool boolAt(const Json& record, const char* key) {
  if (!record.is_object()) return false;
  const auto it = record.find(key);
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

const Json& at(const Json& record, const char* key) {
  static const Json none;
  if (!record.is_object()) return none;
  const auto it = record.find(key);
  return it == record.end() ? none : *it;
}

// How far a slot has come: levels won, then labyrinths opened and won.
std::pair<int, int> progressOf(const Json& slot) {
  return {intAt(slot, "levelCount"), boolAt(slot, "rainbowLabyrinthAccess") + boolAt(slot, "rainbowLabyrinthDone") +
                                         boolAt(slot, "shadowLabyrinthDone")};
}

// The best move count of each level in either list: the lower one where both have
// one, the longer list's where only it has.
Json bestRecords(const Json& a, const Json& b) {
  if (!a.is_array()) return b.is_array() ? b : Json::array();
  if (!b.is_array()) return a;
  Json out = a.size() >= b.size() ? a : b;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const int x = intOf(a[i]), y = intOf(b[i]);
    if (x > 0 && y > 0) out[i] = std::min(x, y);
    else if (x > 0) out[i] = x;
    else if (y > 0) out[i] = y;
  }
  return out;
}

// The progress of a save file and of the run together, where the run began without
// it: what either has won, met or opened. The place to continue and the replay
// choice come from the one further on (the run's where neither is). Settings are the
// run's, but for those it still has at `runDefaults` (the defaults it started from),
// which the file's replace.
Json combined(const Json& file, const Json& run, const std::optional<Json>& runDefaults) {
  if (!file.is_object()) return run;
  if (!run.is_object()) return file;
  Json out = run;
  const bool fileLeads = progressOf(file) > progressOf(run);
  for (const char* key : {"curChapter", "curLevel", "curChallenge"}) {
    const Json& lead = at(fileLeads ? file : run, key);
    if (!lead.is_null()) out[key] = lead;
  }
  out["levelCount"] = std::max(intAt(file, "levelCount"), intAt(run, "levelCount"));
  out["record"] = bestRecords(at(file, "record"), at(run, "record"));
  // In the order met, each key once: a set keeps it n log n, however long a
  // hand-made file's list.
  Json gallery = Json::array();
  std::set<std::string> met;
  for (const Json* list : {&at(file, "maskGallery"), &at(run, "maskGallery")})
    if (list->is_array())
      for (const Json& key : *list)
        if (key.is_string() && met.insert(key.get<std::string>()).second) gallery.push_back(key);
  out["maskCount"] = int(gallery.size());
  out["maskGallery"] = std::move(gallery);
  for (const char* key : {"rainbowLabyrinthDone", "shadowLabyrinthDone", "rainbowLabyrinthAccess", "map_enabled"})
    out[key] = boolAt(file, key) || boolAt(run, key);
  out["firstPlay"] = boolAt(file, "firstPlay") && boolAt(run, "firstPlay");

  Json tutorial = at(run, "curTutorial").is_object() ? at(run, "curTutorial") : Json::object();
  const Json& fileTutorial = at(file, "curTutorial");
  for (const char* key : {"seenStart", "seenColor", "seenMean", "seenNeutral"})
    tutorial[key] = std::max(intAt(fileTutorial, key), intAt(tutorial, key));
  tutorial["firstStep"] = boolAt(fileTutorial, "firstStep") && boolAt(tutorial, "firstStep");
  out["curTutorial"] = std::move(tutorial);

  const Json& runSettings = at(run, "settings");
  const Json& fileSettings = at(file, "settings");
  if (runDefaults && fileSettings.is_object()) {
    Json settings = runSettings.is_object() ? runSettings : Json::object();
    const Json& started = at(*runDefaults, "settings");
    for (auto it = fileSettings.begin(); it != fileSettings.end(); ++it) {
      const auto mine = settings.find(it.key());
      if (mine == settings.end() || *mine == at(started, it.key().c_str())) settings[it.key()] = it.value();
    }
    out["settings"] = std::move(settings);
  }
  return out;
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

struct Save::Found {
  enum class Kind { None, Slot, Damaged, Unopened };
  Kind kind = Kind::None;
  Json slot;
  std::string text;
  // Damaged, Unopened: why.
  std::string why;
};

Save::Found Save::examine() {
  using Kind = Found::Kind;
  try {
    auto text = SharedObject::restore(name);
    if (!text) return {};
    if (auto parsed = parseSlot(*text)) return {Kind::Slot, std::move(*parsed), std::move(*text), {}};
    return {Kind::Damaged, {}, {}, "its text is not a save slot"};
  } catch (const SharedObject::ReadError& e) {
    return {Kind::Unopened, {}, {}, e.what()};
  } catch (const std::bad_alloc&) {
    return {Kind::Unopened, {}, {}, "no memory left to read it"};
  } catch (const std::exception& e) {
    return {Kind::Damaged, {}, {}, e.what()};
  }
}

void Save::load() {
  using Kind = Found::Kind;
  const bool first = !runSlot_;
  if (!first && state_ != FileState::InStep) {
    // The file lacks what could not be written: the run's slot stands in, and is
    // written now if the way has cleared.
    writeStored(*runSlot_);
    if (auto parsed = parseSlot(*runSlot_)) curSlot = std::move(*parsed);
    return;
  }
  Found found = examine();
  switch (found.kind) {
    case Kind::Slot:
      curSlot = std::move(found.slot);
      runSlot_ = std::move(found.text);
      fileKnown_ = true;
      return;
    case Kind::None: break;
    case Kind::Damaged: setAside(found.why, first ? Moment::AtStart : Moment::InRun); break;
    case Kind::Unopened: cannotOpen(found.why, first ? Moment::AtStart : Moment::InRun); break;
  }
  if (first) {
    // A new run from the defaults, written at once where the file allows.
    reset();
    startDefaults_ = curSlot;
    if (state_ == FileState::InStep) save(Chapter::FIRSTCHAPTER, 1);
    else runSlot_ = stored(curSlot);
    return;
  }
  // The run's own slot goes on, and back into the file if it can.
  if (auto parsed = parseSlot(*runSlot_)) curSlot = std::move(*parsed);
  if (state_ == FileState::InStep) writeStored(*runSlot_);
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
  runSlot_ = std::move(text);
  switch (state_) {
    case FileState::InStep:
    case FileState::Held: break;
    case FileState::Unopened:
    case FileState::Damaged:
      if (!settle()) return;
      break;
  }
  try {
    SharedObject::save(name, *runSlot_);
    state_ = FileState::InStep;
    fileKnown_ = true;
    troublesOver();
  } catch (const SharedObject::WriteError& e) {
    cannotWrite(e.what(), troubleOf(e.code()));
  } catch (const std::exception& e) {
    cannotWrite(e.what(), WriteTrouble::Other);
  }
}

void Save::cannotWrite(const std::string& why, WriteTrouble trouble) {
  state_ = FileState::Held;
  lastFailure_ = why;
  reportOnce("The save could not be written (" + why + "); progress is kept in memory, and written as soon as a " +
             "save works again.");
  tell(trouble);
}

bool Save::settle() {
  using Kind = Found::Kind;
  Found found = examine();
  switch (found.kind) {
    case Kind::None: break;
    case Kind::Slot: takeIntoRun(found.slot); break;
    case Kind::Damaged:
      if (!setAside(found.why, Moment::Later)) return false;
      break;
    case Kind::Unopened:
      cannotOpen(found.why, Moment::Later);
      return false;
  }
  // Nothing at the path is in the way any more; the slot is not written yet.
  state_ = FileState::Held;
  return true;
}

void Save::takeIntoRun(const Json& fromFile) {
  const std::optional<Json> runDefaults = fileKnown_ ? std::nullopt : startDefaults_;
  if (auto run = parseSlot(*runSlot_)) runSlot_ = stored(combined(fromFile, *run, runDefaults));
  curSlot = combined(fromFile, curSlot, runDefaults);
  fileKnown_ = true;
  report("The save file " + StringTools::quotePath(SharedObject::getFilePath(name)) +
         " can be read again; its progress joins this run's.");
}

bool Save::setAside(const std::string& why, Moment when) {
  const std::string path = SharedObject::getFilePath(name);
  const std::string read = "The save file " + StringTools::quotePath(path) + " could not be read (" + why + ")";
  const auto kept = SharedObject::setAside(name);
  if (!kept) {
    state_ = FileState::Damaged;
    lastFailure_ = read + " nor moved aside";
    switch (when) {
      case Moment::AtStart:
        reportOnce(read + " nor moved aside; the game runs from a new save that is not written over it.");
        break;
      case Moment::InRun:
        reportOnce(read + " nor moved aside; the game goes on with this run's progress, which is not written over it.");
        break;
      case Moment::Later:
        reportOnce(read + " nor moved aside; this run's progress is kept in memory, not written over it.");
        break;
    }
    tell(WriteTrouble::Unreadable);
    return false;
  }
  if (kept->empty()) return true;  // gone meanwhile
  const std::string where = "; it is kept as " + StringTools::quotePath(*kept);
  switch (when) {
    case Moment::AtStart: report(read + where + " and the game starts from a new save."); break;
    case Moment::InRun: report(read + where + " and the game goes on with this run's progress."); break;
    case Moment::Later: report(read + where + " and this run's progress is saved in its place."); break;
  }
  // A player whose progress may have been in it starts anew: say so, and where it is.
  if (!fileKnown_) setAsideNotice_ = *kept;
  return true;
}

void Save::cannotOpen(const std::string& why, Moment when) {
  lastFailure_ = "the save file " + StringTools::quotePath(SharedObject::getFilePath(name)) +
                 " cannot be read now (" + why + ")";
  if (state_ == FileState::Unopened) return;  // told and logged when it began
  state_ = FileState::Unopened;
  const std::string read = "The save file cannot be read now (" + why + ")";
  switch (when) {
    case Moment::AtStart:
      reportOnce(read + "; the game starts from a new save held in memory, and reads the file again before any save.");
      break;
    case Moment::InRun:
    case Moment::Later:
      reportOnce(read + "; this run's progress is held in memory, and the file is read again before any save.");
      break;
  }
  tell(WriteTrouble::Unopened);
}

void Save::endRun() {
  if (state_ == FileState::InStep || !runSlot_) return;
  try {
    writeStored(*runSlot_);
  } catch (const std::exception& e) {
    lastFailure_ = e.what();
  }
  if (holdsUnsaved()) reportOnce("The game ends and its progress could not be saved (" + lastFailure_ + "); it is lost.");
}

void Save::tell(WriteTrouble trouble) {
  if (noticeGiven_) return;
  noticeGiven_ = true;
  notice_ = trouble;
}

void Save::troublesOver() {
  notice_.reset();
  noticeGiven_ = false;
  logged_.clear();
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

std::optional<std::string> Save::takeSetAsideNotice() { return std::exchange(setAsideNotice_, std::nullopt); }

void Save::forgetRun() {
  state_ = FileState::InStep;
  runSlot_.reset();
  startDefaults_.reset();
  fileKnown_ = false;
  lastFailure_.clear();
  notice_.reset();
  noticeGiven_ = false;
  setAsideNotice_.reset();
  logged_.clear();
}

Save::Json Save::defaults() {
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
  return slot;
}

void Save::reset() { curSlot = defaults(); }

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
