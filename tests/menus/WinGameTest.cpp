// The ending: the lines of "end" one after another, the activate key cutting a line
// short, keys that must not leave it, the final fade and the floating mask.
#include <gtest/gtest.h>

#include "AppStateStartGame.h"
#include "AppStateWinGame.h"
#include "Joystick.h"
#include "Language.h"
#include "Sound.h"
#include "TextBox.h"
#include "MenusTestSupport.h"

using namespace menus_test;
namespace Keys = platform::KeyCode;
using S = WinGameStates;

namespace {

class WinGame : public MenuFixture {
protected:
  // Opens the ending with the lines `lines` in place of the shipped ones and a
  // theme playing, as after the last labyrinth.
  AppStateWinGame* openWith(const std::vector<std::string>& lines) {
    // Each test goes through here: the title screen must be reached first, and a null return stops
    // the test at its ASSERT_TRUE instead of using a missing state.
    game.start();
    Save::settings().set("lang", "en");
    Save::saveSettings();
    if (!game.runUntilAt<AppStateTitle>(60)) return nullptr;
    auto& table = Language::langs["en"];
    std::string ids;
    // The lines become a comma-joined id list plus one entry per id. For example, {"First",
    // "Second/line"} sets end to "1,2", end-1 to "First" and end-2 to "Second/line".
    for (size_t i = 0; i < lines.size(); ++i) {
      ids += (i ? "," : "") + std::to_string(i + 1);
      table["end-" + std::to_string(i + 1)] = lines[i];
    }
    // With no lines the end key is removed rather than left empty. This is the case the no-lines
    // test covers.
    if (lines.empty()) table.erase("end");
    else table["end"] = ids;
    // A theme must be playing so the first test can time the moment the music stops.
    Sound::playTheme("space_kanun");
    game.app().setState<AppStateWinGame>();
    // One step lets the new state take its place before it is fetched from the screen.
    game.h().step();
    return screen<AppStateWinGame>();
  }
  static std::string line(const AppStateWinGame& w) { return w.textBox->txt->text(); }
  bool showing(const AppStateWinGame& w, const std::string& text) const {
    // All three conditions must hold, so a line that is still fading in or out does not count as
    // shown.
    return w.state.is<S::WaitText>() && line(w) == text && w.textBox->txt->alpha == 1;
  }
  // The ending hands over to the start-game menu directly, without the interlude.
  double secondsUntilTheMenu(double seconds) {
    // The interlude also ends the wait, so a wrong hand-over is caught at once instead of running
    // out the time. The caller then checks which screen came.
    return secondsUntil([this] { return game.at<AppStateStartGame>() || game.at<AppStateInter>(); }, seconds);
  }
};

TEST_F(WinGame, EachLineStaysEightSecondsThenTheMusicAndPictureFadeToTheMenu) {
  auto* ending = openWith({"First", "Second/line"});
  ASSERT_TRUE(ending);
  // The first line is fully shown about one second after opening. It then stays eight seconds
  // until its alpha reaches 0.
  EXPECT_NEAR(secondsUntil([&] { return showing(*ending, "First"); }, 3), 1.0, 0.07);
  EXPECT_NEAR(secondsUntil([&] { return ending->textBox->txt->alpha == 0; }, 10), 8.0, 0.07);
  // The slash in the line is shown as a line break. The next line is full half a second after the
  // previous one vanished.
  EXPECT_NEAR(secondsUntil([&] { return showing(*ending, "Second\nline"); }, 3), 0.5, 0.07);
  EXPECT_NEAR(secondsUntil([&] { return ending->state.is<S::DoNothing>(); }, 10), 8.0, 0.07);
  // The music is gone half a second after the last line, and the menu comes one second later.
  EXPECT_NEAR(secondsUntil([&] { return !Sound::isPlayinTheme(); }, 3), 0.5, 0.1);
  EXPECT_NEAR(secondsUntilTheMenu(3), 1.0, 0.1);
  EXPECT_TRUE(game.at<AppStateStartGame>());
}

TEST_F(WinGame, TheActivateKeyEndsAShownLineWhileEscapeTheGamepadAndTheStickDoNothing) {
  auto* ending = openWith({"First", "Second"});
  ASSERT_TRUE(ending);
  game.h().runFor(0.5);
  game.h().keyPress(Keys::SPACE);  // during the fade-in: nothing
  // A positive wait shows the line was not yet full when space was pressed.
  ASSERT_GT(secondsUntil([&] { return showing(*ending, "First"); }, 3), 0);

  // None of escape, the gamepad buttons or two seconds of stick push may move the ending on.
  game.h().keyPress(Keys::ESCAPE);
  game.h().button(Joystick::XBOX_B);
  game.h().button(Joystick::XBOX_A);
  game.h().stick(1, 0);
  game.h().runFor(2);
  game.h().stick(0, 0);
  EXPECT_TRUE(showing(*ending, "First"));

  // Enter on a fully shown line clears it within one step.
  game.h().keyPress(Keys::ENTER);
  game.h().step();
  EXPECT_EQ(ending->textBox->txt->alpha, 0);
  game.h().keyPress(Keys::ENTER);  // during the gap: nothing
  EXPECT_NEAR(secondsUntil([&] { return showing(*ending, "Second"); }, 2), 0.5, 0.07);
  // The second line keeps its whole time, even though the first was cut short.
  game.h().runFor(7.5);
  EXPECT_TRUE(showing(*ending, "Second"));  // its full 8 s
  EXPECT_TRUE(game.at<AppStateWinGame>());
}

TEST_F(WinGame, WithNoLinesTheFadeInLeadsStraightToTheEnd) {
  auto* ending = openWith({});
  ASSERT_TRUE(ending);
  // With no lines the menu comes about two seconds after opening.
  EXPECT_NEAR(secondsUntilTheMenu(4), 2.0, 0.1);
  EXPECT_TRUE(game.at<AppStateStartGame>());
}

TEST_F(WinGame, TheMaskFloatsFromFiftyFramesASecondAndIsCentred) {
  auto* ending = openWith({"First"});
  ASSERT_TRUE(ending);
  // Centring is horizontal here; MASKY is the vertical centre worked out with the false flag.
  EXPECT_EQ(ending->mask->x, ending->app->centerAsset(ending->mask->bitmapData->width()));
  EXPECT_EQ(AppStateWinGame::MASKY, ending->app->centerAsset(ending->mask->bitmapData->height(), false));
  // The mask is put back at MASKY so that any move made by update can be seen.
  ending->mask->y = AppStateWinGame::MASKY;
  const double phase = ending->sinidx;
  // At 49 frames a second, update leaves the phase and height untouched. At 50 the phase advances
  // by 0.03, so from phase 0 scaleX becomes 1 + 0.009·cos(0.03), about 1.008996.
  App::FPS = 49;
  ending->update();
  EXPECT_EQ(ending->sinidx, phase);
  EXPECT_EQ(ending->mask->y, AppStateWinGame::MASKY);
  App::FPS = 50;
  ending->update();
  EXPECT_NEAR(ending->sinidx, phase + 0.03, 1e-12);
  EXPECT_NEAR(ending->mask->scaleX, 1 + 0.009 * std::cos(phase + 0.03), 1e-12);
}

TEST_F(WinGame, HighResolutionShowsTheLargerMask) {
  auto* ending = openWith({"First"});
  ASSERT_TRUE(ending);
  // The width at standard resolution is kept, and the state is reopened with HD set, because the
  // mask size is chosen when the state is built.
  const double sd = ending->mask->width();
  App::HD = true;
  game.app().setState<AppStateWinGame>();
  game.h().step();
  ending = screen<AppStateWinGame>();
  ASSERT_TRUE(ending);
  EXPECT_GT(ending->mask->width(), sd);
  App::HD = false;
}

}  // namespace
