// The tile-layer kit and the display list, checked on rendered pixels.
#include <gtest/gtest.h>

#include "Samples.h"

#include <fstream>
#include <sstream>

#include "Harness.h"
#include "platform/Bitmap.h"
#include "platform/Lib.h"
#include "platform/SparrowTilesheet.h"
#include "platform/TileLayer.h"

using namespace platform;
using testing_support::Harness;

namespace {

// Reads the whole file as raw bytes into a string; if the file cannot be opened, nothing is copied
// and the result is empty.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ARGB values with full alpha in the top byte; the tests expect BLACK wherever no tile lands.
constexpr uint32_t RED = 0xFFFF0000, BLACK = 0xFF000000, GREEN = 0xFF00FF00;

// A 16x8 image: a 4x4 red square at (0,0) and a 4x2 green one at (8,0).
BitmapDataPtr testImage() {
  // The bitmap starts fully transparent (0), so only the two filled squares show when tiles are
  // drawn.
  auto img = std::make_shared<BitmapData>(16, 8, true, 0);
  img->fillRect({0, 0, 4, 4}, RED);
  img->fillRect({8, 0, 4, 2}, GREEN);
  return img;
}

// "trimmed" holds only the 4x2 green pixels; frameX -2 and frameY -1 place them 2 right and 1 down
// inside an untrimmed 10x6 frame.
const char* kAtlas = R"(<TextureAtlas imagePath="t.png">
  <SubTexture name="plain" x="0" y="0" width="4" height="4"/>
  <SubTexture name="trimmed" x="8" y="0" width="4" height="2" frameX="-2" frameY="-1" frameWidth="10" frameHeight="6"/>
</TextureAtlas>)";

// Each test gets a fresh 200x100 harness, a sheet built from testImage and an empty layer. Members
// are built in declaration order, so h exists before the sheet and layer. SetUp puts the layer's
// view on the stage so that render output reaches the pixels read back.
class TileLayerTest : public ::testing::Test {
protected:
  Harness h{200, 100};
  SparrowTilesheetPtr sheet = std::make_shared<SparrowTilesheet>(testImage(), kAtlas);
  TileLayerPtr layer = std::make_shared<TileLayer>(sheet, false, false);
  void SetUp() override { Lib::current()->addChild(layer->view()); }
};

// A 4x4 tile centred on (50,20) covers x 48..51 and y 18..21. The checks take the inner corners
// and the first pixel outside on each side, so an off-by-one shift fails.
TEST_F(TileLayerTest, TileWithoutFrameIsCentredOnItsRectangle) {
  auto t = std::make_shared<TileSprite>(*layer, "plain");
  t->x = 50;
  t->y = 20;
  layer->addChild(t);
  layer->render();
  EXPECT_EQ(h.pixel(48, 18), RED);
  EXPECT_EQ(h.pixel(51, 21), RED);
  EXPECT_EQ(h.pixel(47, 18), BLACK);
  EXPECT_EQ(h.pixel(52, 21), BLACK);
  EXPECT_DOUBLE_EQ(t->width(), 4);
}

// A tile name can come from a level's text: the error quotes it, cut and escaped.
TEST_F(TileLayerTest, UnknownTileNameIsQuotedInTheError) {
  // The name is over 5000 characters and holds an escape byte. The message must keep the "Unknown
  // tile" prefix with the name's start, stay under 200 characters and hold no raw escape byte.
  try {
    TileSprite(*layer, "HD_" + std::string(5000, 'x') + "\x1B_mask");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.rfind("Unknown tile HD_xxx", 0), 0u) << what;
    EXPECT_LT(what.size(), 200u);
    EXPECT_EQ(what.find('\x1B'), std::string::npos);
  }
}

TEST_F(TileLayerTest, TrimmedTileIsCentredOnItsUntrimmedFrame) {
  auto t = std::make_shared<TileSprite>(*layer, "trimmed");
  t->x = 50;
  t->y = 20;
  layer->addChild(t);
  layer->render();
  // The frame's 10x6 box is centred on (50,20): it starts at (45,17); the
  // trimmed pixels sit 2 right and 1 down inside it.
  EXPECT_EQ(h.pixel(47, 18), GREEN);
  EXPECT_EQ(h.pixel(50, 19), GREEN);
  EXPECT_EQ(h.pixel(46, 18), BLACK);
  EXPECT_EQ(h.pixel(51, 18), BLACK);
  EXPECT_EQ(h.pixel(47, 20), BLACK);
  // width() reports the untrimmed frame (10), not the 4 stored pixels, and scales with scaleX: 10
  // × 2 = 20.
  EXPECT_DOUBLE_EQ(t->width(), 10);
  t->scaleX = 2;
  EXPECT_DOUBLE_EQ(t->width(), 20);
}

