/*
 * Holds named colour constants and small builders. Whole-number channels become reals by dividing
 * by 255, so 255 gives 1.0 and 127 gives about 0.498.
 */
#pragma once

// Colour records of the particle engine: whole-number colours (0 to 255) and the
// real-valued colours (nominally 0 to 1) that particles carry.
struct ccColor3B {
  int r = 0, g = 0, b = 0;
};

struct ccColor4B {
  int r = 0, g = 0, b = 0, a = 0;
};

struct ccColor4F {
  double r = 0, g = 0, b = 0, a = 0;
};

struct ASGridSize {
  double x = 0, y = 0;
};

class CCTypes {
public:
  static constexpr ccColor3B ccWHITE{255, 255, 255};
  static constexpr ccColor3B ccYELLOW{255, 255, 0};
  static constexpr ccColor3B ccBLUE{0, 0, 255};
  static constexpr ccColor3B ccGREEN{0, 255, 0};
  static constexpr ccColor3B ccRED{255, 0, 0};
  static constexpr ccColor3B ccMAGENTA{255, 0, 255};
  static constexpr ccColor3B ccBLACK{0, 0, 0};
  static constexpr ccColor3B ccORANGE{255, 127, 0};
  static constexpr ccColor3B ccGRAY{166, 166, 166};

  // Channels are stored as given; no builder clamps them to 0..255.
  static ccColor3B ccc3(int r, int g, int b) { return {r, g, b}; }
  static ccColor4B ccc4(int r, int g, int b, int a) { return {r, g, b, a}; }
  // A three-channel colour gets a full alpha of 1.0. For example, ccORANGE gives (1, about 0.498,
  // 0, 1).
  static ccColor4F ccc4FFromccc3B(const ccColor3B& c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0}; }
  static ccColor4F ccc4FFromccc4B(const ccColor4B& c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }
  // Compares all four channels exactly, with no tolerance, so reals reached by different
  // arithmetic can compare unequal.
  static bool ccc4FEqual(const ccColor4F& a, const ccColor4F& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  }
  static ASGridSize ASGridSizeMake(double x, double y) { return {x, y}; }
};
