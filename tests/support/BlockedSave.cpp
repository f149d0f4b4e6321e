#include "BlockedSave.h"

#include <fcntl.h>
#include <cerrno>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "SharedObject.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

__user_cap_header_struct capHeader() { return {_LINUX_CAPABILITY_VERSION_3, 0}; }

// Lowers or raises again, on this thread only, the effective capabilities that let
// root pass permission checks on files and folders.
bool setPermissionOverride(bool on) {
  auto header = capHeader();
  __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, caps) != 0) return false;
  const __u32 override = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  if (on) caps[0].effective |= override & caps[0].permitted;
  else caps[0].effective &= ~override;
  return syscall(SYS_capset, &header, caps) == 0;
}

std::string tempOf(const std::string& file) { return SharedObject::tempPath(file); }

}  // namespace

BlockedSave::BlockedSave(Blockage kind) : kind_(kind) {
  const std::string file = SharedObject::getFilePath(Save::name);
  folder_ = fs::path(file).parent_path().string();
  if (!fs::is_directory(folder_)) throw std::logic_error("no save folder to block at " + folder_);
  const auto refuseWriting = [this] {
    fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    lowered_ = setPermissionOverride(false);
  };
  switch (kind) {
    case Blockage::ReadOnlyFolder:
      refuseWriting();
      break;
    case Blockage::FullDisk:
      // Without the device a link would only lead a write to create it.
      fs::remove(tempOf(file));
      if (fs::exists("/dev/full")) fs::create_symlink("/dev/full", tempOf(file));
      // The game removes a temporary file it could not fill: the folder keeps it.
      refuseWriting();
      break;
    case Blockage::FolderInTheWay:
      // A folder with something in it: a load's clean-up does not remove it either.
      fs::create_directories(tempOf(file));
      std::ofstream(tempOf(file) + "/in the way") << "x";
      break;
    case Blockage::FolderIsAFile:
      fs::rename(folder_, folder_ + ".kept");
      std::ofstream(folder_) << "not a folder";
      break;
    case Blockage::UnreadableInReadOnlyFolder:
      if (fs::exists(file)) fs::permissions(file, fs::perms::none);
      refuseWriting();
      break;
    case Blockage::UnsearchableFolder:
      fs::permissions(folder_, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                      fs::perm_options::remove);
      lowered_ = setPermissionOverride(false);
      break;
    case Blockage::UnreadableFile:
      if (fs::exists(file)) fs::permissions(file, fs::perms::none);
      lowered_ = setPermissionOverride(false);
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
      openLimit_ = limit.rlim_cur;
      limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 256);
      setrlimit(RLIMIT_NOFILE, &limit);
      for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
      break;
    }
  }
  blocked_ = true;
}

std::string BlockedSave::keptFile() const { return folder_ + ".kept/" + Save::name + ".sol"; }

bool BlockedSave::holds() const {
  if (!blocked_) return false;
  if (kind_ == Blockage::NoDescriptorsLeft) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == EMFILE;
    ::close(fd);
    return false;
  }
  if (kind_ == Blockage::UnreadableFile) {
    const std::string file = folder_ + "/" + Save::name + ".sol";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES;
    ::close(fd);
    return false;
  }
  if (kind_ == Blockage::UnreadableInReadOnlyFolder || kind_ == Blockage::UnsearchableFolder) {
    const std::string file = folder_ + "/" + Save::name + ".sol";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES;
    ::close(fd);
    return false;
  }
  if (kind_ != Blockage::ReadOnlyFolder && kind_ != Blockage::FullDisk) return true;
  const std::string probe = folder_ + "/probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return kind_ == Blockage::ReadOnlyFolder || fs::is_symlink(tempOf(folder_ + "/" + Save::name + ".sol"));
  ::close(fd);
  ::unlink(probe.c_str());
  return false;
}

BlockedSave::~BlockedSave() {
  try {
    clear();
  } catch (...) {
  }
}

void BlockedSave::clear() {
  if (!blocked_) return;
  blocked_ = false;
  if (lowered_) setPermissionOverride(true);
  lowered_ = false;
  const std::string file = (fs::path(folder_) / (Save::name + ".sol")).string();
  switch (kind_) {
    case Blockage::ReadOnlyFolder:
      fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
      break;
    case Blockage::FullDisk:
      fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
      fs::remove(tempOf(file));
      break;
    case Blockage::FolderInTheWay:
      fs::remove_all(tempOf(file));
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
  return "NoDescriptorsLeft";
}

}  // namespace testing_support