// The group's x of 100 adds to the tile's 10, so the tile is centred on (110,10). Alpha 0.5 over
// black halves red: 255 × 0.5 ≈ 128, within 2. Property changes show only after render().
TEST_F(TileLayerTest, GroupsOffsetAlphaMultipliesAndNothingChangesUntilRender) {
  auto g = std::make_shared<TileGroup>();
  g->x = 100;
  auto t = std::make_shared<TileSprite>(*layer, "plain");
  t->x = 10;
  t->y = 10;
  g->addChild(t);
  layer->addChild(g);
  layer->render();
  EXPECT_EQ(h.pixel(110, 10), RED);
  t->alpha = 0.5;
  EXPECT_EQ(h.pixel(110, 10), RED) << "not before render";
  layer->render();
  // Red sits in bits 16..23 of the ARGB pixel.
  uint32_t p = h.pixel(110, 10);
  EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 2);
  t->visible = false;
  layer->render();
  EXPECT_EQ(h.pixel(110, 10), BLACK);
}

// Both tiles are centred on (30,30). The trimmed frame starts at (25,27), so its green lands at x
// 27..30, y 28..29 and overlaps red at (30,29); b was added later and wins there.
TEST_F(TileLayerTest, LaterChildrenDrawOver) {
  auto a = std::make_shared<TileSprite>(*layer, "plain");
  auto b = std::make_shared<TileSprite>(*layer, "trimmed");
  a->x = b->x = 30;
  a->y = b->y = 30;
  layer->addChild(a);
  layer->addChild(b);
  layer->render();
  EXPECT_EQ(h.pixel(30, 29), GREEN);  // green covers x 27..30, y 28..29
  EXPECT_EQ(h.pixel(30, 30), RED);    // red covers x 28..31, y 28..31
}

// A tile stretched over a whole full-HD stage, as the paper background is, is drawn
// whole by the software renderer.
TEST(LargeTile, StretchedOverTheStageCoversEveryCorner) {
  // The 4x4 tile is scaled by 480 and 270 to 1920x1080 and centred, so each corner is probed 2
  // pixels in from the edge.
  Harness h(1920, 1080);
  auto sheet = std::make_shared<SparrowTilesheet>(testImage(), kAtlas);
  auto layer = std::make_shared<TileLayer>(sheet, true, false);
  Lib::current()->addChild(layer->view());
  auto t = std::make_shared<TileSprite>(*layer, "plain");
  t->scaleX = 1920 / 4.0;
  t->scaleY = 1080 / 4.0;
  t->x = 960;
  t->y = 540;
  layer->addChild(t);
  layer->render();
  for (auto [x, y] : {std::pair{2, 2}, std::pair{1917, 2}, std::pair{2, 1077}, std::pair{1917, 1077}, std::pair{960, 540}})
    EXPECT_EQ(h.pixel(x, y), RED) << x << "," << y;
}

// On a stage drawn twice as large, a tile at its own size has each pixel made 2 × 2,
// unfiltered, also when a tile of the same sheet drawn after it is stretched, and
// so filtered, in the same frame.
TEST(LargeTile, AtItsOwnSizeOnAScaledStageIsWidenedUnfiltered) {
  // Neighbouring pixels differ, so any filtering would mix colours and break the exact comparison
  // below.
  auto checker = std::make_shared<BitmapData>(8, 4, true, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) checker->setPixel32(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF2040C0u);
  const char* atlas = R"(<TextureAtlas imagePath="t.png">
  <SubTexture name="small" x="0" y="0" width="4" height="4"/>
  <SubTexture name="large" x="4" y="0" width="4" height="4"/>
</TextureAtlas>)";
  std::vector<uint32_t> frames[2];
  int widths[2] = {0, 0};
  // The same scene is drawn at scale 1 and 2. Row widths are recorded because the frames differ in
  // stride (1600 vs 3200).
  for (int scale : {1, 2}) {
    Harness h(1600 * scale, 1000 * scale);
    auto layer = std::make_shared<TileLayer>(std::make_shared<SparrowTilesheet>(checker, atlas), true, false);
    Lib::current()->addChild(layer->view());
    auto small = std::make_shared<TileSprite>(*layer, "small");
    small->x = small->y = 12;  // its corner at (10, 10)
    auto large = std::make_shared<TileSprite>(*layer, "large");
    // Drawn after "small" and stretched 5 times, it puts a filtered tile of the same sheet into
    // the same frame.
    large->scaleX = large->scaleY = 5;
    large->x = large->y = 100;
    layer->addChild(small);
    layer->addChild(large);
    layer->render();
    frames[scale - 1] = h.pixels(&widths[scale - 1]);
  }
  // Real pixels 20..27 cover stage pixels 10..13, the small tile. Each must equal the scale-1
  // pixel at (x/2, y/2), i.e. a plain 2 × 2 copy.
  for (int y = 20; y < 28; ++y)
    for (int x = 20; x < 28; ++x)
      EXPECT_EQ(frames[1][size_t(y) * widths[1] + x], frames[0][size_t(y / 2) * widths[0] + x / 2]) << x << "," << y;
}

