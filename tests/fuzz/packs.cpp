// Feeds arbitrary input to the serialisation reader (whole and streamed in small
// pieces, which must agree) and to the asset-pack reader (as a pack's inflated text
// and as a pack file as it is, each inflated as it is read and inflated ahead on a
// second thread, which must load alike), then looks up every entry that loaded.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "GameError.h"
#include "Serializer.h"
#include "Unserializer.h"
#include "nme/quillmere/AssetManager.h"

using nme::quillmere::AssetManager;

namespace {

std::optional<SerialValue> readWhole(std::string_view text) {
  try {
    return Unserializer::run(text);
  } catch (const SerialError&) {
    return std::nullopt;
  }
}

// Hands `text` out `piece` characters at a time, `at` keeping the place.
auto pieces(std::string_view text, size_t piece, size_t& at) {
  return [text, piece, &at](char* dst, size_t cap) {
    size_t n = std::min({cap, piece, text.size() - at});
    std::copy_n(text.data() + at, n, dst);
    at += n;
    return n;
  };
}

// Reads `text` handed out `piece` characters at a time through a tiny window.
std::optional<SerialValue> readStreamed(std::string_view text, size_t piece) {
  size_t at = 0;
  Unserializer reader(pieces(text, piece, at), 64);
  try {
    return reader.unserialize();
  } catch (const SerialError&) {
    return std::nullopt;
  }
}

std::optional<std::string> readBytes(Unserializer& reader) {
  std::string out;
  try {
    reader.readByteElements(out);
  } catch (const SerialError&) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> bytesWhole(std::string_view text) {
  Unserializer reader(text);
  return readBytes(reader);
}

std::optional<std::string> bytesStreamed(std::string_view text, size_t piece) {
  size_t at = 0;
  Unserializer reader(pieces(text, piece, at), 64);
  return readBytes(reader);
}

// Loads the pack and says what came of it: the error, or every entry's bytes.
std::string loadPack(const std::string& fileBytes) {
  AssetManager::reset();
  AssetManager::bytesToLoad = fileBytes;
  try {
    AssetManager::loadFromBytes("fuzz.sfk");
  } catch (const GameError& e) {
    return e.what();
  }
  std::string outcome = "loaded";
  for (const auto& id : AssetManager::ids()) {
    outcome += "\n" + id + "\n";
    try {
      outcome += AssetManager::get(id);
    } catch (const GameError& e) {
      outcome += e.what();
    }
  }
  return outcome;
}

// The pack inflated as it is read and inflated ahead on a second thread must load
// alike.
void loadPackBothWays(const std::string& fileBytes) {
  AssetManager::inflateAheadFrom = SIZE_MAX;
  const std::string inline_ = loadPack(fileBytes);
  AssetManager::inflateAheadFrom = 0;
  const std::string ahead = loadPack(fileBytes);
  if (inline_ != ahead) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  auto whole = readWhole(text);
  auto streamed = readStreamed(text, size ? data[0] % 7 + 1 : 1);
  if (whole.has_value() != streamed.has_value() || (whole && !(*whole == *streamed))) std::abort();
  if (whole && Unserializer::run(Serializer::run(*whole)) != *whole) std::abort();
  const size_t piece = size ? data[size - 1] % 23 + 1 : 1;
  if (bytesWhole(text) != bytesStreamed(text, piece)) std::abort();

  loadPackBothWays(AssetManager::compress(text));
  loadPackBothWays(text);
  return 0;
}
