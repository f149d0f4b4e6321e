/*
 * Wraps the real save disk so tests can inject faults. Each path call passes through pass() before
 * it reaches SaveDisk. pass() walks the rules in the order they were added, and the first rule
 * that matches decides the outcome. An error rule sets errno, and the wrapper then returns -1
 * without touching the disk. A hold rule blocks on the condition variable until release() clears
 * the rules. Descriptor calls are matched by the path recorded at open(), and close() forgets that
 * path. Temporary-file numbers come from the fixed number first, then the queued numbers, then the
 * real disk.
 */
#include "TestDisk.h"

#include <cerrno>

#include "Save.h"

namespace testing_support {

// Appended after any existing rules, so an earlier rule that matches the same call still wins in
// pass().
void TestDisk::fail(Call call, int error, std::string part) {
  std::lock_guard<std::mutex> hold(lock_);
  rules_.push_back({call, std::move(part), error});
}

void TestDisk::stall(Call call, std::string part) {
  std::lock_guard<std::mutex> hold(lock_);
  rules_.push_back({call, std::move(part), 0});
}

// Clearing every rule makes each waiter's predicate true, and notify_all wakes all of them at
// once.
void TestDisk::release() {
  std::lock_guard<std::mutex> hold(lock_);
  rules_.clear();
  released_.notify_all();
}

void TestDisk::sameNumbers(std::uint64_t number) {
  std::lock_guard<std::mutex> hold(lock_);
  number_ = number;
}

// Stored reversed so back() is the first number. For example, {5,6} is kept as {6,5}, and the
// first uniqueNumber() returns 5.
void TestDisk::nextNumbers(std::vector<std::uint64_t> numbers) {
  std::lock_guard<std::mutex> hold(lock_);
  next_.assign(numbers.rbegin(), numbers.rend());
}

int TestDisk::held(Call call) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto it = heldCount_.find(call);
  return it == heldCount_.end() ? 0 : it->second;
}

bool TestDisk::stalled() {
  // A call let go may not have woken yet: it is under way again all the same.
  std::lock_guard<std::mutex> hold(lock_);
  if (holding_ == 0) return false;
  for (const Rule& r : rules_)
    if (r.error == 0) return true;
  return false;
}

// An empty part matches any path, including the empty path pathOf() gives for an unknown
// descriptor.
bool TestDisk::pass(Call call, const std::string& path) {
  std::unique_lock<std::mutex> hold(lock_);
  const auto match = [&](const Rule& r) {
    return r.call == call && (r.part.empty() || path.find(r.part) != std::string::npos);
  };
  for (const Rule& r : rules_) {
    if (!match(r)) continue;
    if (r.error != 0) {
      errno = r.error;
      return false;
    }
    // Counted before waiting. The wait releases lock_, which lets release() run while this call is
    // held.
    ++heldCount_[call];
    ++holding_;
    // Rechecks every rule on each wake, so spurious wakeups keep the call held. A hold rule added
    // meanwhile also keeps it held.
    released_.wait(hold, [&] {
      for (const Rule& still : rules_)
        if (still.error == 0 && match(still)) return false;
      return true;
    });
    --holding_;
    return true;
  }
  return true;
}

std::string TestDisk::pathOf(int fd) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto it = open_.find(fd);
  return it == open_.end() ? std::string() : it->second;
}

int TestDisk::stat(const std::string& path, struct stat& info) {
  return pass(Call::Stat, path) ? SaveDisk::stat(path, info) : -1;
}

int TestDisk::lstat(const std::string& path, struct stat& info) {
  return pass(Call::Stat, path) ? SaveDisk::lstat(path, info) : -1;
}

int TestDisk::open(const std::string& path, int flags, mode_t mode) {
  if (!pass(Call::Open, path)) return -1;
  const int fd = SaveDisk::open(path, flags, mode);
  if (fd >= 0) {
    std::lock_guard<std::mutex> hold(lock_);
    open_[fd] = path;
  }
  return fd;
}

ssize_t TestDisk::read(int fd, void* buffer, size_t size) {
  return pass(Call::Read, pathOf(fd)) ? SaveDisk::read(fd, buffer, size) : -1;
}

ssize_t TestDisk::write(int fd, const void* buffer, size_t size) {
  return pass(Call::Write, pathOf(fd)) ? SaveDisk::write(fd, buffer, size) : -1;
}

int TestDisk::fsync(int fd) { return pass(Call::Sync, pathOf(fd)) ? SaveDisk::fsync(fd) : -1; }

// Close is never failed or held. The path is erased first so a reused descriptor number cannot
// inherit it.
int TestDisk::close(int fd) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    open_.erase(fd);
  }
  return SaveDisk::close(fd);
}

// Only the destination path is matched, never the source.
int TestDisk::rename(const std::string& from, const std::string& to) {
  return pass(Call::Rename, to) ? SaveDisk::rename(from, to) : -1;
}

int TestDisk::renameNoReplace(const std::string& from, const std::string& to) {
  return pass(Call::Rename, to) ? SaveDisk::renameNoReplace(from, to) : -1;
}

int TestDisk::unlink(const std::string& path) { return pass(Call::Unlink, path) ? SaveDisk::unlink(path) : -1; }

std::uint64_t TestDisk::uniqueNumber() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The fixed number takes priority over any queued numbers.
    if (number_) return *number_;
    if (!next_.empty()) {
      const std::uint64_t n = next_.back();
      next_.pop_back();
      return n;
    }
  }
  // Called outside lock_.
  return SaveDisk::uniqueNumber();
}

DiskInUse::DiskInUse(std::shared_ptr<SaveDisk> disk) : before_(SaveDisk::current()) {
  // File work already under way finishes on the previous disk before the swap.
  Save::awaitFileWork();
  SaveDisk::use(std::move(disk));
}

DiskInUse::~DiskInUse() {
  // Whatever a test still holds back goes on: the next test needs the worker.
  if (auto held = std::dynamic_pointer_cast<TestDisk>(SaveDisk::current())) held->release();
  // Waits again after releasing, so the worker finishes before the old disk returns.
  Save::awaitFileWork();
  SaveDisk::use(before_);
}

}  // namespace testing_support