TEST_F(TileLayerTest, UnknownTileNameIsAnError) {
  EXPECT_THROW(TileSprite(*layer, "nope"), std::runtime_error);
}

TEST(SparrowFixtures, RealAtlasesLoad) {
  ORVANEL_NEEDS_SAMPLES();
  const std::string dir = std::string(ORVANEL_FIXTURES_DIR) + "/sparrow/";
  auto img = std::make_shared<BitmapData>(8, 8);
  SparrowTilesheet trimmed(img, readFile(dir + "flixel-trimmed/atlas.xml"));
  EXPECT_EQ(trimmed.tileCount(), 12);
  int id = trimmed.tileId("walk_02");
  ASSERT_GE(id, 0);
  EXPECT_DOUBLE_EQ(trimmed.frameWidth(id), 87);
  // For a trimmed tile the expected centre is -17 + 87 / 2 = 26.5.
  EXPECT_DOUBLE_EQ(trimmed.tileCenter(id).x, -17 + 87 / 2.0);
  SparrowTilesheet mixed(img, readFile(dir + "starling-demo-1x-trimmed-rotated/atlas.xml"));
  EXPECT_EQ(mixed.tileCount(), 23);
  int plain = mixed.tileId("benchmark_object");
  EXPECT_DOUBLE_EQ(mixed.tileCenter(plain).x, 16);
  // An atlas without tiles loads with zero tiles; text that is not XML throws.
  SparrowTilesheet empty(img, readFile(dir + "starling-tests-empty/atlas.xml"));
  EXPECT_EQ(empty.tileCount(), 0);
  EXPECT_THROW(SparrowTilesheet(img, "not xml <"), std::runtime_error);
}

// A small scene of bitmaps, tiles with alpha and a translucent full-stage cover,
// compared with a frame drawn by the software renderer.
TEST(Scene, MatchesGolden) {
  ORVANEL_NEEDS_SAMPLES();
  Harness h(320, 200);
  const std::string dir = std::string(ORVANEL_FIXTURES_DIR) + "/sparrow/starling-scaffold-1x/";
  auto image = BitmapData::fromBytes(readFile(dir + "atlas.png"));
  auto sheet = std::make_shared<SparrowTilesheet>(image, readFile(dir + "atlas.xml"));
  auto root = Lib::current();

  auto back = std::make_shared<BitmapData>(120, 80, false, 0xFF2050A0);
  back->fillRect({10, 10, 50, 30}, 0xFFE0C040);
  auto bmp = std::make_shared<Bitmap>(back);
  bmp->x = 20;
  bmp->y = 30;
  root->addChild(bmp);
  // Shares the same BitmapData as bmp, filtered, halved vertically to 120x40 and drawn at 60%
  // alpha.
  auto scaled = std::make_shared<Bitmap>(back, true);
  scaled->x = 180;
  scaled->y = 100;
  scaled->scaleX = 1.0;
  scaled->scaleY = 0.5;
  scaled->alpha = 0.6;
  root->addChild(scaled);

  auto layer = std::make_shared<TileLayer>(sheet, true, false);
  root->addChild(layer->view());
  auto rocket = std::make_shared<TileSprite>(*layer, "starling_rocket");
  rocket->x = 160;
  rocket->y = 90;
  rocket->alpha = 0.8;
  rocket->scaleX = rocket->scaleY = 0.75;
  auto button = std::make_shared<TileSprite>(*layer, "button");
  button->x = 280;
  button->y = 40;
  button->alpha = 0.5;
  layer->addChild(rocket);
  layer->addChild(button);
  // The layer is rendered before the cover is added; the cover, added last to root, draws over
  // everything at 30% black.
  layer->render();

  auto cover = std::make_shared<Bitmap>(std::make_shared<BitmapData>(320, 200, false, 0xFF000000));
  cover->alpha = 0.3;
  root->addChild(cover);

  // Compares the harness frame with the stored golden image "platform_scene" within its tolerance.
  EXPECT_TRUE(testing_support::matchesGolden(h, "platform_scene"));
}

}  // namespace
