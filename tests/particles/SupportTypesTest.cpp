/*
 * Tests the small helpers the particle code relies on: clamping, degree conversion, the [-1, 1)
 * random helper with an injected source, line and segment intersection, and conversions between
 * points, sizes, numbers and text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ASMacros.h"
#include "ASPointExtensions.h"
#include "ASSize.h"
#include "ParticleTestSupport.h"

namespace {

using PE = ASPointExtensions;

TEST(SupportTypes, ClampfAndAngles) {
  EXPECT_EQ(PE::clampf(1.5, 0, 1), 1);
  EXPECT_EQ(PE::clampf(-0.2, 0, 1), 0);
  EXPECT_EQ(PE::clampf(0.3, 0, 1), 0.3);
  // A NaN input clamps to the upper bound.
  EXPECT_EQ(PE::clampf(std::numeric_limits<double>::quiet_NaN(), 0, 1), 1);
  // The conversion multiplies by the fixed factor 0.01745329252. It therefore differs from M_PI
  // for 180 degrees but equals 3.1415926536 to within 1e-12.
  EXPECT_EQ(ASMacros::ASDEGREES_TO_RADIANS(180), 0.01745329252 * 180);
  EXPECT_NE(ASMacros::ASDEGREES_TO_RADIANS(180), M_PI);
  EXPECT_NEAR(ASMacros::ASDEGREES_TO_RADIANS(180), 3.1415926536, 1e-12);
}

TEST(SupportTypes, RandomMinusOneToOneStaysInItsRange) {
  {
    // FixedRandom maps r to (r + 1) / 2, so -1 feeds a source value of 0, and the helper must
    // return exactly -1.
    particle_test::FixedRandom fixed({-1.0});
    EXPECT_EQ(ASMacros::RANDOM_MINUS1_1(), -1.0);
  }
  // The largest u below 1 must stay below 1.
  ASMacros::setRandomSource([] { return std::nextafter(1.0, 0.0); });
  EXPECT_LT(ASMacros::RANDOM_MINUS1_1(), 1.0);
  ASMacros::setRandomSource(nullptr);
  // With the default source restored, 10000 draws must all stay in [-1, 1).
  for (int i = 0; i < 10000; ++i) {
    const double r = ASMacros::RANDOM_MINUS1_1();
    ASSERT_GE(r, -1.0);
    ASSERT_LT(r, 1.0);
  }
}

TEST(SupportTypes, LineIntersection) {
  const platform::Point A{0, 0}, B{2, 0}, C{1, -1}, D{1, 1};
  // AB runs along y = 0 from x 0 to 2, and CD is vertical at x = 1. They cross at (1,0), halfway
  // along each, so S = T = 0.5.
  auto r = PE::lineIntersect(A, B, C, D, 0, 0);
  EXPECT_TRUE(r.intersects);
  EXPECT_EQ(r.S, 0.5);
  EXPECT_EQ(r.T, 0.5);
  EXPECT_TRUE(PE::segmentIntersect(A, B, C, D));
  auto p = PE::intersectPoint(A, B, C, D);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 0);

  EXPECT_FALSE(PE::lineIntersect(A, B, {0, 1}, {2, 1}, 0, 0).intersects) << "parallel";
  // Collinear lines report an intersection, while the segment at x = 3 lies beyond B and does not
  // meet AB.
  EXPECT_TRUE(PE::lineIntersect(A, B, {3, 0}, {5, 0}, 0, 0).intersects) << "on each other";
  EXPECT_FALSE(PE::segmentIntersect(A, B, {3, -1}, {3, 1}));
  // A zero-length first line reports no intersection and leaves S at the value passed in, 4.
  auto degenerate = PE::lineIntersect(A, A, C, D, 4, 5);
  EXPECT_FALSE(degenerate.intersects);
  EXPECT_EQ(degenerate.S, 4);
}

TEST(SupportTypes, TextForms) {
  struct Case {
    const char* text;
    double x, y;
  };
  // Coordinates are read as integers, so "{1.5,2}" gives (1,2). Unreadable text gives (0,0), and a
  // bare "7" sets only x.
  for (const Case& c : {Case{"{3,4}", 3, 4}, Case{"{1.5,2}", 1, 2}, Case{"{x}", 0, 0}, Case{"7", 7, 0}}) {
    SCOPED_TRACE(c.text);
    auto p = PE::pointFromString(c.text);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
  EXPECT_EQ(ASSize(3, 4.5).toString(), "[ASSize width=3, height=4.5]");
  // Whole numbers print with no decimal point, and 1e9 prints in full rather than in exponent
  // form.
  EXPECT_EQ(ASMacros::numberToString(1.0), "1");
  EXPECT_EQ(ASMacros::numberToString(-0.25), "-0.25");
  EXPECT_EQ(ASMacros::numberToString(1e9), "1000000000");
}

}  // namespace
