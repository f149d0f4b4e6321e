// Golden images of the finished title with its main menu, the options menu and a
// credits page, at the two stage sizes the game is most often played at.
#include <gtest/gtest.h>

#include "AppStateCredits.h"
#include "TitleTestSupport.h"

using namespace title_test;

namespace {

struct Size {
  int width, height;
};

class TitleGolden : public ::testing::TestWithParam<Size> {};

TEST_P(TitleGolden, TitleOptionsAndCreditsPages) {
  const auto [width, height] = GetParam();
  const std::string suffix = "_" + std::to_string(width) + "x" + std::to_string(height);
  platform::Mixer::install(std::make_shared<RecordingMixer>());
  GameHarness game(width, height);
  game.start();
  Save::settings().set("lang", "en");
  Save::settings().set("hasSeenIntro", true);
  ASSERT_TRUE(game.runUntilAt<AppStateTitle>(60));
  auto inMenu = [] {
    auto* t = screen<AppStateTitle>();
    return t && t->state.is<TitleStates::Play>();
  };
  game.h().keyPress(platform::KeyCode::ENTER);
  ASSERT_TRUE(game.h().runUntil(inMenu, 30));
  // The mask floats: stop it at a known phase so every run draws the same frame.
  auto* title = screen<AppStateTitle>();
  auto still = [&] {
    title->sinidx = 0;
    title->mask->y = AppStateTitle::MASKY;
    title->mask->scaleX = title->mask->scaleY = 1;
  };
  still();
  EXPECT_TRUE(matchesGolden(game.h(), "title_menu" + suffix));

  game.h().keyPress(platform::KeyCode::DOWN);
  game.h().keyPress(platform::KeyCode::ENTER);
  game.h().step(2);
  ASSERT_TRUE(game.h().runUntil(inMenu, 5));
  still();
  EXPECT_TRUE(matchesGolden(game.h(), "title_options" + suffix));

  // Back to the main menu, then the credits' first page, fully shown.
  for (int i = 0; i < 4; ++i) game.h().keyPress(platform::KeyCode::DOWN);
  game.h().keyPress(platform::KeyCode::ENTER);
  game.h().step(2);
  ASSERT_TRUE(game.h().runUntil(inMenu, 5));
  game.h().keyPress(platform::KeyCode::DOWN);
  game.h().keyPress(platform::KeyCode::DOWN);
  game.h().keyPress(platform::KeyCode::ENTER);
  ASSERT_TRUE(game.runUntilAt<AppStateCredits>(5));
  auto* credits = screen<AppStateCredits>();
  ASSERT_TRUE(game.h().runUntil([&] { return credits->state == AppStateCredits::States::Fade; }, 5));
  credits->sinidx = 0;
  credits->curMask->y = AppStateCredits::MASKY;
  credits->curMask->scaleX = credits->curMask->scaleY = 1;
  credits->uilayer->render();
  EXPECT_TRUE(matchesGolden(game.h(), "credits_page" + suffix));

  game.stop();
  platform::Mixer::install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TitleGolden, ::testing::Values(Size{1920, 1080}, Size{1280, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
