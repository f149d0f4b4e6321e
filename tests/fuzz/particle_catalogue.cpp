// The effect catalogue on arbitrary text: only GameError may come out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "GameError.h"
#include "ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    ParticleSystem::load(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [name, record] : *ParticleSystem::systems) {
      if (ParticleSystem::get(name) != record) __builtin_trap();
    }
  } catch (const GameError&) {
  }
  return 0;
}
