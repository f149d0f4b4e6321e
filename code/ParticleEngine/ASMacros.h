#pragma once

#include <functional>
#include <string>

#include "platform/Geometry.h"

struct ASSwapped {
  double x = 0, y = 0;
};

// Random numbers and angle conversion for the particle engine.
//
// Every random number the emitters draw comes from one source of uniform reals in
// [0, 1). It can be replaced (setRandomSource) so that a run repeats exactly.
class ASMacros {
public:
  // A uniform real in [0, 1).
  static double RANDOM_0_1();
  // 2 u - 1 for one u of RANDOM_0_1: a uniform real in [-1, 1).
  static double RANDOM_MINUS1_1();

  // This constant, not pi / 180: the emitter's angles are defined with it.
  static constexpr double ASDEGREES_TO_RADIANS(double x) { return x * 0.01745329252; }
  static constexpr double ASRADIANS_TO_DEGREES(double x) { return x * 57.29577951; }
  static ASSwapped ASSWAP(double a, double b) { return {b, a}; }
  static platform::Rectangle ASRectangle_PIXELS_TO_POINTS(const platform::Rectangle& r) { return r; }
  static platform::Rectangle ASRectangle_POINTS_TO_PIXELS(const platform::Rectangle& r) { return r; }

  // Replaces the source of RANDOM_0_1; it must return reals in [0, 1). An empty
  // function brings back the default generator.
  static void setRandomSource(std::function<double()> source);

  // A number as text the way the property lists are written: whole numbers
  // without a fraction ("1", not "1.0"), the shortest text that reads back exactly.
  static std::string numberToString(double v);
};
