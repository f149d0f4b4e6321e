#include "SharedObject.h"

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "GameError.h"
#include "NME.h"
#include "Serializer.h"
#include "StringTools.h"
#include "Sys.h"
#include "Tea.h"
#include "Unserializer.h"

#ifndef ORVANEL_SAVE_KEY
#error "ORVANEL_SAVE_KEY is set by the build (CMake cache variable ORVANEL_SAVE_KEY)"
#endif

const std::string SharedObject::KEY = ORVANEL_SAVE_KEY;
void (*SharedObject::afterWriteStep)(WriteStep) = nullptr;

namespace {

namespace fs = std::filesystem;

constexpr int SAVE_COMPRESSION = 3;

std::string deflateBytes(const std::string& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::string out(size, '\0');
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
                           static_cast<uLong>(in.size()), SAVE_COMPRESSION);
  if (rc != Z_OK) throw GameError(std::string("zlib: ") + zError(rc));
  out.resize(size);
  return out;
}

// What a save file can inflate to: far above a real save's few kilobytes, far below
// what would weigh on the game's memory.
constexpr size_t kMaxSaveText = size_t(4) << 20;

std::string inflateBytes(const std::string& in) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw GameError("zlib: cannot start inflating");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char buffer[1 << 15];
  int rc = Z_OK;
  while (rc == Z_OK) {
    // A save is a few kilobytes: a file that inflates to far more is damaged or
    // crafted, and must not claim memory without bound.
    if (out.size() > kMaxSaveText) {
      inflateEnd(&zs);
      throw GameError("zlib: the save file inflates beyond " + std::to_string(kMaxSaveText) + " bytes");
    }
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - zs.avail_out);
    // No progress with all input taken means the stream was cut short.
    if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)) rc = Z_DATA_ERROR;
  }
  const std::string message = zs.msg ? zs.msg : "the stream is incomplete";
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) throw GameError("zlib: " + message);
  return out;
}

[[noreturn]] void failRead(const std::string& what, const std::string& path, int error) {
  throw SharedObject::ReadError("cannot " + what + " " + StringTools::quotePath(path) + ": " + std::strerror(error),
                                error);
}

// What stands at `path`, when it is no regular file, in a few words.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

[[noreturn]] void notASave(const std::string& path, mode_t mode) {
  throw GameError(StringTools::quotePath(path) + " is " + kindOf(mode) + ", not a save file");
}

[[noreturn]] void tooLarge(const std::string& path) {
  throw GameError(StringTools::quotePath(path) + " is larger than a save file can be (" +
                  std::to_string(SharedObject::MAX_FILE_BYTES) + " bytes)");
}

// The bytes of the regular file at `path`, or no value when nothing is there. Opens
// without waiting (a named pipe or a device put there never holds the game up) and
// reads at most one byte more than a save can be.
std::optional<std::string> readSaveFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    // No file, a link that leads nowhere, or a file where a folder should be.
    if (error == ENOENT || error == ENOTDIR) return std::nullopt;
    if (error == ELOOP) throw GameError(StringTools::quotePath(path) + " is a loop of links, not a save file");
    failRead("look at", path, error);
  }
  if (!S_ISREG(info.st_mode)) notASave(path, info.st_mode);
  if (size_t(info.st_size) > SharedObject::MAX_FILE_BYTES) tooLarge(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return std::nullopt;  // gone since
    failRead("open", path, error);
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Something else may have taken the file's place since it was looked at.
  if (::fstat(fd, &info) != 0) failRead("read", path, errno);
  if (!S_ISREG(info.st_mode)) notASave(path, info.st_mode);
  std::string bytes(SharedObject::MAX_FILE_BYTES + 1, '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failRead("read", path, errno);
    if (n == 0) break;
    done += size_t(n);
  }
  if (done > SharedObject::MAX_FILE_BYTES) tooLarge(path);
  bytes.resize(done);
  return bytes;
}

[[noreturn]] void failWrite(const std::string& what, const std::string& path, int error) {
  throw SharedObject::WriteError("cannot " + what + " " + StringTools::quotePath(path) + ": " + std::strerror(error), error);
}

