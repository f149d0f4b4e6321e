/*
 * Makes the save folder of the current HOME refuse a save in one chosen way for as long as a
 * BlockedSave lives, and undoes it in clear(). The constructor waits for pending file work, finds
 * the folder from the save file's path, then changes the real disk (permission bits, a folder or
 * file in the way, the descriptor limit) or hands the save a TestDisk through DiskInUse. Under
 * root, the thread's override capabilities are lowered as well, and the save's disk lowers them
 * around each call it makes. holds() probes whether the chosen blockage really refuses. clear()
 * undoes each step per kind.
 */
#include "BlockedSave.h"

#include <fcntl.h>
#include <cerrno>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "SharedObject.h"
#include "TestDisk.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// Version 3 carries capabilities in two 32-bit words; pid 0 asks about the calling thread only, so
// other threads keep their own set.
__user_cap_header_struct capHeader() { return {_LINUX_CAPABILITY_VERSION_3, 0}; }

// Lowers or raises again, on this thread only, the effective capabilities that let
// root pass permission checks on files and folders.
bool setPermissionOverride(bool on) {
  auto header = capHeader();
  __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
  // On failure nothing has changed, and the false result tells the caller not to raise the
  // override again later.
  if (syscall(SYS_capget, &header, caps) != 0) return false;
  // Both bits are below 32, so they sit in the first word of the pair.
  const __u32 override = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  // Raising sets only bits that are also permitted, so a process that never had the override does
  // not gain it here.
  if (on) caps[0].effective |= override & caps[0].permitted;
  else caps[0].effective &= ~override;
  return syscall(SYS_capset, &header, caps) == 0;
}

// A call on the disk made with this thread's override lowered.
template <class Call>
auto withoutOverride(Call call) {
  // Capabilities are per thread, so this lowers them only for the thread making the call,
  // whichever one that is.
  const bool lowered = setPermissionOverride(false);
  auto result = call();
  // errno is kept across the capset call that follows, so the caller reads the disk call's error
  // and not the capability call's.
  const int error = errno;
  // The override is raised again only if lowering it succeeded.
  if (lowered) setPermissionOverride(true);
  errno = error;
  return result;
}

// The real disk as a user without root's override sees it: the save's work runs on
// a thread of its own, whose override is lowered for each call it makes.
class WithoutOverride : public SaveDisk {
public:
  // Each override routes one disk call through withoutOverride, so a save running on its own
  // thread is refused as an ordinary user would be.
  int stat(const std::string& p, struct stat& i) override { return withoutOverride([&] { return SaveDisk::stat(p, i); }); }
  int lstat(const std::string& p, struct stat& i) override { return withoutOverride([&] { return SaveDisk::lstat(p, i); }); }
  int open(const std::string& p, int f, mode_t m) override { return withoutOverride([&] { return SaveDisk::open(p, f, m); }); }
  int rename(const std::string& a, const std::string& b) override {
    return withoutOverride([&] { return SaveDisk::rename(a, b); });
  }
  int renameNoReplace(const std::string& a, const std::string& b) override {
    return withoutOverride([&] { return SaveDisk::renameNoReplace(a, b); });
  }
  int link(const std::string& a, const std::string& b) override { return withoutOverride([&] { return SaveDisk::link(a, b); }); }
  int unlink(const std::string& p) override { return withoutOverride([&] { return SaveDisk::unlink(p); }); }
  int mkdir(const std::string& p, mode_t m) override { return withoutOverride([&] { return SaveDisk::mkdir(p, m); }); }
  std::optional<std::string> readlink(const std::string& p) override {
    return withoutOverride([&] { return SaveDisk::readlink(p); });
  }
  std::optional<std::vector<std::string>> list(const std::string& f, size_t n) override {
    return withoutOverride([&] { return SaveDisk::list(f, n); });
  }

};

// The one number a blocked disk gives every temporary file.
constexpr std::uint64_t kNumber = 0x5ca1ab1e;

std::string numbered(const std::string& file) {
  char digits[17];
  // Sixteen zero-padded hex digits plus the terminating NUL fill the 17-byte buffer exactly.
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(kNumber));
  // The name matches the one a TestDisk set by sameNumbers(kNumber) gives its temporary file, so
  // the folder created at this name blocks it.
  return SharedObject::tempPrefix(file) + digits;
}

}  // namespace

