#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The file system as the save sees it: every call the save file's work makes on
// the disk, each answering as the system call of its name does (-1 and errno on
// failure). The game uses the real one; tests put in one of their own that stalls,
// fails with a chosen error or hands out chosen names, so a disk that stops
// answering or fills up is made without root or a mount. Only the save's worker
// thread calls it while the game runs.
class SaveDisk {
public:
  virtual ~SaveDisk() = default;

  virtual int stat(const std::string& path, struct stat& info);
  virtual int lstat(const std::string& path, struct stat& info);
  virtual int open(const std::string& path, int flags, mode_t mode = 0);
  virtual int fstat(int fd, struct stat& info);
  virtual ssize_t read(int fd, void* buffer, size_t size);
  virtual ssize_t write(int fd, const void* buffer, size_t size);
  virtual int fsync(int fd);
  virtual int flock(int fd, int operation);
  virtual int close(int fd);
  virtual int rename(const std::string& from, const std::string& to);
  // Renames without replacing an existing name (EEXIST); EINVAL where the file
  // system cannot.
  virtual int renameNoReplace(const std::string& from, const std::string& to);
  virtual int link(const std::string& from, const std::string& to);
  virtual int unlink(const std::string& path);
  virtual int mkdir(const std::string& path, mode_t mode);
  // What a link holds, or no value (errno set).
  virtual std::optional<std::string> readlink(const std::string& path);
  // The names in a folder, at most `limit` of them; no value when it cannot be read.
  virtual std::optional<std::vector<std::string>> list(const std::string& folder, size_t limit);
  // A number no other copy of the game can foresee, for a temporary file's name.
  virtual std::uint64_t uniqueNumber();
  // Whether a call is held back on purpose now (a test's stalled disk): whoever
  // waits for the file work stops waiting then. The real disk never says so.
  virtual bool stalled() { return false; }

  // The disk the save works on now, and the one tests put in its place (null: the
  // real one again). Set only while no file work is under way.
  static std::shared_ptr<SaveDisk> current();
  static void use(std::shared_ptr<SaveDisk> disk);
};
