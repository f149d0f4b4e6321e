// Property-list reader plus emitter set-up and a few frames on arbitrary text:
// only GameError may come out, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ASMacros.h"
#include "ASParticleSystem.h"
#include "GameError.h"
#include "NSDictionary.h"
#include "ParticleAssets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    auto dot = std::make_shared<platform::BitmapData>(4, 4, true, 0xFFFFFFFF);
    ParticleAssets::setTextureLookup([dot](const std::string& id) { return id.ends_with(".png") ? dot : nullptr; });
    return true;
  }();
  (void)once;
  // The same input always draws the same numbers.
  uint64_t state = 0x9E3779B97F4A7C15ull ^ size;
  ASMacros::setRandomSource([&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) * 0x1.0p-53;
  });
  try {
    auto dict = NSDictionary::dictionaryWithContentsFromFile(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& value : dict->allValues()) (void)value.toText();
    auto emitter = ASParticleSystem::particleWithDictionnary(dict, "assets/particles/");
    for (int i = 0; i < 4; ++i) emitter->updateSystem();
    emitter->destroy();
  } catch (const GameError&) {
  }
  ASMacros::setRandomSource(nullptr);
  return 0;
}
