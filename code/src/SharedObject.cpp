#include "SharedObject.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "GameError.h"
#include "NME.h"
#include "Serializer.h"
#include "StringTools.h"
#include "Sys.h"
#include "Tea.h"
#include "SaveDisk.h"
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
  // Out of memory is no damage: the file may read well a moment later.
  const auto noMemory = [] { return SharedObject::ReadError("zlib: no memory left to inflate the save", ENOMEM); };
  const int begun = inflateInit(&zs);
  if (begun == Z_MEM_ERROR) throw noMemory();
  if (begun != Z_OK) throw GameError("zlib: cannot start inflating");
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
  if (rc == Z_MEM_ERROR) throw noMemory();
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

[[noreturn]] void failWrite(const std::string& what, const std::string& path, int error) {
  throw SharedObject::WriteError("cannot " + what + " " + StringTools::quotePath(path) + ": " + std::strerror(error), error);
}

// Closes a descriptor of the disk's when it goes out of scope.
struct Closer {
  SaveDisk& disk;
  int fd;
  ~Closer() {
    if (fd >= 0) disk.close(fd);
  }
};

// The folder that refuses to be searched on the way to `path`, which cannot be
// looked at for that: the nearest folder above it that can be.
std::string refusingFolder(SaveDisk& disk, const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  struct stat info {};
  for (fs::path above = fs::path(path).parent_path(); !above.empty(); above = above.parent_path()) {
    if (disk.stat(above.string(), info) == 0) return above.string();
    if (above == above.parent_path()) break;
  }
  return folder;
}

[[noreturn]] void failFolder(SaveDisk& disk, const std::string& path, int error) {
  if (error != EACCES) failWrite("look at", path, error);
  failWrite("search the folder", refusingFolder(disk, path), error);
}

void reached(SharedObject::WriteStep step) {
  if (SharedObject::afterWriteStep) SharedObject::afterWriteStep(step);
}

std::string hex(std::uint64_t n) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(n));
  return text;
}

// How many names a save tries for its temporary file before it calls the way blocked.
constexpr int kTemporaryNames = 16;

// Creates a temporary file beside `path` under a name no other copy of the game
// holds, without waiting on whatever may stand at a name, and locks it at once: a
// copy cleaning up leftovers leaves a locked file alone. Its name and descriptor.
std::pair<std::string, int> createTemporary(SaveDisk& disk, const std::string& path) {
  std::string name;
  for (int i = 0; i < kTemporaryNames; ++i) {
    name = SharedObject::tempPrefix(path) + hex(disk.uniqueNumber());
    const int fd =
        disk.open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      failWrite("create", name, errno);
    }
    if (disk.flock(fd, LOCK_EX | LOCK_NB) == 0) return {name, fd};
    // Another copy's clean-up holds it: it is about to go, take another name.
    disk.close(fd);
  }
  failWrite("create", name, EEXIST);
}

// Writes `bytes` to a temporary file beside `path`, syncs it and renames it over
// `path`, so the old file stays whole until the new one is complete on disk. A
// clean-up by another copy may take the temporary file in the instant between its
// creation and its lock: the write then starts once more.
void replaceFile(SaveDisk& disk, const std::string& path, const std::string& bytes) {
  for (int attempt = 0;; ++attempt) {
    const auto created = createTemporary(disk, path);
    const std::string& temp = created.first;
    const int fd = created.second;
    Closer closer{disk, fd};
    const auto fail = [&](const char* what, const std::string& name, int error) {
      disk.unlink(temp);
      failWrite(what, name, error);
    };
    reached(SharedObject::WriteStep::Begun);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = disk.write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail("write", temp, errno);
      if (n == 0) fail("write", temp, ENOSPC);
      done += static_cast<size_t>(n);
    }
    reached(SharedObject::WriteStep::Written);
    if (disk.fsync(fd) != 0) fail("sync", temp, errno);
    reached(SharedObject::WriteStep::Synced);
    if (disk.rename(temp, path) != 0) {
      const int error = errno;
      if (error == ENOENT && attempt == 0) {
        struct stat there {};
        if (disk.lstat(temp, there) != 0) continue;  // taken by a clean-up: once more
      }
      fail("replace", path, error);
    }
    closer.fd = -1;
    disk.close(fd);
    reached(SharedObject::WriteStep::Replaced);
    // The rename itself lasts once the folder is synced too.
    const std::string folder = fs::path(path).parent_path().string();
    const int dirFd = disk.open(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      disk.fsync(dirFd);
      disk.close(dirFd);
    }
    return;
  }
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
  const auto disk = SaveDisk::current();
  struct stat info {};
  if (disk->stat(path, info) == 0) return true;
  // No file, or a file where a folder should be: the path is not there.
  if (errno != ENOENT && errno != ENOTDIR) failFolder(*disk, path, errno);
  const size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos || cut == 0) return false;
  const std::string folder = path.substr(0, cut);
  if (disk->stat(folder, info) == 0) return false;
  if (errno != ENOENT) failFolder(*disk, folder, errno);
  checkDir(folder);
  if (disk->mkdir(folder, 0777) != 0 && errno != EEXIST) failWrite("create the folder", folder, errno);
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

std::string SharedObject::save(const std::string& name, const std::string& data, bool secure) {
  return saveAt(getFilePath(name), data, secure);
}

std::string SharedObject::saveAt(const std::string& path, const std::string& data, bool secure) {
  std::string bytes = encode(data, secure);
  if (bytes.size() > MAX_FILE_BYTES)
    throw WriteError("cannot write " + StringTools::quotePath(path) + ": the save would be " +
                         std::to_string(bytes.size()) + " bytes, more than a save file can be",
                     EFBIG, true);
  // A folder on the way that cannot be made (the save folder's place is taken by a
  // file, or its parent refuses writing) or that refuses to be searched throws here.
  checkDir(path);
  replaceFile(*SaveDisk::current(), writeTarget(path), bytes);
  return bytes;
}

