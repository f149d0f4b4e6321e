/*
 * Checks, on a 160 by 120 harness with the software renderer, that a particle effect read from a
 * property list draws additively, changes from frame to frame and leaves nothing on screen once
 * destroyed. softDot builds the only texture the lookup hands out, and litPixels measures how much
 * of a frame is drawn. The test installs a fixed random sequence and a texture lookup before it
 * builds the emitter, and it clears the lookup at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ASParticleSystem.h"
#include "Harness.h"
#include "NSDictionary.h"
#include "ParticleTestSupport.h"
#include "platform/Lib.h"

namespace {

using platform::BitmapData;
using platform::Lib;

// A white dot whose alpha falls off from the middle to a clear border, so that
// how the renderer samples the image's edge cannot change the picture.
platform::BitmapDataPtr softDot(int size) {
  // The image starts as fully transparent white and only interior pixels are written, so the
  // one-pixel border keeps alpha 0.
  auto dot = std::make_shared<BitmapData>(size, size, true, 0x00FFFFFF);
  // c is the centre in pixel coordinates; for size 16 it is 7.5.
  const double c = (size - 1) / 2.0;
  for (int y = 1; y < size - 1; ++y)
    for (int x = 1; x < size - 1; ++x) {
      // The distance is scaled by size/2 - 1, which is 7 for size 16. Pixel (7,7) gives
      // hypot(0.5,0.5)/7 ≈ 0.101 and alpha lround(229.2) = 229. Pixel (1,1) gives ≈ 1.31, which is
      // clamped to alpha 0.
      const double d = std::hypot(x - c, y - c) / (size / 2.0 - 1);
      const int a = int(std::lround(255 * std::max(0.0, 1 - d)));
      dot->setPixel32(x, y, uint32_t(a) << 24 | 0xFFFFFF);
    }
  return dot;
}

int litPixels(const std::vector<uint32_t>& pixels) {
  int lit = 0;
  // The alpha byte is masked off, so any pixel whose colour channels are not all zero counts as
  // lit, whatever its alpha.
  for (uint32_t p : pixels) lit += (p & 0xFFFFFF) != 0;
  return lit;
}

// A small additive effect read from a description, on the real platform with the
// software renderer: it draws, animates, and stops drawing once destroyed.
TEST(EmitterRender, AdditiveEffectAnimatesOnScreen) {
  testing_support::Harness h(160, 120);
  // The FixedRandom lives to the end of the test, and its destructor restores the random source.
  particle_test::FixedRandom random({0.3, -0.7, 0.9, -0.1, 0.5, -0.45, 0.15, 0.8, -0.95});
  auto dot = softDot(16);
  ParticleAssets::setTextureLookup([&](const std::string& id) { return id == "assets/particles/dot.png" ? dot : nullptr; });

  const std::string xml = R"(<plist version="1.0"><dict>
    <key>maxParticles</key><real>40</real>
    <key>duration</key><real>-1</real>
    <key>particleLifespan</key><real>1</real><key>particleLifespanVariance</key><real>0.5</real>
    <key>angle</key><real>90</real><key>angleVariance</key><real>60</real>
    <key>speed</key><real>60</real><key>speedVariance</key><real>20</real>
    <key>gravityy</key><real>-40</real>
    <key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.4</real>
    <key>startColorBlue</key><real>0.1</real><key>startColorAlpha</key><real>0.8</real>
    <key>startColorVarianceGreen</key><real>0.2</real>
    <key>finishColorRed</key><real>0.2</real><key>finishColorGreen</key><real>0.2</real>
    <key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>0</real>
    <key>startParticleSize</key><real>12</real><key>startParticleSizeVariance</key><real>4</real>
    <key>finishParticleSize</key><real>4</real>
    <key>rotationStart</key><real>0</real><key>rotationEnd</key><real>180</real>
    <key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>
    <key>textureFileName</key><string>dot.png</string>
  </dict></plist>)";
  auto emitter = ASParticleSystem::particleWithDictionnary(NSDictionary::dictionaryWithContentsFromFile(xml),
                                                           "assets/particles/");
  // The blend pair read from the description must turn on additive blending, otherwise the rest of
  // the test is meaningless.
  ASSERT_TRUE(emitter->addBlendMode);
  // Placing the holder at (80,60), the harness centre, keeps the effect in the middle of the
  // frame.
  auto holder = std::make_shared<platform::Sprite>();
  holder->x = 80;
  holder->y = 60;
  holder->addChild(emitter);
  Lib::current()->addChild(holder);

  // After 20 frames the emitter must have more than 10 live particles, cover more than 200 lit
  // pixels and match the stored golden image.
  h.step(20);
  EXPECT_GT(emitter->particleCount, 10);
  const auto frame20 = h.pixels();
  EXPECT_GT(litPixels(frame20), 200);
  EXPECT_TRUE(testing_support::matchesGolden(h, "particles_additive"));

  h.step(5);
  EXPECT_NE(h.pixels(), frame20) << "the effect moves from frame to frame";

  // The emitter is detached before it is destroyed. Three frames later it must have no particles
  // and nothing must be lit.
  holder->removeChild(emitter);
  emitter->destroy();
  h.step(3);
  EXPECT_EQ(emitter->particleCount, 0);
  EXPECT_EQ(litPixels(h.pixels()), 0);
  // The holder and the texture lookup are removed so that later tests start without them.
  Lib::current()->removeChild(holder);
  ParticleAssets::setTextureLookup(nullptr);
}

}  // namespace
