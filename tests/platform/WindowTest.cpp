// The window as a desktop player expects it: it stays up when another window takes
// the focus (unless the player's environment says otherwise), and on a high-density
// screen it draws in real pixels, with the stage measured in them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Harness.h"
#include "platform/Lib.h"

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

}  // namespace
