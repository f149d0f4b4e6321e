#pragma once

// One global stopwatch on the wall clock: has more than `maxtime` seconds passed
// since `start`? Used by one screen at a time.
class Elapsed {
public:
  static double soFar;
  static double maxtime;
  static double startTime;
  static bool started;

  static void start(double maxtime);
  // Strictly more than `maxtime` seconds since the start; a watch never started
  // (start time 0) is long over.
  static bool done();
};
