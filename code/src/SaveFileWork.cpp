#include "SaveFileWork.h"

#include <fcntl.h>
#include <sys/file.h>

#include <atomic>
#include <new>

#include "Save.h"
#include "SaveDisk.h"
#include "SharedObject.h"

namespace {

using Json = SaveFileWork::Json;
using Found = SaveFileWork::Found;

// What a slot kept beside the file says besides the slot itself.
const char* const AFTER_ERASE = "heldAfterErase";

// What joins the run's slot: the file's progress where some other copy changed it,
// and a slot an earlier run kept beside the file; nothing after an erase the file
// has not seen, and nothing of the file's when the slot beside it came after an erase.
std::vector<Json> othersOf(const SaveFileWork::Request& request, const SaveFileWork::Outcome& out) {
  std::vector<Json> others;
  if (!request.join) return others;
  if (out.held && out.heldAfterErase) return {*out.held};
  if (out.found == Found::Slot && out.changed && out.fileSlot) others.push_back(*out.fileSlot);
  if (out.held) others.push_back(*out.held);
  return others;
}

// Reads the slot an earlier run kept beside the file into `out`; its bytes, to remove
// it later only while it is still the one that joined.
std::optional<std::string> readHeld(SaveFileWork::Outcome& out) {
  try {
    auto bytes = SharedObject::readBytes(SaveFileWork::heldPath());
    if (!bytes) return std::nullopt;
    auto slot = Save::parse(SharedObject::decode(*bytes));
    if (!slot) return std::nullopt;
    const auto mark = slot->find(AFTER_ERASE);
    out.heldAfterErase = mark != slot->end() && mark->is_boolean() && mark->get<bool>();
    if (mark != slot->end()) slot->erase(mark);
    out.held = std::move(*slot);
    return bytes;
  } catch (const std::exception&) {
    // One that cannot be read now waits for a later look; one that is no save is
    // left where it is, for the player.
    return std::nullopt;
  }
}

// The descriptor of the turn held now, or -1.
std::atomic<int> turnHeld{-1};

// Two copies of the game take turns at the file: from the look to the write each
// holds the lock of "<file>.lock", so neither writes over what the other has just
// written without joining it. Where no lock can be had (a folder that refuses
// writing, something else at that name) the work goes on without one. Waiting for
// the other copy's turn waits on this thread only.
class Turn {
public:
  Turn() {
    const std::string path = SharedObject::getFilePath(Save::name) + ".lock";
    const auto disk = SaveDisk::current();
    fd_ = disk->open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    turnHeld = fd_;
    struct stat info {};
    if (disk->fstat(fd_, info) != 0 || !S_ISREG(info.st_mode) || disk->flock(fd_, LOCK_EX) != 0) {
      turnHeld = -1;
      disk->close(fd_);
      fd_ = -1;
    }
  }
  ~Turn() {
    if (fd_ < 0) return;
    turnHeld = -1;
    SaveDisk::current()->close(fd_);
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

private:
  int fd_ = -1;
};

}  // namespace

void SaveFileWork::dropTurnAfterFork() {
  // The child's copy of the descriptor would hold the parent's turn for as long as
  // the child lives.
  const int fd = turnHeld.exchange(-1);
  if (fd >= 0) ::close(fd);
}

std::string SaveFileWork::heldPath() { return SharedObject::getFilePath(Save::name) + ".held"; }

void SaveFileWork::look(const Request& request, Outcome& out) {
  const std::string path = SharedObject::getFilePath(Save::name);
  SharedObject::removeLeftovers(SharedObject::writeTarget(path));
  try {
    auto bytes = SharedObject::readBytes(path);
    if (!bytes) return;
    out.changed = !request.known || *request.known != *bytes;
    if (out.changed || !request.slot) {
      auto slot = Save::parse(SharedObject::decode(*bytes));
      if (!slot) {
        out.found = Found::Damaged;
        out.why = "its text is not a save slot";
      } else {
        out.found = Found::Slot;
        out.fileSlot = std::move(slot);
        out.fileBytes = std::move(bytes);
      }
    } else {
      out.found = Found::Slot;
      out.fileBytes = std::move(bytes);
    }
  } catch (const SharedObject::ReadError& e) {
    out.found = Found::Unopened;
    out.why = e.what();
  } catch (const std::bad_alloc&) {
    out.found = Found::Unopened;
    out.why = "no memory left to read it";
  } catch (const std::exception& e) {
    out.found = Found::Damaged;
    out.why = e.what();
  }
  if (out.found != Found::Damaged) return;
  out.changed = true;
  const auto kept = SharedObject::setAside(Save::name);
  if (!kept) out.setAsideFailed = true;
  else if (!kept->empty()) out.setAsideAs = *kept;
}

void SaveFileWork::write(Json slot, Outcome& out) {
  const std::string path = SharedObject::getFilePath(Save::name);
  for (int attempt = 0;; ++attempt) {
    try {
      out.fileBytes = SharedObject::saveAt(path, Save::stored(slot));
      out.written = slot;
      out.failed.reset();
      return;
    } catch (const SharedObject::WriteError& e) {
      out.failed = Outcome::Failure{e.code(), e.tooLarge(), e.what()};
    } catch (const std::exception& e) {
      out.failed = Outcome::Failure{0, false, e.what()};
    }
    if (attempt > 0 || out.failed->tooLarge) return;
    // Whatever the write met at the path is looked at as a read would: what is no
    // save is set aside, and the write tried once more.
    try {
      SharedObject::readBytes(path);
      return;
    } catch (const SharedObject::ReadError&) {
      return;
    } catch (const std::exception& e) {
      out.why = e.what();
    }
    const auto kept = SharedObject::setAside(Save::name);
    if (!kept) return;
    if (!kept->empty()) out.setAsideAs = *kept;
  }
}

void SaveFileWork::keepBeside(const Json& slot, bool afterErase, Outcome& out) {
  Json held = Save::storedForm(slot);
  held[AFTER_ERASE] = afterErase;
  try {
    SharedObject::saveAt(heldPath(), held.dump(-1, ' ', false, Json::error_handler_t::replace));
    out.keptBeside = true;
  } catch (const std::exception& e) {
    out.besideWhy = e.what();
  }
}

SaveFileWork::Outcome SaveFileWork::run(const Request& request) {
  Outcome out;
  out.run = request.run;
  out.erases = request.erases;
  // The folder comes into being with the first look, where it can; where it
  // cannot, the file is not there either, and the first write says why.
  try {
    SharedObject::checkDir(SharedObject::getFilePath(Save::name));
  } catch (const SharedObject::WriteError&) {
  }
  const Turn turn;
  look(request, out);
  const bool blocked = out.found == Found::Unopened || (out.found == Found::Damaged && out.setAsideFailed);
  if (blocked) {
    if (request.keepBeside && request.slot) {
      // What an earlier run kept there joins this one's, as it would the file.
      readHeld(out);
      Json slot = *request.slot;
      if (out.held && request.join) slot = Save::joined(*out.held, slot, request.runDefaults);
      keepBeside(slot, !request.join || (out.held && out.heldAfterErase), out);
    }
    return out;
  }
  const auto held = readHeld(out);
  out.joined = othersOf(request, out);
  if (!request.slot) return out;
  if (request.onlyIfChanged && out.found == Found::Slot && !out.changed && !out.held) return out;
  Json slot = *request.slot;
  for (const Json& other : out.joined) slot = Save::joined(other, slot, request.runDefaults);
  if (out.fileSlot && !held && Save::stored(slot) == Save::stored(*out.fileSlot)) {
    // Another copy has written all of it already.
    out.written = std::move(slot);
    return out;
  }
  write(slot, out);
  if (out.written && held) {
    // The slot beside the file is in it now, or came before an erase: it goes, unless
    // another copy has put a newer one there meanwhile.
    try {
      if (SharedObject::readBytes(heldPath()) == held) SaveDisk::current()->unlink(heldPath());
    } catch (const std::exception&) {
    }
  }
  if (!out.written && request.keepBeside) keepBeside(slot, !request.join || (out.held && out.heldAfterErase), out);
  return out;
}
