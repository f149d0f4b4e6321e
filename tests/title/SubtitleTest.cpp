// The orange subtitle under the title's gold underline: below the line and no wider
// than it, whatever the language makes of the text.
#include <gtest/gtest.h>

#include "Language.h"
#include "Menu.h"
#include "StageSizes.h"
#include "TextBox.h"
#include "TitleTestSupport.h"

using namespace title_test;

namespace {

// The underline: the lowest row the title picture draws, on the stage.
platform::Rectangle underline(const AppStateTitle& title) {
  const auto& data = *title.title->bitmapData;
  const auto& pixels = data.pixels();
  for (int y = data.height() - 1; y >= 0; --y) {
    int left = data.width(), right = -1;
    for (int x = 0; x < data.width(); ++x) {
      if ((pixels[size_t(y) * data.width() + x] >> 24) == 0) continue;
      left = std::min(left, x);
      right = x;
    }
    if (right >= 0) return {title.title->x + left, title.title->y + y, double(right + 1 - left), 1};
  }
  return {};
}

class Subtitle : public ::testing::TestWithParam<testing_support::StageSize> {};

TEST_P(Subtitle, StandsUnderItsUnderlineAndNoWiderInFrench) {
  const auto [width, height] = GetParam();
  platform::Mixer::install(std::make_shared<RecordingMixer>());
  GameHarness game(width, height);
  game.start();
  Save::settings().set("lang", "en");
  Save::settings().set("hasSeenIntro", true);
  Save::saveSettings();
  ASSERT_TRUE(game.runUntilAt<AppStateTitle>(60));
  game.h().keyPress(platform::KeyCode::ENTER);
  ASSERT_TRUE(untilTitleMenu(game, 30));
  // The title built anew in French, as on coming back to it.
  Language::set("fr");
  game.app().setState<AppStateTitle>();
  game.h().step();
  ASSERT_TRUE(untilTitleMenu(game, 10));
  auto* title = screen<AppStateTitle>();
  const platform::Rectangle line = underline(*title);
  ASSERT_GT(line.width, 100);

  const std::string shipped = Language::get("subtitle").value_or("");
  // As built, then longer and shorter texts as a change of language brings them.
  for (const std::string& text : {shipped, shipped + " et de chaque porte", std::string("Court")}) {
    SCOPED_TRACE(text);
    if (text != shipped) {
      Language::langs["fr"]["subtitle"] = text;
      title->updateLanguage();
    }
    const platform::Rectangle seen = testing_support::drawnBounds(game.h(), *title->subtitle);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_GE(seen.y, line.bottom() + 3);  // a clear gap under the line
    EXPECT_GE(seen.x, line.x - 1);
    EXPECT_LE(seen.right(), line.right() + 1);
    EXPECT_NEAR(seen.x + seen.width / 2, line.x + line.width / 2, 2.0);
    // Clear of the menu below it.
    const platform::Rectangle menu = testing_support::drawnBounds(game.h(), *title->buttons);
    EXPECT_LE(seen.bottom(), menu.y);
  }
  Language::langs["fr"]["subtitle"] = shipped;
  game.stop();
  platform::Mixer::install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Stages, Subtitle, testing_support::commonStages(), testing_support::stageSizeName);

}  // namespace
