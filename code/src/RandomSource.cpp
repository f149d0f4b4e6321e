/*
 * Keeps one 64-bit Mersenne Twister, built on first use and seeded from std::random_device, behind
 * the static calls; seeding replaces both the engine's state and the remembered seed.
 */
#include "RandomSource.h"

#include <random>

namespace {

struct Source {
  // The seed is kept so that seed() can report it for a replay.
  std::uint64_t seed = std::random_device{}();
  std::mt19937_64 engine{seed};
};

Source& source() {
  static Source s;
  return s;
}

}  // namespace

int RandomSource::below(int bound) {
  if (bound < 1) return 0;
  return std::uniform_int_distribution<int>(0, bound - 1)(source().engine);
}

double RandomSource::unit() {
  // 53 random bits scaled below 1: never exactly 1, unlike generate_canonical.
  return double(source().engine() >> 11) * 0x1.0p-53;
}

void RandomSource::seed(std::uint64_t value) {
  source().seed = value;
  source().engine.seed(value);
}

std::uint64_t RandomSource::seed() { return source().seed; }