BlockedSave::BlockedSave(Blockage kind) : kind_(kind) {
  // Pending save work finishes first, so no write already under way runs into the blockage.
  Save::awaitFileWork();
  const std::string file = SharedObject::getFilePath(Save::name);
  folder_ = fs::path(file).parent_path().string();
  // Throws before anything on disk has changed, and blocked_ stays false.
  if (!fs::is_directory(folder_)) throw std::logic_error("no save folder to block at " + folder_);
  const auto lowerOverride = [this] {
    // lowered_ records whether lowering worked, so clear() raises only an override it actually
    // lowered.
    lowered_ = setPermissionOverride(false);
    disk_ = std::make_unique<DiskInUse>(std::make_shared<WithoutOverride>());
  };
  const auto refuseWriting = [&] {
    // Every write bit is removed, for owner, group and others alike.
    fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    lowerOverride();
  };
  switch (kind) {
    case Blockage::ReadOnlyFolder:
      refuseWriting();
      break;
    case Blockage::FullDisk: {
      auto disk = std::make_shared<TestDisk>();
      // The TestDisk is told to fail writes with ENOSPC, given the temporary-file prefix; the real
      // folder is left untouched.
      disk->fail(TestDisk::Call::Write, ENOSPC, SharedObject::tempPrefix(""));
      disk_ = std::make_unique<DiskInUse>(disk);
      break;
    }
    case Blockage::FolderInTheWay: {
      // A folder with something in it: a load's clean-up does not remove it either.
      inTheWay_ = numbered(file);
      // The folder gets a file inside it, so it is not empty.
      fs::create_directories(inTheWay_);
      std::ofstream(inTheWay_ + "/in the way") << "x";
      auto disk = std::make_shared<TestDisk>();
      disk->sameNumbers(kNumber);
      disk_ = std::make_unique<DiskInUse>(disk);
      break;
    }
    case Blockage::FolderIsAFile:
      // The folder and its save move aside to "<folder>.kept", where keptFile() finds the save,
      // and a plain file takes the folder's name; no override is lowered for this kind.
      fs::rename(folder_, folder_ + ".kept");
      std::ofstream(folder_) << "not a folder";
      break;
    case Blockage::UnreadableInReadOnlyFolder:
      // The file is made unreadable only if it exists; without it, holds() finds ENOENT and
      // reports false.
      if (fs::exists(file)) fs::permissions(file, fs::perms::none);
      refuseWriting();
      break;
    case Blockage::UnsearchableFolder:
      // With every search bit off, paths through the folder cannot be resolved at all.
      fs::permissions(folder_, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                      fs::perm_options::remove);
      lowerOverride();
      break;
    case Blockage::UnreadableFile:
      if (fs::exists(file)) fs::permissions(file, fs::perms::none);
      lowerOverride();
      break;
    case Blockage::NoDescriptorsLeft: {
#if defined(__SANITIZE_ADDRESS__)
      // Never under the sanitizers: their runtime opens files of its own to check
      // each virtual call, and without descriptors it reports faults that are none.
      return;
#endif
      // A low limit first, so that using it up takes a few hundred descriptors at most.
      rlimit limit{};
      getrlimit(RLIMIT_NOFILE, &limit);
      // The old soft limit is kept so clear() can put it back.
      openLimit_ = limit.rlim_cur;
      // For example a limit of 1024 drops to 256; one already below 256 stays as it is.
      limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 256);
      setrlimit(RLIMIT_NOFILE, &limit);
      // Opens /dev/null until the limit refuses, keeping each descriptor so clear() can close
      // them.
      for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
      break;
    }
  }
  // Set only after a kind's setup has run; the sanitizer case returns before this, so holds() then
  // reports false and clear() does nothing.
  blocked_ = true;
}

std::string BlockedSave::keptFile() const { return folder_ + ".kept/" + Save::name + ".sol"; }

