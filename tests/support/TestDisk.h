#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SaveDisk.h"

namespace testing_support {

// The real disk, with the faults a test asks for: calls of a kind on paths holding
// a given part fail with a chosen error, or are held back (a disk that stops
// answering) until the test lets them go; temporary files may all be given one
// number, as two copies of the game that cannot tell themselves apart would. Put in
// place for as long as a DiskInUse holds it. Calls on a descriptor match the path
// it was opened at.
class TestDisk : public SaveDisk {
public:
  enum class Call { Stat, Open, Read, Write, Sync, Rename, Unlink };

  // From now on every `call` on a path holding `part` ("" for any) fails with `error`.
  void fail(Call call, int error, std::string part = "");
  // From now on every `call` on a path holding `part` waits until release().
  void stall(Call call, std::string part = "");
  // The calls held go on, and no more are held or failed.
  void release();
  // Every temporary file gets this number from now on.
  void sameNumbers(std::uint64_t number);
  // The next temporary files get these numbers, in order; then the real disk's.
  void nextNumbers(std::vector<std::uint64_t> numbers);
  // How many calls of a kind were held back so far.
  int held(Call call) const;

  bool stalled() override;
  int stat(const std::string& path, struct stat& info) override;
  int lstat(const std::string& path, struct stat& info) override;
  int open(const std::string& path, int flags, mode_t mode) override;
  ssize_t read(int fd, void* buffer, size_t size) override;
  ssize_t write(int fd, const void* buffer, size_t size) override;
  int fsync(int fd) override;
  int close(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int renameNoReplace(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  std::uint64_t uniqueNumber() override;

private:
  struct Rule {
    Call call;
    std::string part;
    int error;  // 0: held back
  };
  // Applies the rules to a call: false (errno set) when it fails.
  bool pass(Call call, const std::string& path);
  std::string pathOf(int fd);

  mutable std::mutex lock_;
  std::condition_variable released_;
  std::vector<Rule> rules_;
  std::map<int, std::string> open_;
  std::map<Call, int> heldCount_;
  int holding_ = 0;
  std::optional<std::uint64_t> number_;
  std::vector<std::uint64_t> next_;
};

// Puts a disk in the save's place, once the file work under way is done, and the
// one before back when it goes.
class DiskInUse {
public:
  explicit DiskInUse(std::shared_ptr<SaveDisk> disk);
  ~DiskInUse();
  DiskInUse(const DiskInUse&) = delete;
  DiskInUse& operator=(const DiskInUse&) = delete;

private:
  std::shared_ptr<SaveDisk> before_;
};

}  // namespace testing_support
