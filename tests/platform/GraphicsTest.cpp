// Tiles drawn from numbers that come from effect descriptions: out-of-range and
// NaN values are skipped or kept in range, never converted out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Harness.h"
#include "platform/BitmapData.h"
#include "platform/Graphics.h"
#include "platform/Lib.h"
#include "platform/Sprite.h"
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

// A long list is worked through in blocks: every tile lands where it would alone,
// with its own tile, turn and colour, whichever block it falls in and however many
// skipped entries come before it.
TEST(Graphics, LongTileListDrawsEveryTileAsItWouldAlone) {
  constexpr int W = 240, H = 200;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto image = std::make_shared<BitmapData>(8, 8, true, 0xFFFFFFFF);
  image->setPixel32(1, 1, 0xFF000000);
  Tilesheet sheet(image);
  sheet.addTileRect({0, 0, 8, 8}, {4, 4});
  sheet.addTileRect({0, 0, 4, 6}, {1, 2});
  const int flags = Tilesheet::TILE_SCALE | Tilesheet::TILE_ROTATION | Tilesheet::TILE_RGB | Tilesheet::TILE_ALPHA;
  // 300 entries on a grid of 12-pixel cells; skipped ones around the block edges.
  std::vector<double> data;
  for (int i = 0; i < 300; ++i) {
    const bool skipped = i == 0 || i == 63 || i == 64 || i == 65 || i == 127 || i == 200 || i == 201 || i == 299;
    data.insert(data.end(), {6.0 + 12 * (i % 20), 6.0 + 12 * (i / 20), skipped ? nan : double(i % 3 == 0),
                             0.8 + 0.1 * (i % 3), i % 4 == 0 ? 0.0 : 17.0 * i, (i % 7) / 6.0, (i % 5) / 4.0,
                             (i % 11) / 10.0, 0.5 + (i % 2) * 0.5});
  }
  auto draw = [&](bool alone) {
    testing_support::Harness h(W, H);
    auto sprite = std::make_shared<Sprite>();
    if (alone) {
      for (size_t i = 0; i < data.size(); i += 9)
        sheet.drawTiles(sprite->graphics, std::vector<double>(data.begin() + i, data.begin() + i + 9), true, flags);
    } else {
      sheet.drawTiles(sprite->graphics, data, true, flags);
    }
    Lib::current()->addChild(sprite);
    h.step();
    const Rectangle b = sprite->graphics.bounds();
    std::vector<uint32_t> pixels = h.pixels();
    pixels.insert(pixels.end(), {uint32_t(b.x * 16), uint32_t(b.y * 16), uint32_t(b.width * 16), uint32_t(b.height * 16)});
    Lib::current()->removeChild(sprite);
    return pixels;
  };
  const std::vector<uint32_t> together = draw(false), alone = draw(true);
  ASSERT_EQ(together.size(), alone.size());
  int lit = 0;
  for (size_t i = 0; i + 4 < together.size(); ++i) lit += (together[i] & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 10000) << "the tiles show";
  for (size_t i = 0; i < together.size(); ++i) {
    if (together[i] != alone[i]) {
      ADD_FAILURE() << "differs at pixel " << i % W << "," << i / W;
      break;
    }
  }
}
