// The stage overlay (the paper laid over every screen) and how bitmaps hold their
// pictures, checked on rendered pixels.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image_write.h>

#include "Harness.h"
#include "platform/Bitmap.h"
#include "platform/Lib.h"
#include "platform/Overlay.h"
#include "platform/SparrowTilesheet.h"
#include "platform/TileLayer.h"

using namespace platform;
using testing_support::Harness;

namespace {

constexpr int W = 320, H = 200;

// A picture with texture (and transparency, unless opaque) in it, inside a larger sheet.
BitmapDataPtr paperSheet(bool opaque) {
  std::vector<uint32_t> px(70 * 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 70; ++x)
      px[size_t(y) * 70 + x] = uint32_t(opaque ? 255 : 180 + (x * 7 + y * 3) % 60) << 24 | uint32_t((x * 13) % 256) << 16 |
                               uint32_t((y * 29) % 256) << 8 | uint32_t((x * y) % 256);
  return std::make_shared<BitmapData>(70, 50, std::move(px));
}

const char* kAtlas = R"(<TextureAtlas imagePath="t.png"><SubTexture name="paper" x="3" y="2" width="64" height="45"/></TextureAtlas>)";

// Screen content under the overlay: a picture, a translucent one, and an opaque
// black cover over part of the stage that hides what it covers.
void addContent(DisplayObjectContainer& root) {
  auto a = std::make_shared<Bitmap>(std::make_shared<BitmapData>(90, 40, false, 0xFFE0C040));
  a->x = 13;
  a->y = 17;
  root.addChild(a);
  auto b = std::make_shared<Bitmap>(std::make_shared<BitmapData>(50, 70, true, 0x80FFFFFF));
  b->x = 200.5;
  b->y = 90;
  root.addChild(b);
  auto black = std::make_shared<Bitmap>(std::make_shared<BitmapData>(160, 120, false, 0));
  black->x = 150;
  black->y = 64;
  root.addChild(black);
}

// The overlay draws the same pixels as the picture stretched over the stage and
// blended, whatever lies below it: blended where something was drawn, copied where
// the stage shows its background. Drawing into the software renderer's own pixels,
// an opaque picture over black needs only its composed copy.
TEST(Overlay, MatchesTheStretchedPictureBlendedOverTheScene) {
  for (auto [content, opaque] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
    std::vector<uint32_t> reference, composed;
    {
      Harness h(W, H);
      if (content) addContent(*Lib::current());
      auto sheet = std::make_shared<SparrowTilesheet>(paperSheet(opaque), kAtlas);
      auto layer = std::make_shared<TileLayer>(sheet, true, false);
      auto tile = std::make_shared<TileSprite>(*layer, "paper");
      tile->alpha = 0.45;
      tile->scaleX = W / tile->width();
      tile->scaleY = H / tile->height();
      tile->x = W / 2.0;
      tile->y = H / 2.0;
      layer->addChild(tile);
      layer->render();
      Lib::current()->addChild(layer->view());
      reference = h.pixels();
    }
    {
      Harness h(W, H);
      if (content) addContent(*Lib::current());
      auto sheet = std::make_shared<SparrowTilesheet>(paperSheet(opaque), kAtlas);
      auto pictures = Overlay::compose(sheet->image(), sheet->tileRect(sheet->tileId("paper")), W, H, 0.45, Lib::background());
      Lib::current()->addChild(std::make_shared<Overlay>(pictures));
      composed = h.pixels();
      // Drawn again from the same notes: no second frame adds to the first.
      EXPECT_EQ(h.pixels(), composed);
      EXPECT_EQ(pictures->stretched->holdsTexture(), !opaque) << "one stage-size picture for an opaque one";
      EXPECT_FALSE(pictures->stretched->holdsPixels());
      EXPECT_TRUE(testing_support::imagesClose(reference, composed, 2))
          << (content ? "with content" : "alone") << (opaque ? ", opaque" : "");

      // The same through SDL's blending, as for a renderer whose pixels are out of
      // reach (here an off-screen target).
      SDL_Renderer* renderer = Lib::renderContext()->renderer();
      SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, W, H);
      ASSERT_NE(target, nullptr);
      SDL_SetRenderTarget(renderer, target);
      const auto offscreen = h.pixels();
      SDL_SetRenderTarget(renderer, nullptr);
      SDL_DestroyTexture(target);
      EXPECT_TRUE(testing_support::imagesClose(reference, offscreen, 2))
          << "off-screen, " << (content ? "with content" : "alone") << (opaque ? ", opaque" : "");
    }
  }
}

