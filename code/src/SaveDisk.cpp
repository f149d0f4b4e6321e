/*
 * Passes each disk call straight to the system call of the same name, and keeps one disk for the
 * whole process that tests can swap out. current() and use() both take chosenLock, so swapping the
 * disk and reading it never overlap. readlink and list add limits that the raw calls lack.
 */
#include "SaveDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>

namespace {

std::mutex chosenLock;
std::shared_ptr<SaveDisk>& chosen() {
  // Allocated and never freed, so the chosen disk is never destroyed and stays usable during
  // static destruction at exit.
  static auto* disk = new std::shared_ptr<SaveDisk>(std::make_shared<SaveDisk>());
  return *disk;
}

}  // namespace

int SaveDisk::stat(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info); }
int SaveDisk::lstat(const std::string& path, struct stat& info) { return ::lstat(path.c_str(), &info); }
int SaveDisk::open(const std::string& path, int flags, mode_t mode) { return ::open(path.c_str(), flags, mode); }
int SaveDisk::fstat(int fd, struct stat& info) { return ::fstat(fd, &info); }
ssize_t SaveDisk::read(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t SaveDisk::write(int fd, const void* buffer, size_t size) { return ::write(fd, buffer, size); }
int SaveDisk::fsync(int fd) { return ::fsync(fd); }
int SaveDisk::flock(int fd, int operation) { return ::flock(fd, operation); }
int SaveDisk::close(int fd) { return ::close(fd); }
int SaveDisk::rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }

int SaveDisk::renameNoReplace(const std::string& from, const std::string& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

int SaveDisk::link(const std::string& from, const std::string& to) { return ::link(from.c_str(), to.c_str()); }
int SaveDisk::unlink(const std::string& path) { return ::unlink(path.c_str()); }
int SaveDisk::mkdir(const std::string& path, mode_t mode) { return ::mkdir(path.c_str(), mode); }

std::optional<std::string> SaveDisk::readlink(const std::string& path) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n < 0) return std::nullopt;
  // readlink neither NUL-terminates nor reports truncation, so a result that fills all 4096 bytes
  // may have been cut short and is refused.
  if (size_t(n) >= target.size()) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  // Trims the buffer to exactly the n bytes readlink wrote.
  target.resize(size_t(n));
  return target;
}

std::optional<std::vector<std::string>> SaveDisk::list(const std::string& folder, size_t limit) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  // Stops after `limit` names; entries come in readdir's order.
  while (names.size() < limit)
    if (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    else break;
  ::closedir(dir);
  return names;
}

std::uint64_t SaveDisk::uniqueNumber() {
  std::uint64_t n = 0;
  // With GRND_NONBLOCK, the call fails instead of waiting while the kernel's pool is not yet
  // ready, and a short read also falls through to the clock.
  if (::getrandom(&n, sizeof n, GRND_NONBLOCK) == ssize_t(sizeof n)) return n;
  // No entropy yet (early at boot): the clock and this thread's stack stand in; the
  // exclusive create still keeps two copies apart.
  const auto ticks = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  // The multiply spreads the clock's low bits across the word, and the XOR mixes in this thread's
  // stack address.
  return ticks * 0x9E3779B97F4A7C15ull ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(&n));
}

std::shared_ptr<SaveDisk> SaveDisk::current() {
  std::lock_guard<std::mutex> lock(chosenLock);
  // Callers get their own reference, so a disk swapped out later stays alive for them.
  return chosen();
}

void SaveDisk::use(std::shared_ptr<SaveDisk> disk) {
  std::lock_guard<std::mutex> lock(chosenLock);
  // A null disk restores a new real one.
  chosen() = disk ? std::move(disk) : std::make_shared<SaveDisk>();
}
