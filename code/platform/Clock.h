#pragma once

namespace platform {

// The one clock behind every time the game reads: the frame time stamp, the wall
// clock of the stopwatches, the tween clock and the blocking sleep. In the game it
// follows real time; tests switch it to a virtual clock that only moves when the
// test advances it (a blocking sleep then advances it at once).
class Clock {
public:
  // Seconds since the epoch, with fractions.
  static double now();
  // Blocks for the given seconds (on the virtual clock: advances it instead).
  static void sleep(double seconds);

  // Switches to virtual time starting at `start` seconds (a realistic wall-clock
  // value, never 0, so that a watch started "at 0" is long over).
  static void useVirtual(double start = 1.7e9);
  static void useReal();
  static bool isVirtual();
  // Moves virtual time forward; ignored on the real clock.
  static void advance(double seconds);
  // Sets virtual time; ignored on the real clock.
  static void set(double seconds);
};

}  // namespace platform