// On a screen that holds the stage twice in both directions, the overlay and what
// lies below it are drawn twice as large: the frame is the stage's frame with each
// pixel made 2 × 2, whether the overlay is laid into the software renderer's pixels
// (an opaque picture) or blended by SDL (one with transparency in it).
TEST(Overlay, OnAScaledStageIsTheStageFrameMadeLarger) {
  constexpr int SW = 1600, SH = 1000;
  for (bool opaque : {false, true}) {
    SCOPED_TRACE(opaque ? "opaque" : "with transparency");
    std::vector<uint32_t> frames[2];
    for (int scale : {1, 2}) {
      Harness h(SW * scale, SH * scale);
      ASSERT_EQ(Lib::stage().stageWidth, SW);
      addContent(*Lib::current());
      auto sheet = std::make_shared<SparrowTilesheet>(paperSheet(opaque), kAtlas);
      auto pictures = Overlay::compose(sheet->image(), sheet->tileRect(sheet->tileId("paper")), SW, SH, 0.45,
                                       Lib::background());
      Lib::current()->addChild(std::make_shared<Overlay>(pictures));
      int w = 0, hh = 0;
      frames[scale - 1] = h.pixels(&w, &hh);
      EXPECT_EQ(w, SW * scale);
      EXPECT_EQ(hh, SH * scale);
      EXPECT_EQ(pictures->stretched->holdsTexture(), !opaque) << "laid into the renderer's pixels when opaque";
    }
    // The half-pixel picture lands on the nearest whole real pixel: its edge may
    // move by one.
    EXPECT_TRUE(testing_support::imagesClose(testing_support::enlarged(frames[0], SW, SH, 2), frames[1], 2, 0.001));
  }
}

// A picture from a pack gives its pixels back once its texture is made and reads
// them again on demand; one colour is held as a colour and drawn as a rectangle.
TEST(BitmapMemory, PicturesAreHeldOnce) {
  std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 0};
  std::string png;
  stbi_write_png_to_func([](void* c, void* d, int n) { static_cast<std::string*>(c)->append(static_cast<char*>(d), size_t(n)); },
                         &png, 2, 2, 4, rgba.data(), 8);
  int rereads = 0;
  auto image = BitmapData::fromBytes(png, [&] { ++rereads; return png; });
  Harness h(8, 8);
  auto shown = std::make_shared<Bitmap>(image);
  Lib::current()->addChild(shown);
  EXPECT_EQ(h.pixel(0, 0), 0xFFFF0000u);
  EXPECT_FALSE(image->holdsPixels());
  EXPECT_EQ(image->getPixel32(1, 0), 0x8000FF00u);
  EXPECT_EQ(rereads, 1);
  // Changed pixels cannot be read again from the pack: they stay.
  image->setPixel32(1, 1, 0xFFFFFFFF);
  EXPECT_EQ(h.pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_TRUE(image->holdsPixels());
  EXPECT_EQ(image->getPixel32(0, 1), 0xFF0000FFu);

  auto cover = std::make_shared<BitmapData>(1920, 1080, false, 0);
  EXPECT_EQ(cover->solidColor(), 0xFF000000u);
  EXPECT_FALSE(cover->holdsPixels());
  cover->fillRect(cover->rect(), 0x00336699);
  EXPECT_EQ(cover->solidColor(), 0xFF336699u) << "an opaque bitmap keeps full alpha";
  EXPECT_EQ(cover->getPixel32(1919, 1079), 0xFF336699u);
  EXPECT_FALSE(cover->holdsPixels());
  cover->fillRect({0, 0, 1, 1}, 0xFF000000);
  EXPECT_FALSE(cover->solidColor());
  EXPECT_EQ(cover->getPixel32(0, 0), 0xFF000000u);
  EXPECT_EQ(cover->getPixel32(1, 0), 0xFF336699u);

  // One colour, drawn translucent, as a filled rectangle.
  auto veil = std::make_shared<Bitmap>(std::make_shared<BitmapData>(8, 8, false, 0xFFFFFFFF));
  veil->alpha = 0.5;
  Lib::current()->addChild(veil);
  const uint32_t p = h.pixel(4, 4);
  EXPECT_NEAR(int(p & 0xFF), 128, 1);
  EXPECT_FALSE(veil->bitmapData->holdsPixels());
}

// A cover whose alpha rounds to nothing in 8 bits is not drawn at all.
TEST(Drawing, AlphaThatRoundsToZeroDrawsNothing) {
  Harness h(16, 16);
  auto white = std::make_shared<Bitmap>(std::make_shared<BitmapData>(16, 16, false, 0xFFFFFFFF));
  Lib::current()->addChild(white);
  for (double alpha : {1.1e-16, 0.0019}) {
    white->alpha = alpha;
    EXPECT_EQ(h.pixel(3, 3), 0xFF000000u) << alpha;
  }
  white->alpha = 0.002;  // rounds to 1 in 255
  EXPECT_EQ(h.pixel(3, 3), 0xFF010101u);
}

}  // namespace
