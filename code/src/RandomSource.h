#pragma once

#include <cstdint>

// The one random sequence behind the game's chance: start cells, detours, hint and
// congratulation texts, automatic moves, teleport targets and particle effects.
// It is seeded from the system at start; a test seeds it so that a recorded run,
// replayed with the same input, makes exactly the same choices.
class RandomSource {
public:
  // A uniform integer from 0 to bound - 1; 0 when bound is below 1.
  static int below(int bound);
  // A uniform real in [0, 1).
  static double unit();

  // Starts the sequence again from `value`.
  static void seed(std::uint64_t value);
  // The value the current sequence started from.
  static std::uint64_t seed();
};
