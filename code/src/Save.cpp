/*
 * Save keeps the run's slot as JSON and deals with the save file only through requests posted to
 * SaveWorker and outcomes taken back in poll. load, save and saveSettings update slot_ and mark a
 * write or a look as wanted. post sends one request at a time, carrying slot_, the erase count and
 * what the file last held. poll drains the outcomes of the current run into apply, which moves
 * state_, onDisk_ and fileBytes_ and merges file progress through joined. endRun, runEnded and
 * finishRun close the run, while Record reads tolerate missing or mistyped keys.
 */
#include "Save.h"

#include <algorithm>
#include <chrono>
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
#include "SaveDisk.h"
#include "SaveWorker.h"
#include "SharedObject.h"
#include "StringTools.h"
#include "Sound.h"
#include "platform/Clock.h"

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

// Reads any JSON number as an int, saturating at the int limits. A whole real counts (3.0 reads
// 3), while 3.5, text, null or a boolean falls through every branch and reads 0.
int intOf(const Json& value) {
  if (isWholeReal(value)) {
    const double d = value.get<double>();
    return d < INT_MIN ? INT_MIN : d > INT_MAX ? INT_MAX : static_cast<int>(d);
  }
  // Unsigned is tested before signed because nlohmann's is_number_integer also holds for unsigned
  // values; this way one above INT_MAX saturates instead of being read as signed.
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
  // The last argument turns exceptions off, so text that does not parse yields a discarded value,
  // which is no object. Once the callback returns false the element is dropped, but the flag stays
  // set and rejects the whole result.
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

// Missing keys and non-objects give a reference to one static null, so lookups chain without
// checks.
const Json& at(const Json& record, const char* key) {
  static const Json none;
  if (!record.is_object()) return none;
  const auto it = record.find(key);
  return it == record.end() ? none : *it;
}

// How far a slot has come: levels won, then labyrinths opened and won.
std::pair<int, int> progressOf(const Json& slot) {
  // Compared as a pair in combined, so levels decide first: {12, 0} is ahead of {11, 3}. The
  // second member counts the three flags, from 0 to 3.
  return {intAt(slot, "levelCount"), boolAt(slot, "rainbowLabyrinthAccess") + boolAt(slot, "rainbowLabyrinthDone") +
                                         boolAt(slot, "shadowLabyrinthDone")};
}

// The best move count of each level in either list: the lower one where both have
// one, the longer list's where only it has.
Json bestRecords(const Json& a, const Json& b) {
  // Entries of 0 or less, or that are not numbers, count as no record. For example a = [5, 0, 7]
  // and b = [4, 6] give [4, 6, 7].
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

// Save::joined.
Json combined(const Json& file, const Json& run, const std::optional<Json>& runDefaults) {
  // A side that is no object leaves the other unchanged. Otherwise the result starts from the
  // run's copy, so any key not handled below stays the run's.
  if (!file.is_object()) return run;
  if (!run.is_object()) return file;
  Json out = run;
  // The file must be strictly ahead: on a tie the run keeps its place, and a null on the leading
  // side leaves the run's value.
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
  // Hint counters take the larger value; firstStep, like firstPlay, stays true only where both
  // sides have it.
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
      // A file setting wins where the run lacks the key or still holds its starting value. If the
      // run began with MEDIUM music and kept it while the file has LOW, the result is LOW; a
      // setting changed this run stays.
      if (mine == settings.end() || *mine == at(started, it.key().c_str())) settings[it.key()] = it.value();
    }
    out["settings"] = std::move(settings);
  }
  return out;
}

}  // namespace

std::optional<Save::Json> Save::parse(const std::string& text) { return parseSlot(text); }

Save::Json Save::joined(const Json& file, const Json& run, const std::optional<Json>& runDefaults) {
  return combined(file, run, runDefaults);
}

// Looks at most one level deep: nested_ names a key of curSlot whose object is searched. The
// result is null when either level is missing or is no object.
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