bool BlockedSave::holds() const {
  if (!blocked_) return false;
  if (kind_ == Blockage::NoDescriptorsLeft) {
    // One more open must fail with EMFILE; if it succeeds, descriptors are left and the blockage
    // does not hold.
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == EMFILE;
    ::close(fd);
    return false;
  }
  if (kind_ == Blockage::UnreadableFile) {
    const std::string file = folder_ + "/" + Save::name + ".sol";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a permission refusal counts; a missing file (ENOENT) means there is nothing unreadable
    // to block.
    if (fd < 0) return errno == EACCES;
    ::close(fd);
    return false;
  }
  if (kind_ == Blockage::UnreadableInReadOnlyFolder || kind_ == Blockage::UnsearchableFolder) {
    const std::string file = folder_ + "/" + Save::name + ".sol";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // For the unsearchable folder, too, opening a file inside it must be refused with EACCES.
    if (fd < 0) return errno == EACCES;
    ::close(fd);
    return false;
  }
  // The remaining kinds other than ReadOnlyFolder are reported as holding without a probe.
  if (kind_ != Blockage::ReadOnlyFolder) return true;
  const std::string probe = folder_ + "/probe";
  // O_EXCL creates a fresh probe file; any failure to create one counts as a refusal.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return true;
  ::close(fd);
  ::unlink(probe.c_str());
  return false;
}

BlockedSave::~BlockedSave() {
  try {
    // clear() can throw from filesystem calls, and a destructor must not let that escape.
    clear();
  } catch (...) {
  }
}

void BlockedSave::clear() {
  if (!blocked_) return;
  // Cleared first, so a second clear() or the destructor after it returns at once.
  blocked_ = false;
  // The save goes back to the real disk before the folder itself is put back.
  disk_.reset();
  if (lowered_) setPermissionOverride(true);
  lowered_ = false;
  const std::string file = (fs::path(folder_) / (Save::name + ".sol")).string();
  switch (kind_) {
    case Blockage::ReadOnlyFolder:
      fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
      break;
    case Blockage::FullDisk:
      break;
    case Blockage::FolderInTheWay:
      fs::remove_all(inTheWay_);
      break;
    case Blockage::FolderIsAFile:
      fs::remove(folder_);
      fs::rename(folder_ + ".kept", folder_);
      break;
    case Blockage::UnreadableInReadOnlyFolder:
      fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
      if (fs::exists(file)) fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
      break;
    case Blockage::UnsearchableFolder:
      fs::permissions(folder_, fs::perms::owner_exec, fs::perm_options::add);
      break;
    case Blockage::UnreadableFile:
      if (fs::exists(file)) fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
      break;
    case Blockage::NoDescriptorsLeft: {
      // Closing the taken descriptors comes first, while the lowered limit is still in force, then
      // the saved soft limit returns.
      for (int fd : taken_) ::close(fd);
      taken_.clear();
      rlimit limit{};
      getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = rlim_t(openLimit_);
      setrlimit(RLIMIT_NOFILE, &limit);
      break;
    }
  }
}

Save::WriteTrouble BlockedSave::trouble(Blockage kind) {
  switch (kind) {
    case Blockage::ReadOnlyFolder:
    case Blockage::UnreadableInReadOnlyFolder:
    case Blockage::UnsearchableFolder: return Save::WriteTrouble::ReadOnly;
    case Blockage::UnreadableFile:
    case Blockage::NoDescriptorsLeft: return Save::WriteTrouble::Unopened;
    case Blockage::FullDisk: return Save::WriteTrouble::DiskFull;
    case Blockage::FolderInTheWay:
    case Blockage::FolderIsAFile: break;
  }
  // Both kinds that put something at the target's name come through here.
  return Save::WriteTrouble::InTheWay;
}

const char* BlockedSave::name(Blockage kind) {
  switch (kind) {
    case Blockage::ReadOnlyFolder: return "ReadOnlyFolder";
    case Blockage::FullDisk: return "FullDisk";
    case Blockage::FolderInTheWay: return "FolderInTheWay";
    case Blockage::FolderIsAFile: return "FolderIsAFile";
    case Blockage::UnreadableInReadOnlyFolder: return "UnreadableInReadOnlyFolder";
    case Blockage::UnsearchableFolder: return "UnsearchableFolder";
    case Blockage::UnreadableFile: return "UnreadableFile";
    case Blockage::NoDescriptorsLeft: break;
  }
  // NoDescriptorsLeft leaves the switch and gets its name here.
  return "NoDescriptorsLeft";
}

}  // namespace testing_support
