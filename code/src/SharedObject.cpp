#include "SharedObject.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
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

constexpr size_t kMaxSaveText = size_t(64) << 20;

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

std::string readWholeFile(const std::string& path) {
  // A folder opens like a file and reads as nothing at all.
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw GameError(StringTools::quotePath(path) + " is a folder, not a save file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw GameError("cannot open " + StringTools::quotePath(path) + ": " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw GameError("cannot read " + StringTools::quotePath(path));
  return bytes.str();
}

[[noreturn]] void failWrite(const std::string& what, const std::string& path, int error) {
  throw SharedObject::WriteError("cannot " + what + " " + StringTools::quotePath(path) + ": " + std::strerror(error), error);
}

std::string tempPath(const std::string& path) { return path + ".tmp"; }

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

// Writes `bytes` to a temporary file beside `path`, syncs it and renames it over
// `path`, so the old file stays whole until the new one is complete on disk.
void replaceFile(const std::string& path, const std::string& bytes) {
  const std::string temp = tempPath(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) failWrite("create", temp, errno);
  reached(SharedObject::WriteStep::Begun);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      failWrite("write", temp, error);
    }
    done += static_cast<size_t>(n);
  }
  reached(SharedObject::WriteStep::Written);
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    failWrite("sync", temp, error);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    failWrite("close", temp, error);
  }
  reached(SharedObject::WriteStep::Synced);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    failWrite("replace", path, error);
  }
  reached(SharedObject::WriteStep::Replaced);
  // The rename itself lasts once the folder is synced too.
  const std::string folder = fs::path(path).parent_path().string();
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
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
  // A temporary file is what a write cut short (the game killed, the power gone)
  // left behind; the save itself is still the one before that write.
  std::error_code ignored;
  fs::remove(tempPath(path), ignored);
  bool exists = false;
  try {
    exists = checkDir(path);
  } catch (const fs::filesystem_error& e) {
    const FolderTrouble trouble = folderTrouble(e, path);
    throw GameError("cannot " + trouble.what + " " + StringTools::quotePath(trouble.folder) + ": " +
                    std::strerror(trouble.code));
  }
  if (!exists) return std::nullopt;
  return decode(readWholeFile(path), secure);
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