std::optional<std::string> SharedObject::readBytes(const std::string& path) {
  const auto disk = SaveDisk::current();
  struct stat info {};
  if (disk->stat(path, info) != 0) {
    const int error = errno;
    // No file, a link that leads nowhere, or a file where a folder should be.
    if (error == ENOENT || error == ENOTDIR) return std::nullopt;
    if (error == ELOOP) throw GameError(StringTools::quotePath(path) + " is a loop of links, not a save file");
    if (error == EACCES) failRead("search the folder", refusingFolder(*disk, path), error);
    failRead("look at", path, error);
  }
  if (!S_ISREG(info.st_mode)) notASave(path, info.st_mode);
  if (size_t(info.st_size) > MAX_FILE_BYTES) tooLarge(path);
  // Without waiting: a named pipe or a device put there since never holds the game up.
  const int fd = disk->open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return std::nullopt;  // gone since
    failRead("open", path, error);
  }
  Closer closer{*disk, fd};
  // Something else may have taken the file's place since it was looked at.
  if (disk->fstat(fd, info) != 0) failRead("read", path, errno);
  if (!S_ISREG(info.st_mode)) notASave(path, info.st_mode);
  // Room for the size it says and one byte more, to see it end; it grows (up to one
  // byte past the bound) only for a file that grows meanwhile.
  std::string bytes(std::min(MAX_FILE_BYTES, size_t(info.st_size)) + 1, '\0');
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      if (bytes.size() > MAX_FILE_BYTES) break;
      bytes.resize(std::min(MAX_FILE_BYTES + 1, bytes.size() * 2));
    }
    const ssize_t n = disk->read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failRead("read", path, errno);
    if (n == 0) break;
    done += size_t(n);
  }
  if (done > MAX_FILE_BYTES) tooLarge(path);
  bytes.resize(done);
  return bytes;
}

std::optional<std::string> SharedObject::restore(const std::string& name, bool secure) {
  const std::string path = getFilePath(name);
  // The folder comes into being with the first read, where it can; where it cannot,
  // the file is not there either, and the first save says why.
  try {
    checkDir(path);
  } catch (const WriteError&) {
  }
  removeLeftovers(writeTarget(path));
  const auto bytes = readBytes(path);
  if (!bytes) return std::nullopt;
  return decode(*bytes, secure);
}

void SharedObject::removeLeftovers(const std::string& path) {
  const auto disk = SaveDisk::current();
  const fs::path file(path);
  const std::string folder = file.parent_path().empty() ? "." : file.parent_path().string();
  // Every version's temporary files begin so: earlier ones wrote this name alone.
  const std::string prefix = file.filename().string() + ".tmp";
  // A folder of a sane size is read whole; one stuffed with names is no save folder.
  const auto names = disk->list(folder, 4096);
  if (!names) return;
  for (const std::string& name : *names) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string leftover = folder + "/" + name;
    struct stat there {};
    if (disk->lstat(leftover, there) != 0) continue;
    if (S_ISLNK(there.st_mode)) {
      disk->unlink(leftover);  // no copy of the game writes through a link of its own
      continue;
    }
    if (!S_ISREG(there.st_mode)) continue;
    const int fd = disk->open(leftover, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    Closer closer{*disk, fd};
    // Whoever holds its lock is writing it, whatever its name says.
    struct stat opened {};
    if (disk->flock(fd, LOCK_EX | LOCK_NB) == 0 && disk->fstat(fd, opened) == 0 && disk->lstat(leftover, there) == 0 &&
        opened.st_dev == there.st_dev && opened.st_ino == there.st_ino)
      disk->unlink(leftover);
  }
}

std::optional<std::string> SharedObject::setAside(const std::string& name) {
  const auto disk = SaveDisk::current();
  const std::string path = getFilePath(name);
  for (int i = 1; i < 1000; ++i) {
    std::string kept = path + ".unreadable";
    if (i > 1) kept += '-' + std::to_string(i);
    if (disk->renameNoReplace(path, kept) == 0) return kept;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system that cannot rename without replacing: a second name for the
      // file, then the first one dropped; a folder where no name is free is kept.
      struct stat there {};
      if (disk->lstat(path, there) == 0 && !S_ISDIR(there.st_mode)) {
        if (disk->link(path, kept) == 0) {
          disk->unlink(path);
          return kept;
        }
        error = errno;
      } else if (disk->lstat(kept, there) != 0 && errno == ENOENT) {
        if (disk->rename(path, kept) == 0) return kept;
        error = errno;
      } else {
        error = EEXIST;
      }
    }
    if (error == EEXIST || error == ENOTEMPTY) continue;
    if (error == ENOENT) {
      struct stat there {};
      if (disk->lstat(path, there) != 0 && errno == ENOENT) return std::string();
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::string SharedObject::tempPrefix(const std::string& path) { return path + ".tmp-"; }

std::string SharedObject::writeTarget(const std::string& path) {
  const auto disk = SaveDisk::current();
  std::string at = path;
  // As many links as the system itself follows; beyond that the write meets ELOOP.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (disk->lstat(at, info) != 0 || !S_ISLNK(info.st_mode)) return at;
    const auto target = disk->readlink(at);
    if (!target || target->empty()) return at;
    if ((*target)[0] == '/') at = *target;
    else at = (fs::path(at).parent_path() / *target).lexically_normal().string();
  }
  return path;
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