// The method is const because it changes only the static curSlot. A non-object at the slot or at
// the nested key is replaced by an empty object, and what was there is lost.
void Save::Record::set(const std::string& key, Json value) const {
  if (!curSlot.is_object()) curSlot = Json::object();
  Json* record = &curSlot;
  if (!nested_.empty()) {
    record = &curSlot[nested_];
    if (!record->is_object()) *record = Json::object();
  }
  (*record)[key] = std::move(value);
}

// Keys outside the fourteen are dropped and missing ones are written as null. Two slots therefore
// compare equal as text whenever their fourteen values match, whatever their key order or extra
// keys.
Save::Json Save::storedForm(const Json& slot) {
  Json out = Json::object();
  for (const char* key : SLOT_KEYS) {
    auto it = slot.is_object() ? slot.find(key) : slot.end();
    out[key] = slot.is_object() && it != slot.end() ? *it : Json(nullptr);
  }
  return out;
}

std::string Save::stored(const Json& slot) {
  return storedForm(slot).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Save::fileNamed() { return StringTools::quotePath(SharedObject::getFilePath(name)); }

// False before the first load. After it, a request with the worker, a wanted write or any state
// other than InStep counts as unsaved.
bool Save::holdsUnsaved() { return begun_ && (inFlight_ || dirty_ || state_ != FileState::InStep); }

bool Save::runHasNews() {
  const Json& base = onDisk_ ? *onDisk_ : startDefaults_ ? *startDefaults_ : Json();
  return stored(slot_) != stored(base);
}

// Waiting outcomes are taken first, so the branches below see the newest state.
void Save::load() {
  poll();
  if (!begun_) {
    // A new run: the defaults until the file answers, which the first look asks.
    begun_ = true;
    curSlot = defaults();
    slot_ = curSlot;
    startDefaults_ = curSlot;
    state_ = FileState::Unheard;
    startAskedAt_ = sentAt_ = platform::Clock::now();
    inFlight_ = true;
    // Sent directly rather than through post, which would need a wanted write or look. Setting
    // inFlight_ makes later posts wait for this answer.
    SaveFileWork::Request request;
    request.run = run_;
    request.erases = erases_;
    SaveWorker::post(std::move(request));
    return;
  }
  // The run's own slot goes on, with the place its last save set; the file is looked
  // at again (a copy may have changed it), or written if it lacks the slot.
  curSlot = slot_;
  // InStep asks only for a look. Held, Unopened and Damaged ask for a write, so the held slot is
  // tried again. Unheard adds nothing, because its first request is still out.
  if (state_ == FileState::InStep) lookWanted_ = true;
  else if (state_ != FileState::Unheard) dirty_ = true;
  post();
}

void Save::save(int chapter, int level) {
  // A copy, so curSlot keeps its own place; a slot that is no object starts empty.
  Json slot = curSlot.is_object() ? curSlot : Json::object();
  slot["curChapter"] = chapter;
  slot["curLevel"] = level;
  write(slot);
}

void Save::saveSettings() { write(curSlot); }

void Save::write(const Json& slot) {
  // No outcome is taken here: one that changed `curSlot` would change the slot
  // being written under the caller's hands. The next frame takes it.
  begun_ = true;
  // slot_ holds only the stored keys in their fixed order, so the stored() comparisons in apply
  // and runHasNews see what the file would hold.
  slot_ = storedForm(slot);
  dirty_ = true;
  post();
}

void Save::post() {
  // Only one request is out at a time, and none after finishRun. A write asked for meanwhile stays
  // in dirty_ and goes out after this outcome is applied.
  if (inFlight_ || finished_ || (!dirty_ && !lookWanted_)) return;
  SaveFileWork::Request request;
  request.run = run_;
  request.erases = erases_;
  request.slot = slot_;
  request.onlyIfChanged = !dirty_;
  request.known = fileBytes_;
  // While an erase has not yet been written, progress read from the file is not joined back.
  request.join = !erasePending_;
  // The starting defaults go along only while the file has never given a slot, for joined's
  // settings rule.
  if (!onDisk_) request.runDefaults = startDefaults_;
  // Keeping the slot beside the file is asked for only at the run's end, and only when the run
  // holds something the file lacks.
  request.keepBeside = ending_ && runHasNews();
  dirty_ = lookWanted_ = false;
  inFlight_ = true;
  sentAt_ = platform::Clock::now();
  slowNoted_ = false;
  SaveWorker::post(std::move(request));
}

void Save::poll() {
  while (auto outcome = SaveWorker::take())
    if (outcome->run == run_ && inFlight_) apply(*outcome);
  // Once per request, since post clears slowNoted_: after FEW_SECONDS without an answer the log
  // and the player are told.
  if (inFlight_ && !slowNoted_ && platform::Clock::now() - sentAt_ >= FEW_SECONDS) {
    slowNoted_ = true;
    lastWhy_ = "the disk of the save file " + fileNamed() + " does not answer";
    trouble(WriteTrouble::NoAnswer, 0,
            "The disk of the save file " + fileNamed() +
                " has not answered for a few seconds; this run's progress is kept in memory, and written once it "
                "answers.");
  }
  post();
}

bool Save::startSettled() {
  // True before any load, once the first answer is in, or FEW_SECONDS after it was asked.
  return !begun_ || state_ != FileState::Unheard || platform::Clock::now() - startAskedAt_ >= FEW_SECONDS;
}

void Save::apply(const SaveFileWork::Outcome& outcome) {
  using Found = SaveFileWork::Found;
  inFlight_ = false;
  // start means this is the run's first answer. away means the file was not being written to, so
  // its progress joining is worth reporting.
  const bool start = state_ == FileState::Unheard;
  const bool away = start || state_ == FileState::Unopened || state_ == FileState::Damaged;
  // Nothing read before the last erase joins the run.
  const bool current = outcome.erases == erases_;
  // Settings from the file may replace starting defaults only while no file slot has been had.
  const std::optional<Json> rule = onDisk_ ? std::nullopt : startDefaults_;
  const std::string path = fileNamed();
  if (outcome.setAsideAs) {
    const std::string read = "The save file " + path + " could not be read (" + outcome.why + "); it is kept as " +
                             StringTools::quotePath(*outcome.setAsideAs);
    report(read + (start ? " and the game starts from a new save." : " and this run's progress is saved in its place."));
    // Progress of the player's may have been in it: say where it is.
    if (!onDisk_) setAsideNotice_ = SetAside{*outcome.setAsideAs, start && !runHasNews()};
  }
  keptBeside_ = outcome.keptBeside;
  // Neither case merges or writes anything. Repeating the same state returns quietly, so the
  // player is told only when the state changes.
  if (outcome.found == Found::Unopened || (outcome.found == Found::Damaged && outcome.setAsideFailed)) {
    const bool unopened = outcome.found == Found::Unopened;
    lastWhy_ = unopened ? "the save file " + path + " cannot be read now (" + outcome.why + ")"
                        : "the save file " + path + " could not be read (" + outcome.why + ") nor moved aside";
    const FileState was = state_;
    state_ = unopened ? FileState::Unopened : FileState::Damaged;
    if (was == state_) return;
    if (unopened)
      trouble(WriteTrouble::Unopened, 0,
              "The save file " + path + " cannot be read now (" + outcome.why +
                  "); this run's progress is held in memory, and the file is read again before any save.");
    else
      trouble(WriteTrouble::Unreadable, 0,
              "The save file " + path + " could not be read (" + outcome.why +
                  ") nor moved aside; this run's progress is kept in memory, not written over it.");
    return;
  }

  // This is the first answer and the run is untouched: no save was asked for and the slot still
  // equals the defaults it began with.
  if (start && !dirty_ && !runHasNews() && stored(curSlot) == stored(slot_)) {
    // The run is where it began: the file's slot takes the defaults' place, with a
    // slot an earlier run kept beside it.
    state_ = FileState::InStep;
    const auto& file = outcome.fileSlot;
    if (file) {
      fileBytes_ = outcome.fileBytes;
      onDisk_ = file;
    }
    Json base = file ? *file : slot_;
    // A slot an earlier run kept beside the file is used as is when it was kept after an erase or
    // there is no file. Otherwise it joins the file's slot with no settings rule, so the kept
    // slot's settings stay.
    if (outcome.held && current) base = outcome.heldAfterErase || !file ? *outcome.held : joined(*file, *outcome.held, {});
    curSlot = slot_ = base;
    // The defaults are written at once, and a slot kept beside goes into the file.
    dirty_ = !file || outcome.held;
    return;
  }
  // Each slot in outcome.joined is merged into both curSlot and slot_, so neither loses progress.
  // The step is skipped if an erase came after the request.
  if (current && !outcome.joined.empty()) {
    for (const Json& other : outcome.joined) {
      curSlot = joined(other, curSlot, rule);
      slot_ = joined(other, slot_, rule);
    }
    if (away) report("The save file " + path + " can be read again; its progress joins this run's.");
  }
  if (outcome.fileSlot) onDisk_ = outcome.fileSlot;
  if (outcome.fileBytes) fileBytes_ = outcome.fileBytes;
  if (outcome.written) {
    onDisk_ = outcome.written;
    state_ = FileState::InStep;
    // Only a write that carried the latest erase count ends the erase; an older write still
    // predates it.
    if (current) erasePending_ = false;
    // A working write ends the current run of troubles: the next trouble is logged and told
    // afresh.
    troublesOver();
    // Saves made meanwhile, or progress the file brought, are written next.
    if (stored(*outcome.written) != stored(slot_)) dirty_ = true;
  } else if (outcome.failed) {
    state_ = FileState::Held;
    lastWhy_ = outcome.failed->why;
    // A write that is too large has its own kind; other failures are grouped by errno in
    // troubleOf.
    const WriteTrouble kind = outcome.failed->tooLarge ? WriteTrouble::TooLarge : troubleOf(outcome.failed->code);
    trouble(kind, outcome.failed->code,
            "The save could not be written (" + outcome.failed->why +
                "); progress is kept in memory, and written as soon as a save works again.");
  } else {
    // A look: the file is there or not, and nothing stands in the way of a write.
    if (away) dirty_ = true;
    state_ = FileState::InStep;
    if (start) dirty_ = true;
  }
}

void Save::endRun() {
  poll();
  if (!begun_ || finished_) return;
  ending_ = true;
  // A slot held after a failed write has dirty_ false, so it is marked here to be written once
  // more. A request already in flight is left to finish first.
  if (holdsUnsaved() && !inFlight_) dirty_ = true;
  post();
}

bool Save::runEnded() {
  poll();
  return !inFlight_ && !dirty_;
}

void Save::finishRun() {
  if (finished_) return;
  poll();
  finished_ = true;
  // Nothing is said when the file holds the run's slot. Otherwise one message is chosen in order:
  // no news, a write still out, a slot kept beside the file, and last, progress lost.
  if (!holdsUnsaved()) return;
  if (!runHasNews()) {
    report("The game ends; the save file " + fileNamed() + " is left as it was (" + lastWhy_ +
           "), and this run changed nothing in it.");
  } else if (inFlight_) {
    report("The game ends while the disk of the save file " + fileNamed() +
           " does not answer; what this run did since its last save that worked is lost.");
  } else if (keptBeside_) {
    report("The game ends with the save file unwritten (" + lastWhy_ + "); this run's progress is kept beside it as " +
           StringTools::quotePath(SaveFileWork::heldPath()) + ", and joins it the next time the file can be read.");
  } else {
    report("The game ends and its progress could not be saved (" + lastWhy_ + "); it is lost.");
  }
}

void Save::endRunNow(const std::function<bool()>& giveUp) {
  // A run that has had its last word (the game quit, then the process exits) waits
  // for nothing more.
  if (finished_) return;
  endRun();
  awaitFileWork(QUIT_WAIT, giveUp);
  finishRun();
}

bool Save::awaitFileWork(std::optional<double> realSeconds, const std::function<bool()>& giveUp) {
  using Clock = std::chrono::steady_clock;
  const auto began = Clock::now();
  // The wait also stops when the disk reports itself stalled.
  const auto stop = [&] { return (giveUp && giveUp()) || SaveDisk::current()->stalled(); };
  for (;;) {
    // poll runs on both sides of the wait because an applied outcome may post a new request. The
    // loop then waits for that one too.
    poll();
    if (!inFlight_) return true;
    std::optional<double> left;
    if (realSeconds) left = *realSeconds - std::chrono::duration<double>(Clock::now() - began).count();
    const bool idle = SaveWorker::waitIdle(stop, left);
    poll();
    if (!inFlight_) return true;
    if (!idle) return false;
  }
}

void Save::trouble(WriteTrouble kind, int code, const std::string& logged) {
  const std::pair<WriteTrouble, int> key{kind, code};
  // The log gets each pair of kind and errno once: two ENOSPC failures are logged once, but a
  // later EROFS is logged again.
  if (std::find(logged_.begin(), logged_.end(), key) == logged_.end()) {
    logged_.push_back(key);
    report(logged);
  }
  tell(kind);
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

// Groups errno values into three causes: no permission or a read-only disk, no room, and something
// in the way at the path. Any other value is Other.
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

std::optional<Save::WriteTrouble> Save::takeWriteNotice() {
  // A write under way may end the trouble: its answer is waited for, unless the
  // disk is slow to give it.
  if (inFlight_ && !slowNoted_) return std::nullopt;
  return std::exchange(notice_, std::nullopt);
}

std::optional<Save::SetAside> Save::takeSetAsideNotice() { return std::exchange(setAsideNotice_, std::nullopt); }

void Save::forgetRun() {
  // A new run number makes poll drop outcomes still coming from the old run's requests. curSlot is
  // left as it is, and the next load replaces it.
  ++run_;
  begun_ = false;
  state_ = FileState::InStep;
  slot_ = Json();
  fileBytes_.reset();
  onDisk_.reset();
  startDefaults_.reset();
  erases_ = 0;
  erasePending_ = false;
  dirty_ = lookWanted_ = inFlight_ = slowNoted_ = false;
  sentAt_ = startAskedAt_ = 0;
  ending_ = finished_ = keptBeside_ = false;
  lastWhy_.clear();
  notice_.reset();
  noticeGiven_ = false;
  setAsideNotice_.reset();
  logged_.clear();
}

Save::Json Save::defaults() {
  std::string layout = Language::get("default_layout").value_or("");
  // The four characters give up, left, down and right, in that order, and a shorter layout falls
  // back to wasd. Keys are stored as unsigned byte codes.
  if (layout.size() < 4) layout = "wasd";
  auto code = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(layout[i])); };
  const auto muteText = Language::get("default_key_mute");
  // Only the first byte of the mute text counts; a missing or empty text leaves the mute key null.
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

void Save::reset() {
  curSlot = defaults();
  // Before the first load only curSlot changes. After it, the erase count moves on so that earlier
  // requests' reads no longer join, and erasePending_ holds joining off until a write lands.
  if (!begun_) return;
  ++erases_;
  erasePending_ = true;
}

bool Save::isVeryFirstPlay() { return slot().getBool("firstPlay"); }
bool Save::maskGalleryEnabled() { return slot().getInt("maskCount") > 0; }
bool Save::isShadow() { return slot().getBool("rainbowLabyrinthDone"); }
bool Save::hasRainbowAccess() { return slot().getBool("rainbowLabyrinthAccess"); }

void Save::grantRainbowAccess() {
  // Each of these sets one flag and writes the whole slot at once.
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
  // Every teleport shares one key, its enum value followed by ":0", so the gallery holds a single
  // teleport entry.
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
  // The count is read before the list grows and goes up by one, saturating at INT_MAX, rather than
  // being recounted from the list.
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
    // The value is cleared in memory only. Nothing is written, so the file keeps it until the next
    // save.
    settings().set("lang", nullptr);
  }
}
