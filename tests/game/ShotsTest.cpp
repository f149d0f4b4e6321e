// Pictures of the game screen for a person to look at, in every language: at every
// common desktop screen, a colour pair waiting for its twin and the gather phase, each
// on the start cell of a shipped level with a path sketch on every side and a line at
// the top, then the notice that progress cannot be saved over it, the longest text on
// black, and the escape menu; at 1280 x 720, the colour hints where the mask stands,
// and the special labyrinths' goal with the pause line where no clock runs. Taken
// only when ORVANEL_SHOTS names the folder to write them to:
//   ORVANEL_SHOTS=/tmp/shots build/asan/tests/game_tests --gtest_filter='*Shots*'

#include "GameTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "Com.h"
#include "DesktopSizes.h"
#include "Language.h"
#include "Menu.h"
#include "SaveNotice.h"
#include "SharedObject.h"
#include "platform/Events.h"

namespace game_test {
namespace {

using platform::KeyCode::DOWN;
using platform::KeyCode::LEFT;
using platform::KeyCode::RIGHT;
using platform::KeyCode::SPACE;
using platform::KeyCode::UP;
using testing_support::DesktopSize;

class ShotsFixture : public GameFixture {
protected:
  ShotsFixture(int width, int height) : GameFixture(width, height), size_{width, height} {}

  void SetUp() override {
    const char* dir = std::getenv("ORVANEL_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "pictures are taken when ORVANEL_SHOTS names a folder";
    dir_ = dir;
    std::filesystem::create_directories(dir_);
    GameFixture::SetUp();
  }

  // Frames until play takes input, the texts on the way read and passed.
  bool untilPlay(double seconds) {
    return game.h().runUntil(
        [this] {
          auto* s = screen();
          if (s && s->state.is<S::WaitText>()) game.h().keyPress(SPACE);
          return s && s->state.is<S::ChooseMove>();
        },
        seconds);
  }
  // A key as a player presses it, then frames until play takes input again.
  bool press(int key) {
    game.h().keyPress(key);
    game.h().step(2);
    return untilPlay(15);
  }

  void save(const std::string& what, const std::string& lang) {
    const std::string name =
        "game_" + what + "_" + testing_support::desktopSizeName(size_) + "_" + lang + ".png";
    EXPECT_TRUE(game.h().savePNG(dir_ + "/" + name)) << name;
  }

  // A beginner who knows every mask and still gets the hints, on the second level
  // of the second chapter, in `lang`; true once play begins.
  bool beginnerOnTheCornersLevel(const char* lang) {
    Language::set(lang);
    AppStateGame::playRainbow = false;
    Chapter::use("chapters");
    seasonedPlayer();
    Save::slot().set("levelCount", 2);
    Save::slot().set("curChapter", 2);
    Save::slot().set("curLevel", 2);
    for (const char* hint : {"seenStart", "seenNeutral", "seenColor", "seenMean"}) Save::tutorial().set(hint, 0);
    Save::saveSettings();
    App::instance->setState<AppStateGame>();
    App::instance->enterNextState();
    return untilPlay(30);
  }

  std::string dir_;
  DesktopSize size_;
};

class Shots : public ShotsFixture, public ::testing::WithParamInterface<DesktopSize> {
protected:
  Shots() : ShotsFixture(GetParam().width, GetParam().height) {}
};

class HintShots : public ShotsFixture {
protected:
  HintShots() : ShotsFixture(1280, 720) {}
};

// The second level of the second chapter: a quiet mask on each side of the start,
// a colour at each corner.
//   red  NN  blue
//   NN   SS  NN
//   blue NN  red
TEST_P(Shots, APairWaitingForItsTwinAndTheGatherPhase) {
  toTitle({{"difficultyLevel", Com::MEDIUM}, {"visualMode", Com::EASY}});
  for (const char* lang : {"en", "fr", "de"}) {
    SCOPED_TRACE(lang);
    ASSERT_TRUE(beginnerOnTheCornersLevel(lang));

    // Red at the top left is lit; back on the start by the quiet mask above it,
    // whose hint is still at the top.
    for (int key : {UP, LEFT, SPACE, RIGHT, DOWN}) ASSERT_TRUE(press(key));
    save("pair", lang);

    // Both pairs confirmed, the gather phase announced and begun; back on the
    // start, which tells what it is for, by the quiet mask on its right.
    for (int key : {DOWN, RIGHT, SPACE, LEFT, LEFT, SPACE, UP, UP, RIGHT, RIGHT, SPACE, DOWN, LEFT})
      ASSERT_TRUE(press(key));
    ASSERT_TRUE(screen()->gathering);
    save("gather", lang);

    // The longest notices, fully faded in, over the same.
    const std::pair<const char*, std::string> notices[] = {
        {"notice", SaveNotice::text(Save::WriteTrouble::InTheWay)},
        {"notice_set_aside", SaveNotice::setAsideText(SharedObject::getFilePath(Save::name) + ".unreadable")}};
    for (const auto& [what, message] : notices) {
      auto notice = std::make_shared<SaveNotice>(message, App::instance->stageWidth, App::instance->stageHeight,
                                                 now() - 1);
      notice->step(now());
      App::instance->addChild(notice);
      save(what, lang);
      App::instance->removeChild(notice);
    }


    game.h().keyPress(platform::KeyCode::ESCAPE);
    game.h().step();
    ASSERT_TRUE(until<S::WaitExitMenu>(2));
    save("menu", lang);

    // Behind the curtain the menu came down with, the gather phase's announcement,
    // the longest text on black.
    screen()->escapeMenu->visible = false;
    screen()->state = S::ShowText{Language::get("gather").value(), S::WaitExitMenu{}};
    game.h().step();
    save("text", lang);
  }
}

// The corners level again: a colour with nothing lit, another colour while red is
// lit, then red's twin; each hint is taken as it stands at the top.
TEST_F(HintShots, ColourHintsWhereTheMaskStandsAndTheLabyrinthsGoal) {
  toTitle({{"difficultyLevel", Com::MEDIUM}, {"visualMode", Com::EASY}});
  for (const char* lang : {"en", "fr", "de"}) {
    SCOPED_TRACE(lang);
    ASSERT_TRUE(beginnerOnTheCornersLevel(lang));
    const auto shoot = [&](const std::vector<int>& keys, const std::string& what) {
      for (int key : keys) ASSERT_TRUE(press(key));
      game.h().runFor(0.5);
      save(what, lang);
    };
    shoot({UP, LEFT}, "hint_nothing_lit");
    shoot({SPACE, DOWN, DOWN}, "hint_another_colour");
    shoot({RIGHT, RIGHT}, "hint_twin");

    // The rainbow labyrinth's pause cell, three steps right of the start; the
    // shadow labyrinth's goal from its start.
    seasonedPlayer();
    enterLabyrinth("rainbow");
    ASSERT_TRUE(untilPlay(30));
    shoot({RIGHT, RIGHT, RIGHT}, "rainbow_pause");
    enterLabyrinth("shadow");
    ASSERT_TRUE(untilPlay(30));
    shoot({}, "shadow_goal");
  }
  Language::set("en");
}

INSTANTIATE_TEST_SUITE_P(Screens, Shots, ::testing::ValuesIn(testing_support::kDesktopSizes),
                         [](const auto& info) { return testing_support::desktopSizeName(info.param); });

}  // namespace
}  // namespace game_test
