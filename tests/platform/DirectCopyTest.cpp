// On SDL's software renderer a picture drawn stretched or mirrored is laid
// straight into the renderer's pixels, without the surface SDL would make for it:
// each case below is drawn both ways over the same backdrop and must look as SDL's
// own copy draws it, within the golden images' tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Harness.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Lib.h"
#include "platform/RenderContext.h"
#include "platform/Sprite.h"
#include "platform/Tilesheet.h"

using namespace platform;

namespace {

constexpr int W = 200, H = 150;

// A picture with every kind of pixel: colours changing fast, see-through stripes,
// a fully transparent border.
BitmapDataPtr testPicture(int w, int h) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t a = (x == 0 || y == 0 || x == w - 1) ? 0 : (x / 3 % 3 == 0 ? 96 : 255);
      px[size_t(y) * w + x] = a << 24 | uint32_t(x * 37 % 256) << 16 | uint32_t(y * 53 % 256) << 8 | uint32_t((x ^ y) * 11 % 256);
    }
  }
  return std::make_shared<BitmapData>(w, h, std::move(px));
}

BitmapDataPtr backdrop() {
  std::vector<uint32_t> px(size_t(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) px[size_t(y) * W + x] = 0xFF000000u | uint32_t(x * 255 / W) << 16 | uint32_t(y * 255 / H) << 8 | 0x40;
  return std::make_shared<BitmapData>(W, H, std::move(px));
}

struct Case {
  const char* name;
  double x, y, scaleX, scaleY, alpha;
  bool smooth;
  // Drawn as a tile (colour and additive blending come only with tiles).
  bool tile = false;
  double red = 1, green = 1, blue = 1;
  bool additive = false;
};

const Case kCases[] = {
    {"enlarged, filtered", 13, 9, 2.53, 1.71, 1, true},
    {"shrunk, filtered", 50.5, 20.25, 0.57, 0.33, 1, true},
    {"enlarged, unfiltered", 7, 11, 3.2, 2.4, 1, false},
    {"a few pixels larger, filtered", 30, 10, 1.03, 1.04, 1, true},
    {"mirrored across", 150, 5, -1, 1, 1, false},
    {"mirrored and stretched", 160, 140, -1.5, -2.2, 1, true},
    {"faded", 20, 30, 1.8, 1.8, 0.45, true},
    {"past the top left corner", -37.5, -21, 2.2, 2.6, 1, true},
    {"past the bottom right corner", 150, 110, 2.2, 2.6, 1, false},
    {"a tinted tile", 40, 20, 1.7, 1.3, 0.8, true, true, 1, 0.5, 0.25},
    {"an added tile", 60, 40, 2.1, 2.1, 0.7, true, true, 1, 1, 1, true},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DirectCopy : public ::testing::TestWithParam<Case> {};

TEST_P(DirectCopy, LooksAsSdlsOwnCopy) {
  const Case& c = GetParam();
  testing_support::Harness h(W, H);
  auto stage = Lib::current();
  stage->addChild(std::make_shared<Bitmap>(backdrop()));
  auto picture = testPicture(40, 30);
  DisplayObjectPtr shown;
  if (c.tile) {
    auto sheet = std::make_shared<Tilesheet>(picture);
    sheet->addTileRect({0, 0, 40, 30});
    auto sprite = std::make_shared<Sprite>();
    int flags = Tilesheet::TILE_RGB | Tilesheet::TILE_ALPHA | (c.additive ? Tilesheet::TILE_BLEND_ADD : 0);
    sprite->graphics.drawTiles(*sheet, {0, 0, 0, c.red, c.green, c.blue, c.alpha}, c.smooth, flags);
    shown = sprite;
  } else {
    auto bitmap = std::make_shared<Bitmap>(picture, c.smooth);
    bitmap->alpha = c.alpha;
    shown = bitmap;
  }
  shown->x = c.x;
  shown->y = c.y;
  shown->scaleX = c.scaleX;
  shown->scaleY = c.scaleY;
  stage->addChild(shown);

  RenderContext& ctx = *Lib::renderContext();
  ctx.drawDirectly(false);
  const auto sdl = h.pixels();
  ctx.drawDirectly(true);
  const auto direct = h.pixels();
  ASSERT_EQ(sdl.size(), direct.size());
  // Something of the picture shows, so the comparison means something.
  stage->removeChild(shown);
  EXPECT_NE(h.pixels(), sdl);

  int worst = 0;
  size_t differing = 0;
  for (size_t i = 0; i < sdl.size(); ++i) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int(sdl[i] >> shift & 0xFF) - int(direct[i] >> shift & 0xFF)));
    worst = std::max(worst, most);
    differing += most > 3;
  }
  EXPECT_LE(differing, sdl.size() / 1000) << "pixels more than 3 apart; the worst channel is " << worst << " apart";
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectCopy, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  for (auto& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