// Every temporary file of a save of `path` begins so, whichever copy of the game
// wrote it (and whichever version: earlier ones wrote this name alone).
std::string tempPrefix(const std::string& path) { return path + ".tmp"; }

// Why the folders on the way to `path` failed `checkDir`, naming the folder that
// refused: one that could not be made, or, when a path could not even be looked
// at, the nearest folder above it that could (it refuses to be searched).
struct FolderTrouble {
  std::string what;
  std::string folder;
  int code;
};

FolderTrouble folderTrouble(const fs::filesystem_error& e, const std::string& path) {
  const std::string failed = e.path1().empty() ? path : e.path1().string();
  const int code = e.code().value();
  struct stat info {};
  if (::stat(failed.c_str(), &info) == 0 || errno != EACCES) return {"create the folder", failed, code};
  std::string folder = fs::path(failed).parent_path().string();
  for (fs::path above = fs::path(failed).parent_path(); !above.empty(); above = above.parent_path()) {
    if (::stat(above.c_str(), &info) == 0) {
      folder = above.string();
      break;
    }
    if (above == above.parent_path()) break;
  }
  return {"search the folder", folder, code};
}

void reached(SharedObject::WriteStep step) {
  if (SharedObject::afterWriteStep) SharedObject::afterWriteStep(step);
}

// Writes `bytes` to this process's temporary file beside `path`, syncs it and renames
// it over `path`, so the old file stays whole until the new one is complete on disk.
// The temporary file is locked from its creation to its rename: another copy of the
// game cleaning up leftovers leaves it alone.
void replaceFile(const std::string& path, const std::string& bytes) {
  const std::string temp = SharedObject::tempPath(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) failWrite("create", temp, errno);
  ::flock(fd, LOCK_EX | LOCK_NB);
  const auto fail = [&](const char* what, const std::string& name, int error) {
    ::unlink(temp.c_str());
    ::close(fd);
    failWrite(what, name, error);
  };
  reached(SharedObject::WriteStep::Begun);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("write", temp, errno);
    done += static_cast<size_t>(n);
  }
  reached(SharedObject::WriteStep::Written);
  if (::fsync(fd) != 0) fail("sync", temp, errno);
  reached(SharedObject::WriteStep::Synced);
  if (::rename(temp.c_str(), path.c_str()) != 0) fail("replace", path, errno);
  ::close(fd);
  reached(SharedObject::WriteStep::Replaced);
  // The rename itself lasts once the folder is synced too.
  const std::string folder = fs::path(path).parent_path().string();
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

// Whether the process that wrote the temporary file `name` (named after its process
// id) may still be running. Earlier versions named no process.
bool writerMayRun(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() + 1 || name[prefix.size()] != '-') return false;
  const std::string digits = name.substr(prefix.size() + 1);
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const pid_t pid = pid_t(std::stol(digits));
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Removes the temporary files beside `path` that saves cut short left behind (the
// game killed, the power gone). One whose writer still runs stays, and so does one
// that is locked: a running copy of the game is writing it.
void removeLeftovers(const std::string& path) {
  const fs::path file(path);
  const std::string folder = file.parent_path().empty() ? "." : file.parent_path().string();
  const std::string prefix = fs::path(tempPrefix(path)).filename().string();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  // A folder of a sane size is read whole; one stuffed with names is no save folder.
  int seen = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (++seen > 4096) break;
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0 || writerMayRun(name, prefix)) continue;
    const std::string leftover = folder + "/" + name;
    struct stat there {};
    if (::lstat(leftover.c_str(), &there) != 0) continue;
    if (S_ISLNK(there.st_mode)) {
      ::unlink(leftover.c_str());  // no copy of the game writes through a link of its own
      continue;
    }
    if (!S_ISREG(there.st_mode)) continue;
    const int fd = ::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(leftover.c_str(), &there) == 0 &&
        opened.st_dev == there.st_dev && opened.st_ino == there.st_ino)
      ::unlink(leftover.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

// The environment variable, or no value when it is unset or empty.
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::string SharedObject::getFilePath(const std::string& name) {
  const std::string system = Sys::systemName();
  if (system == "Linux" || system == "Mac") {
    if (auto home = env("HOME")) return *home + "/.config/quillmere_masks/" + name + ".sol";
  } else if (system == "Windows") {
    if (auto appData = env("AppData")) return *appData + "/QuillMere/orvanel" + name + ".sol";
  }
  // Other systems, and a home folder that is not known.
  return oldFilePath(name);
}

std::string SharedObject::oldFilePath(const std::string& name) {
  return NME::getPath(std::nullopt) + "sharedobjects/" + name + ".sol";
}

bool SharedObject::checkDir(const std::string& path) {
  if (fs::exists(path)) return true;
  const size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos || cut == 0) return false;
  const std::string folder = path.substr(0, cut);
  if (fs::exists(folder)) return false;
  checkDir(folder);
  fs::create_directory(folder);
  return false;
}

