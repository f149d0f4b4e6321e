// Tiles drawn from numbers that come from effect descriptions: out-of-range and
// NaN values are skipped or kept in range, never converted out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/BitmapData.h"
#include "platform/Graphics.h"
#include "platform/Tilesheet.h"

using namespace platform;

TEST(Graphics, DrawTilesKeepsWildValuesInRange) {
  Tilesheet sheet(std::make_shared<BitmapData>(8, 8));
  sheet.addTileRect({0, 0, 8, 8}, {4, 4});
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const int flags = Tilesheet::TILE_SCALE | Tilesheet::TILE_ROTATION | Tilesheet::TILE_RGB | Tilesheet::TILE_ALPHA;
  // x, y, id, scale, rotation, r, g, b, alpha
  const std::vector<double> data = {
      10,   10,   0,    1,   0,   1,   1,   1,   1,    // drawn
      nan,  10,   0,    1,   0,   1,   1,   1,   1,    // skipped
      10,   10,   1e30, 1,   0,   1,   1,   1,   1,    // no such tile
      10,   10,   nan,  1,   0,   1,   1,   1,   1,    // no such tile
      1e300, -1e300, 0, 1e300, 0, 9, -9, nan, 1,      // kept in range
      10,   10,   0,    1,   inf, 1,   1,   1,   1,    // skipped
  };
  Graphics g;
  g.drawTiles(sheet, data, false, flags);
  const Rectangle b = g.bounds();
  EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.width));
  EXPECT_LE(b.right(), 1e8);
  EXPECT_GE(b.x, -1e8);
}
