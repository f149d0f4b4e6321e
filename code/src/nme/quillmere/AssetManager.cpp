#include "nme/quillmere/AssetManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <zlib.h>

#include "ByteScratch.h"
#include "GameError.h"
#include "PackInflater.h"
#include "Serializer.h"
#include "Sys.h"
#include "Unserializer.h"
#include "nme/quillmere/NME.h"
#include "StringTools.h"

namespace nme::quillmere {

int AssetManager::COMP_LEVEL = 4;
std::string AssetManager::bytesToLoad;
size_t AssetManager::maxInflatedSize = size_t(1) << 30;
size_t AssetManager::inflateAheadFrom = size_t(64) << 10;
std::unordered_map<std::string, AssetManager::Entry> AssetManager::paths;
std::vector<std::string> AssetManager::order_;

namespace {

const char* const BYTE_ARRAY_CLASS = "neash.utils.ByteArray";

// The whole file in one read (a pack is megabytes: no stream buffering on the way).
bool readWholeFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // A fresh string: one that held a larger pack would keep that pack's room.
  std::string().swap(out);
  // A regular file is read at its size; anything else (a pipe) in pieces until it ends.
  size_t want = S_ISREG(st.st_mode) ? size_t(st.st_size) : 0;
  size_t have = 0;
  for (;;) {
    if (have == want) want = have + (size_t(1) << 16);
    out.resize(want);
    const ssize_t got = ::read(fd, out.data() + have, want - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    have += size_t(got);
    if (S_ISREG(st.st_mode) && have == size_t(st.st_size)) {
      // Read at its size; one more read confirms the end (a file that grew reads on).
      char probe;
      const ssize_t more = ::read(fd, &probe, 1);
      if (more <= 0) break;
      out.resize(have + 1);
      out[have++] = probe;
      want = have;
    }
  }
  ::close(fd);
  out.resize(have);
  return true;
}

// Reads one byte-array instance, after its "c" and class name. The bytes are read
// into `scratch`, then moved into an entry of their exact size.
AssetManager::Entry readByteArray(Unserializer& reader, ByteScratch& scratch) {
  AssetManager::Entry entry;
  bool haveBytes = false;
  bool haveLength = false;
  int32_t length = 0;
  while (reader.peek() != 'g') {
    std::string field = reader.readString();
    if (field == "b") {
      scratch.resize(0);
      reader.readByteElements(scratch);
      entry.bytes.clear();
      entry.bytes.shrink_to_fit();
      scratch.moveInto(entry.bytes);
      haveBytes = true;
    } else if (field == "length") {
      length = reader.readInt();
      haveLength = true;
    } else {
      reader.skipValue();
    }
  }
  reader.expect('g');
  if (!haveBytes || !haveLength || int64_t(length) != int64_t(entry.bytes.size()))
    throw SerialError("Byte array length does not match its bytes");
  return entry;
}

std::vector<std::pair<std::string, AssetManager::Entry>> readPack(const std::string& compressed) {
  PackInflater inflater(compressed, AssetManager::maxInflatedSize,
                        compressed.size() >= AssetManager::inflateAheadFrom);
  // A window of 256 KiB for a pack, less for a small file: zlib inflates at most
  // about a thousand times its input, and a window beyond the text is never used.
  const size_t window = std::clamp<size_t>(compressed.size() * 64, size_t(4) << 10, size_t(256) << 10);
  Unserializer reader([&inflater](char* dst, size_t capacity) { return inflater.read(dst, capacity); }, window);
  // No entry holds more bytes than the pack's text has characters.
  ByteScratch scratch(std::min(AssetManager::maxInflatedSize, std::max<size_t>(compressed.size(), 1) * 1032) + 4096);
  std::vector<std::pair<std::string, AssetManager::Entry>> entries;
  reader.expect('b');
  while (reader.peek() != 'h') {
    std::string id = reader.readString();
    AssetManager::Entry entry;
    if (reader.peek() == 'c') {
      reader.expect('c');
      if (reader.readString() != BYTE_ARRAY_CLASS) throw SerialError("Unknown class");
      entry = readByteArray(reader, scratch);
    } else {
      reader.skipValue();
      entry.isByteArray = false;
    }
    entries.emplace_back(std::move(id), std::move(entry));
  }
  reader.expect('h');
  inflater.finish();
  return entries;
}

}  // namespace

void AssetManager::load(const std::string& path) {
  const std::string system = Sys::systemName();
  std::string fullPath;
  if (system == "Mac") {
    fullPath = NME::getAssetPath(path);
  } else if (system == "Windows") {
    fullPath = NME::replaceAll(NME::getPath() + path, "/", "\\");
  } else {
    fullPath = NME::getPath() + path;
  }
  loadFile(fullPath, path);
}

void AssetManager::loadFile(const std::string& fullPath, const std::string& name) {
  if (!readWholeFile(fullPath, bytesToLoad))
    throw GameError("Assets missing (file " + StringTools::quotePath(name) + " not found)");
  loadFromBytes(name);
}

void AssetManager::loadFromBytes(const std::string& name) {
  std::vector<std::pair<std::string, Entry>> entries;
  try {
    entries = readPack(bytesToLoad);
  } catch (const SerialError&) {
    throw GameError("Wrong Asset File Format (" + StringTools::quotePath(name) + ")");
  }
  if (entries.empty()) throw GameError("Assets File Empty (" + StringTools::quotePath(name) + ")");
  for (auto& [id, entry] : entries) store(id, std::move(entry));
}

void AssetManager::store(const std::string& id, Entry entry) {
  auto [it, inserted] = paths.insert_or_assign(id, std::move(entry));
  if (inserted) order_.push_back(id);
}

const std::string& AssetManager::get(const std::string& id) {
  std::string key = Sys::systemName() == "Windows" ? NME::replaceAll(id, "/", "\\") : id;
  auto it = paths.find(key);
  if (it == paths.end()) throw GameError("Resource " + StringTools::quotePath(key) + " is unknown");
  if (!it->second.isByteArray || it->second.bytes.empty())
    throw GameError("Assets Empty !! (" + StringTools::quotePath(key) + ")");
  return it->second.bytes;
}

platform::BitmapDataPtr AssetManager::getBitmapData(const std::string& id) {
  // A picture asked for again while it is still in use (the same button on every
  // menu entry) is the same bitmap: decoded once and held once. Its pixels are
  // decoded again from the entry if they are needed after the texture is made.
  struct InUse {
    const char* data = nullptr;  // the entry's bytes it was decoded from
    size_t size = 0;
    std::weak_ptr<platform::BitmapData> image;
  };
  static std::unordered_map<std::string, InUse> inUse;
  const std::string& bytes = get(id);
  auto& slot = inUse[id];
  if (slot.data == bytes.data() && slot.size == bytes.size()) {
    if (auto shared = slot.image.lock()) return shared;
  }
  auto image = platform::BitmapData::fromBytes(bytes, [id] { return get(id); });
  slot = {bytes.data(), bytes.size(), image};
  return image;
}

bool AssetManager::exists(const std::string& id) { return paths.count(id) > 0; }

void AssetManager::add(const std::string& file, const std::optional<std::string>& id) {
  std::string bytes;
  if (!readWholeFile(file, bytes)) throw GameError("Cannot read " + StringTools::quotePath(file));
  addBytes(id.value_or(file), std::move(bytes));
}

void AssetManager::addBytes(const std::string& id, std::string bytes) {
  store(id, Entry{std::move(bytes), true});
}

std::string AssetManager::prepare() {
  Serializer s;
  s.beginTable();
  for (const auto& id : order_) {
    const Entry& entry = paths.at(id);
    s.serializeString(id);
    if (!entry.isByteArray) {
      s.serializeNull();
      continue;
    }
    s.beginInstance(BYTE_ARRAY_CLASS);
    s.serializeString("position");
    s.serializeInt(0);
    s.serializeString("endian");
    s.serializeNull();
    s.serializeString("bytesAvailable");
    s.serializeInt(0);
    s.serializeString("bigEndian");
    s.serializeBool(true);
    s.serializeString("b");
    s.serializeByteElements(entry.bytes);
    s.serializeString("length");
    s.serializeInt(int32_t(entry.bytes.size()));
    s.endInstance();
  }
  s.endTable();
  return s.take();
}

std::string AssetManager::compress(const std::string& text) {
  uLongf size = compressBound(uLong(text.size()));
  std::string out(size, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                     reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), COMP_LEVEL);
  if (rc != Z_OK) throw GameError("Compression failed");
  out.resize(size);
  return out;
}

void AssetManager::write(const std::string& out) {
  std::string data = compress(prepare());
  std::remove(out.c_str());
  std::ofstream file(out, std::ios::binary);
  file.write(data.data(), std::streamsize(data.size()));
  file.close();
  if (!file) throw GameError("Cannot write " + out);
}

void AssetManager::reset() {
  paths.clear();
  order_.clear();
  bytesToLoad.clear();
}

}  // namespace nme::quillmere