std::string SharedObject::encode(const std::string& data, bool secure) {
  const std::string token = Serializer::run(SerialValue::of(data));
  return secure ? deflateBytes(Tea::encrypt(token, KEY)) : token;
}

std::string SharedObject::decode(const std::string& bytes, bool secure) {
  const std::string text = secure ? Tea::decrypt(inflateBytes(bytes), KEY) : bytes;
  SerialValue value = Unserializer::run(text);
  if (value.kind != SerialValue::Kind::String) throw GameError("the save file holds no text");
  return std::move(value.text);
}

void SharedObject::save(const std::string& name, const std::string& data, bool secure) {
  const std::string bytes = encode(data, secure);
  const std::string path = getFilePath(name);
  if (bytes.size() > MAX_FILE_BYTES)
    throw WriteError("cannot write " + StringTools::quotePath(path) + ": the save would be " +
                         std::to_string(bytes.size()) + " bytes, more than a save file can be",
                     EFBIG);
  try {
    checkDir(path);
  } catch (const fs::filesystem_error& e) {
    // A folder on the way that cannot be made (the save folder's place is taken by
    // a file, or its parent refuses writing) or that refuses to be searched.
    const FolderTrouble trouble = folderTrouble(e, path);
    failWrite(trouble.what, trouble.folder, trouble.code);
  }
  replaceFile(path, bytes);
}

std::optional<std::string> SharedObject::restore(const std::string& name, bool secure) {
  const std::string path = getFilePath(name);
  // The folder comes into being with the first read, where it can; where it cannot,
  // the file is not there either, and the first save says why.
  try {
    checkDir(path);
  } catch (const fs::filesystem_error&) {
  }
  removeLeftovers(path);
  const auto bytes = readSaveFile(path);
  if (!bytes) return std::nullopt;
  return decode(*bytes, secure);
}

std::optional<std::string> SharedObject::setAside(const std::string& name) {
  const std::string path = getFilePath(name);
  for (int i = 1; i < 1000; ++i) {
    std::string kept = path + ".unreadable";
    if (i > 1) kept += '-' + std::to_string(i);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return kept;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system that cannot rename without replacing: a second name for the
      // file, then the first one dropped; a folder where no name is free is kept.
      struct stat there {};
      if (::lstat(path.c_str(), &there) == 0 && !S_ISDIR(there.st_mode)) {
        if (::link(path.c_str(), kept.c_str()) == 0) {
          ::unlink(path.c_str());
          return kept;
        }
        error = errno;
      } else if (::lstat(kept.c_str(), &there) != 0 && errno == ENOENT) {
        if (::rename(path.c_str(), kept.c_str()) == 0) return kept;
        error = errno;
      } else {
        error = EEXIST;
      }
    }
    if (error == EEXIST || error == ENOTEMPTY) continue;
    if (error == ENOENT) {
      struct stat there {};
      if (::lstat(path.c_str(), &there) != 0 && errno == ENOENT) return std::string();
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::string SharedObject::tempPath(const std::string& path) {
  return tempPrefix(path) + "-" + std::to_string(::getpid());
}

void SharedObject::fixSave(const std::string& name) {
  const std::string current = getFilePath(name);
  const std::string old = oldFilePath(name);
  if (current == old || fs::exists(current) || !fs::exists(old)) return;
  checkDir(current);
  fs::copy_file(old, current);
}

void SharedObject::clear(const std::string& name) {
  const std::string path = getFilePath(name);
  if (fs::exists(path)) fs::remove(path);
}
