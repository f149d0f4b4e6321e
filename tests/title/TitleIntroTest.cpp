// The title screen's intro, its returning path and its ways out, run as the game
// runs: from the real start, headless, in virtual time, with keys and a gamepad.
#include <gtest/gtest.h>

#include "AppStateCredits.h"
#include "AppStateInter.h"
#include "AppStateStartGame.h"
#include "Joystick.h"
#include "Language.h"
#include "Sound.h"
#include "TextBox.h"
#include "TitleTestSupport.h"

using namespace title_test;
using platform::KeyCode::DOWN;
using platform::KeyCode::ENTER;
using platform::KeyCode::ESCAPE;
using platform::KeyCode::PAGE_UP;
using platform::KeyCode::RIGHT;
using platform::KeyCode::SPACE;

namespace {

class TitleIntro : public TitleFixture {};

TEST_F(TitleIntro, FirstVisitPlaysEveryStepInOrderAndRemembersIt) {
  auto* title = startAtTitle();
  const int texts = int(Language::getArray("game_intro")->size());
  ASSERT_GT(texts, 0);
  std::vector<std::string> shown;
  // Skip keys do nothing until an intro has been seen on this save slot.
  Script script = {{1.0, [&] { game.h().keyPress(ENTER); }},
                   {2.0, [&] { game.h().button(Joystick::XBOX_A); }},
                   {8.0, [&] { game.h().keyPress(SPACE); }}};
  for (int i = 0; i < texts; ++i)
    script.push_back({7.0 + 3.3 * i + 1.0, [&] { shown.push_back(title->textBox->txt->text()); }});
  std::vector<bool> logoVisible;
  script.push_back({2.5, [&] { logoVisible.push_back(title->logos.size() == 1 && title->hide->alpha < 0.1); }});
  script.push_back({6.0, [&] { logoVisible.push_back(title->logos.empty() && title->hide->alpha < 0.1); }});

  const Timeline tl = record(game, 40, script);

  // Two logos of 3.5 s, each intro text 3.3 s, 0.8 s to black, the mask after 0.2 s
  // over 3.8 s, then 0.3 s and 2 s for the by-line and subtitle, 0.5 s of menu. Each
  // step may end up to a few frames late.
  const double slack = 0.07;
  EXPECT_NEAR(tl.at("NextLogo", 0), 3.5, slack);
  EXPECT_NEAR(tl.at("NextHaiku", 0) - tl.at("NextLogo", 0), 3.5, slack);
  ASSERT_EQ(tl.count("WaitHaiku"), texts);
  for (int i = 0; i < texts; ++i) EXPECT_NEAR(tl.at("NextHaiku", i + 1) - tl.at("WaitHaiku", i), 3.3, slack);
  EXPECT_NEAR(tl.at("ShowMask") - tl.at("NextHaiku", texts), 0.8, slack);
  EXPECT_NEAR(tl.at("ShowTitle") - tl.at("ShowMask"), 4.0, slack);
  EXPECT_NEAR(tl.at("AddSmoke") - tl.at("ShowTitle"), 2.3, slack);
  EXPECT_NEAR(tl.at("Play") - tl.at("AddSmoke"), 0.5, slack);
  EXPECT_EQ(tl.count("Loaded"), 0);

  EXPECT_EQ(logoVisible, (std::vector<bool>{true, true}));
  EXPECT_EQ(shown, *Language::getArray("game_intro"));
  EXPECT_EQ(title->textBox, nullptr);
  EXPECT_TRUE(title->mask->visible);
  EXPECT_NEAR(title->byquillmere->alpha, 1, 1e-9);
  EXPECT_NEAR(title->subtitle->txt->alpha, 1, 1e-9);
  EXPECT_EQ(title->curMenu, title->buttons);
  EXPECT_TRUE(AppStateTitle::loaded);
  EXPECT_EQ(savedSlot()["settings"]["hasSeenIntro"], true);
  ASSERT_TRUE(Sound::currentTheme);
  EXPECT_TRUE(Sound::currentTheme->playing());
}

// The gold line under the title appears with the title, not alone through the intro.
TEST_F(TitleIntro, UnderlineAppearsWithTheTitle) {
  auto* title = startAtTitle();
  const int x = int(title->ruler->x) + 100, y = int(title->ruler->y) + 150;
  // The line is far brighter than the paper a few rows above it.
  auto red = [&](int row) { return int((game.h().pixel(x, row) >> 16) & 0xFF); };
  auto lineShows = [&] { return red(y) - red(y - 8) > 30; };
  for (double t : {2.0, 6.0, 3.0}) {  // the logos, then an intro text
    record(game, t);
    EXPECT_FALSE(lineShows()) << "at " << stateName(title->state);
  }
  ASSERT_TRUE(untilPlay());
  EXPECT_TRUE(lineShows());
}

// When the mask step starts, with a save slot that has or has not seen the intro.
struct SkipCase {
  const char* name;
  bool seenIntro;
  std::vector<std::pair<double, int>> keys;  // seconds, key code (-1: gamepad A)
  double showMask;                           // -1: the full intro
};

class TitleSkip : public TitleFixture, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(TitleSkip, SkipTakesEffectAtTheEndOfTheShowingStep) {
  const SkipCase& c = GetParam();
  auto* title = startAtTitle({{"hasSeenIntro", c.seenIntro}});
  const double fullIntro = 7.0 + 3.3 * double(title->haikus->size()) + 0.8;
  Script script;
  for (auto [at, key] : c.keys)
    script.push_back({at, [this, key] {
                        if (key < 0) game.h().button(Joystick::XBOX_A);
                        else game.h().keyPress(key);
                      }});
  const Timeline tl = record(game, 25, script);
  // Every step of the intro may end a few frames late.
  EXPECT_NEAR(tl.at("ShowMask"), c.showMask < 0 ? fullIntro : c.showMask, 0.3);
  if (c.showMask > 0 && c.showMask < 7) {
    // Neither the second logo nor any intro text came.
    EXPECT_EQ(title->logos.size(), 1u);
    EXPECT_FALSE(title->logos.front()->visible);
    EXPECT_EQ(tl.count("WaitHaiku"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleSkip,
    ::testing::Values(SkipCase{"EnterOnTheFirstLogoSkipsToTheMask", true, {{1.0, ENTER}}, 3.5 + 0.3},
                      SkipCase{"GamepadAOnTheFirstLogo", true, {{1.0, -1}}, 3.5 + 0.3},
                      SkipCase{"AnArrowAfterEnterCancelsTheRequest", true, {{1.0, ENTER}, {2.0, RIGHT}}, -1},
                      SkipCase{"EnterDuringATextEndsTheTextsAfterIt", true, {{8.0, ENTER}}, 10.3 + 0.8},
                      SkipCase{"NothingSkipsTheVeryFirstIntro", false, {{1.0, ENTER}, {8.0, -1}}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape or gamepad B at any moment: the music fades, the screen goes black over 2 s
// and the program ends; nothing reacts meanwhile.
struct QuitCase {
  const char* name;
  double at;
  bool gamepad;
};

class TitleQuit : public TitleFixture, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(TitleQuit, FadesOutOverTwoSecondsAndEndsTheProgram) {
  const QuitCase& c = GetParam();
  auto* title = startAtTitle({{"hasSeenIntro", true}});
  game.h().runFor(c.at);
  const bool inMenu = title->state.is<TitleStates::Play>();
  if (c.gamepad) game.h().button(Joystick::XBOX_B);
  else game.h().keyPress(ESCAPE);
  game.h().step(2);
  EXPECT_TRUE(title->keypressed);
  game.h().keyPress(DOWN);  // ignored from now on
  game.h().keyPress(ENTER);
  game.h().runFor(1.9);
  ASSERT_FALSE(game.h().closed());
  EXPECT_EQ(title->layer->getChildAt(title->layer->numChildren() - 1), title->hide);
  if (inMenu) {
    EXPECT_EQ(title->curMenu->button_index, 0);
    ASSERT_TRUE(Sound::currentTheme);
    EXPECT_LT(Sound::currentTheme->soundTransform().volume, Sound::currentMusicVolume);
  }
  game.h().runFor(0.2);
  EXPECT_TRUE(game.h().closed());
}

INSTANTIATE_TEST_SUITE_P(Moments, TitleQuit,
                         ::testing::Values(QuitCase{"EscapeOnALogo", 1.0, false}, QuitCase{"EscapeOnAText", 9.0, false},
                                           QuitCase{"GamepadBOnTheMaskReveal", 23.0, true},
                                           QuitCase{"EscapeInTheMenu", 30.0, false},
                                           QuitCase{"GamepadBInTheMenu", 30.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleIntro, ReturningFromTheCreditsFadesStraightOntoTheMenuWithOneTheme) {
  auto* title = titleWithMenu();
  ASSERT_TRUE(title);
  game.h().keyPress(DOWN);
  game.h().keyPress(DOWN);
  game.h().keyPress(ENTER);
  ASSERT_TRUE(game.runUntilAt<AppStateCredits>(5));
  game.h().runFor(3.0);
  game.h().keyPress(ESCAPE);
  // Straight back, without the interlude.
  bool interlude = false;
  ASSERT_TRUE(game.h().runUntil(
      [&] {
        interlude = interlude || game.at<AppStateInter>();
        return game.at<AppStateTitle>();
      },
      3));
  EXPECT_FALSE(interlude);

  title = screen<AppStateTitle>();
  const Timeline tl = record(game, 5);
  EXPECT_EQ(tl.count("NextLogo") + tl.count("NextHaiku"), 0);
  EXPECT_NEAR(tl.at("AddMenu"), 1.0, 0.07);
  EXPECT_NEAR(tl.at("Play"), 1.5, 0.07);
  EXPECT_TRUE(title->mask->visible);
  EXPECT_EQ(title->title->alpha, 1);

  int themes = 0;
  for (const auto& play : mixer->running()) themes += play.path == "assets/music/space_kanun.ogg";
  EXPECT_EQ(themes, 1);
}

TEST_F(TitleIntro, PlayFadesOutThenTheStartGameMenuFollowsWithTheMusicStillOn) {
  ASSERT_TRUE(titleWithMenu());
  auto theme = Sound::currentTheme;
  ASSERT_TRUE(theme);
  game.h().keyPress(ENTER);
  game.h().runFor(1.45);
  EXPECT_TRUE(game.at<AppStateTitle>());
  ASSERT_TRUE(game.runUntilAt<AppStateInter>(0.2));
  ASSERT_TRUE(game.runUntilAt<AppStateStartGame>(0.3));
  EXPECT_EQ(Sound::currentTheme, theme);
  EXPECT_TRUE(theme->playing());
}

TEST_F(TitleIntro, VolumeKeyDuringTheMaskRevealKeepsThePlayersVolume) {
  startAtTitle({{"hasSeenIntro", true}, {"vol_sound", 0.05}});
  game.h().keyPress(ENTER);
  game.h().runFor(3.5 + 0.3 + 1.0);  // the reveal is running
  auto* title = screen<AppStateTitle>();
  ASSERT_TRUE(title->mask->visible);
  game.h().keyPress(PAGE_UP);
  game.h().step(2);
  EXPECT_NEAR(savedSlot()["settings"]["vol_sound"].get<double>(), 0.06, 1e-9);

  bool revealLoud = false;
  for (const auto& play : mixer->plays)
    if (play.path == "assets/sounds/ShowMask.ogg") revealLoud = play.volume == Sound::MAX;
  EXPECT_TRUE(revealLoud);
  ASSERT_TRUE(untilPlay());
  EXPECT_NEAR(Sound::currentSoundVolume, 0.06, 1e-9);
}

TEST_F(TitleIntro, MaskFloatsOnlyAboveFiftyFramesASecond) {
  auto* title = titleWithMenu();
  ASSERT_TRUE(title);
  for (double fps : {48.0, 53.0}) {
    game.h().runFor(1.5, fps);  // the measured rate settles
    const double y = title->mask->y;
    const double sinidx = title->sinidx;
    game.h().step(1, fps);
    if (App::FPS <= 50) {
      EXPECT_LT(fps, 50);
      EXPECT_EQ(title->mask->y, y);
      EXPECT_EQ(title->sinidx, sinidx);
    } else {
      EXPECT_GT(fps, 50);
      EXPECT_NEAR(title->sinidx, sinidx + 0.03, 1e-9);
      EXPECT_LE(std::abs(title->mask->y - AppStateTitle::MASKY), 0.2);
      EXPECT_NEAR(title->mask->scaleY, 1 + 0.02 * std::sin(title->sinidx), 1e-9);
      EXPECT_NEAR(title->mask->scaleX, 1 + 0.009 * std::cos(title->sinidx), 1e-9);
    }
  }
}

}  // namespace
