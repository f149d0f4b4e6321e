// The window as a desktop player expects it: it stays up when another window takes
// the focus (unless the player's environment says otherwise), and on a high-density
// screen it draws in real pixels, with the stage measured in them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "Harness.h"
#include "platform/Lib.h"
#include "platform/StageFit.h"

using testing_support::Harness;

namespace {

TEST(Window, StaysUpOnFocusLossUnlessThePlayerAsksOtherwise) {
  const char* hint = "SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS";
  struct Case {
    const char* environment;  // nullptr: unset
    const char* expected;
  };
  for (const Case& c : {Case{nullptr, "0"}, Case{"1", "1"}}) {
    if (c.environment) setenv(hint, c.environment, 1); else unsetenv(hint);
    Harness h(320, 200);
    EXPECT_EQ(Harness::hint(hint), c.expected) << (c.environment ? c.environment : "unset");
  }
  unsetenv(hint);
}

TEST(Window, AllowsHighDensityAndTheStageTakesTheOutputSizeInPixels) {
  Harness h(1920, 1080);
  EXPECT_TRUE(h.allowsHighDpi());
  int width = 0, height = 0;
  h.outputSize(width, height);
  EXPECT_EQ(width, 1920);
  EXPECT_EQ(platform::Lib::stage().stageWidth, width);
  EXPECT_EQ(platform::Lib::stage().stageHeight, height);
}

// A screen that holds the high-resolution layout k times in both directions draws a
// stage of its size divided by k, k times larger; mouse positions, which come in
// window points, land on the stage pixel under them.
TEST(StageFit, ScaleIsTheLargestThatStillHoldsTheLargeLayout) {
  struct Case {
    int outputWidth, outputHeight, windowWidth, windowHeight;
    int width, height, scale;
    double pointX, pointY;
  };
  const Case cases[] = {
      {1280, 720, 1280, 720, 1280, 720, 1, 1, 1},
      {1920, 1080, 1920, 1080, 1920, 1080, 1, 1, 1},
      {2560, 1440, 2560, 1440, 2560, 1440, 1, 1, 1},    // not 1600 x 1000 twice
      {3199, 2000, 3199, 2000, 3199, 2000, 1, 1, 1},
      {3200, 1999, 3200, 1999, 3200, 1999, 1, 1, 1},
      {3200, 2000, 3200, 2000, 1600, 1000, 2, 0.5, 0.5},
      {3840, 2160, 3840, 2160, 1920, 1080, 2, 0.5, 0.5},
      {3841, 2163, 3841, 2163, 1920, 1081, 2, 0.5, 0.5},  // the odd pixels are left over
      {5120, 2880, 5120, 2880, 2560, 1440, 2, 0.5, 0.5},  // three times across, only twice down
      {7680, 4320, 7680, 4320, 1920, 1080, 4, 0.25, 0.25},
      // Desktops scaled two times: the renderer has twice the window's pixels.
      {3840, 2160, 1920, 1080, 1920, 1080, 2, 1, 1},
      {2560, 1600, 1280, 800, 2560, 1600, 1, 2, 2},
      {0, 0, 0, 0, 0, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const auto fit = platform::StageFit::of(c.outputWidth, c.outputHeight, c.windowWidth, c.windowHeight);
    SCOPED_TRACE(std::to_string(c.outputWidth) + "x" + std::to_string(c.outputHeight) + " in " +
                 std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
    EXPECT_EQ(fit.width, c.width);
    EXPECT_EQ(fit.height, c.height);
    EXPECT_EQ(fit.scale, c.scale);
    EXPECT_DOUBLE_EQ(fit.pointX, c.pointX);
    EXPECT_DOUBLE_EQ(fit.pointY, c.pointY);
  }
}

TEST(Window, ALargeScreenHasAScaledStageAndMouseInStagePixels) {
  struct Case {
    int width, height, stageWidth, stageHeight;
  };
  for (const Case& c : {Case{3840, 2160, 1920, 1080}, Case{2560, 1440, 2560, 1440}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Harness h(c.width, c.height);
    int width = 0, height = 0;
    h.outputSize(width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(platform::Lib::stage().stageWidth, c.stageWidth);
    EXPECT_EQ(platform::Lib::stage().stageHeight, c.stageHeight);
    std::vector<platform::MouseEvent> seen;
    platform::Lib::stage().onMouseMove.add([&](const platform::MouseEvent& e) { seen.push_back(e); });
    platform::Lib::stage().onMouseDown.add([&](const platform::MouseEvent& e) { seen.push_back(e); });
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 1001;
    move.motion.y = 601;
    SDL_PushEvent(&move);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 3839;
    press.button.y = 2159;
    SDL_PushEvent(&press);
    h.step();
    ASSERT_EQ(seen.size(), 2u);
    const double k = double(c.width) / c.stageWidth;
    EXPECT_DOUBLE_EQ(seen[0].stageX, 1001 / k);
    EXPECT_DOUBLE_EQ(seen[0].stageY, 601 / k);
    EXPECT_DOUBLE_EQ(seen[1].stageX, 3839 / k);
    EXPECT_DOUBLE_EQ(seen[1].stageY, 2159 / k);
  }
}

}  // namespace
