// The game screen's state machine over the opening of a level: the intro texts one
// by one, the level number, the curtain, the start with its hints, the first-play
// face and the new-mask introduction; info lines; the end of time.

#include "GameTestSupport.h"

#include "Com.h"
#include "Elapsed.h"
#include "Joystick.h"
#include "Language.h"
#include "Sound.h"
#include "LevelTimer.h"
#include "TextBox.h"

namespace game_test {
namespace {

using platform::KeyCode::ENTER;
using platform::KeyCode::ESCAPE;
using platform::KeyCode::PAGE_UP;

class OpeningTest : public GameFixture {};

TEST_F(OpeningTest, TextsOneByOneThenTheNumberTheCurtainAndTheStartHint) {
  toTitle();
  const auto intro = Language::getArray("intro/1/1");
  ASSERT_GE(intro->size(), 2u);
  enterLevel(1, 1, [] {
    seasonedPlayer();
    Save::tutorial().set("seenStart", 19);
    Save::tutorial().set("firstStep", true);
  });
  const int haikusBefore = plays("haiku");

  // The first text is skipped with "activate", the rest (the start hint included)
  // with Escape.
  const auto tl = record(game, 8, {{1.0, [&] { game.h().keyPress(ENTER); }},
                                   {2.5, [&] { game.h().keyPress(ESCAPE); }}});
  // Each skipped text vanishes at once and the next step follows 0.5 s later; the
  // number lasts 1.6 s; the curtain waits 0.1 s and lifts in 1 s.
  EXPECT_EQ(tl.count("ShowText"), 2);
  EXPECT_NEAR(tl.at("ShowText", 1) - 1.0, 0.5, 0.07);  // a few frames of hand-over
  EXPECT_NEAR(tl.at("LevelNumber") - 2.5, 0.5, 0.07);
  EXPECT_NEAR(tl.at("RemoveCurtain") - tl.at("LevelNumber"), 1.6, 0.05);
  EXPECT_NEAR(tl.at("Start") - tl.at("RemoveCurtain"), 1.1, 0.05);
  EXPECT_EQ(tl.at("ChooseMove", 0) > tl.at("Start"), true);
  // One "haiku" for the texts, one for the number.
  EXPECT_EQ(plays("haiku") - haikusBefore, 2);

  auto* s = screen();
  EXPECT_TRUE(s->bypassTexts);
  EXPECT_EQ(s->hide->alpha, 0);
  EXPECT_EQ(s->levelnumber, nullptr);
  // The start hint came with the first-step help, both saved with the counter.
  EXPECT_EQ(s->help->txt->text(), Language::get("tutorial_firstStep").value());
  const auto saved = savedSlot();
  EXPECT_EQ(saved["curTutorial"]["seenStart"], 20);
  EXPECT_EQ(saved["curTutorial"]["firstStep"], false);
  EXPECT_TRUE(Save::existMask(CellType::START));
}

TEST_F(OpeningTest, StartHintsStopAtTwentyWhileTheCounterGoesOnInMemory) {
  toTitle();
  // seenStart 20: no hint (and no text added to the intro), nothing saved.
  playLevel(2, 1);
  EXPECT_TRUE(screen()->canDisplayInfo);  // no line on its way
  EXPECT_EQ(Save::tutorial().getInt("seenStart"), 21);
  EXPECT_EQ(savedSlot()["curTutorial"]["seenStart"], 20);

  // A special labyrinth never gives the hint nor saves, yet counts and collects.
  Save::tutorial().set("seenStart", 3);
  Save::slot().set("maskGallery", nlohmann::ordered_json::array());
  Save::slot().set("maskCount", 0);
  enterLabyrinth("rainbow");
  screen()->state = S::Start{};
  game.h().step();
  EXPECT_TRUE(screen()->state.is<S::ChooseMove>());
  EXPECT_EQ(Save::tutorial().getInt("seenStart"), 4);
  EXPECT_EQ(savedSlot()["curTutorial"]["seenStart"], 3);
  EXPECT_TRUE(Save::existMask(CellType::START));
}

TEST_F(OpeningTest, TheFirstPlayFaceTakesThreeSecondsAndTheNewMaskIntroductionNine) {
  toTitle();
  enterLevel(2, 1, [] {
    seasonedPlayer();
    Save::slot().set("firstPlay", true);
  });
  screen()->bypassTexts = true;
  auto tl = record(game, 6);
  EXPECT_NEAR(tl.at("LevelNumber") - tl.at("ShowFace"), 3.0, 0.05);
  EXPECT_FALSE(savedSlot()["firstPlay"].get<bool>());

  enterLevel(2, 4, [] {
    seasonedPlayer();
    Save::slot().set("maskGallery", nlohmann::ordered_json::array({Save::galleryKey(CellType::START)}));
  });
  const int haikus = plays("haiku");
  tl = record(game, 11);
  EXPECT_EQ(tl.at("NewMaskIntro"), 0);
  EXPECT_NEAR(tl.at("LevelNumber"), 9.0, 0.05);
  EXPECT_GE(plays("haiku") - haikus, 2);  // the introduction and the number
  auto* s = screen();
  EXPECT_FALSE(s->timeBox->visible);
  EXPECT_EQ(s->chapGroup->numChildren(), 0);
}

// The introduction puts the mask in the gallery: the quiet mask turns angry in the
// gather phase, so a player may never step on it while it is quiet.
TEST_F(OpeningTest, AMaskIsIntroducedOnceThoughThePlayerNeverStepsOnIt) {
  toTitle();
  auto allButTheQuietMask = [] {
    seasonedPlayer();
    nlohmann::ordered_json gallery = nlohmann::ordered_json::array();
    for (const std::string& key : Save::slot().getStringArray("maskGallery"))
      if (key != Save::galleryKey(CellType::NEUTRAL)) gallery.push_back(key);
    Save::slot().set("maskGallery", gallery);
  };
  auto* s = enterLevel(2, 4, allButTheQuietMask);  // a sun and a quiet mask
  ASSERT_NE(s, nullptr);
  const auto* intro = s->state.get<S::NewMaskIntro>();
  ASSERT_TRUE(intro);
  EXPECT_EQ(intro->kind, CellType::NEUTRAL);
  game.h().step();
  EXPECT_TRUE(Save::existMask(CellType::NEUTRAL));
  const auto saved = savedSlot()["maskGallery"];
  EXPECT_NE(std::find(saved.begin(), saved.end(), Save::galleryKey(CellType::NEUTRAL)), saved.end());

  // Left before a single step: the next level holding it opens without it.
  s = enterLevel(2, 4, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->state.is<S::NewMaskIntro>()) << s->state.name();
}

// The line at the top shows at once at full opacity and stands 1.5 s and 50 ms a
// letter, the delay on top, then fades in 0.4 s; play goes on under it.
TEST_F(OpeningTest, InfoLinesStandLongEnoughToReadAndTheNewestWins) {
  toTitle();
  auto* s = playLevel(2, 1);
  ASSERT_NE(s, nullptr);
  const double t0 = now();
  auto alphaAt = [&](double t) {
    game.h().runUntil([&] { return now() - t0 >= t; }, 10);
    return s->timeBox->visible ? s->timeBox->alpha : 0.0;
  };
  auto show = [&](const std::string& text, double delay, S next = S::ChooseMove{}) {
    s->state = S::DisplayInfo{text, std::move(next), delay};
    game.h().step();
  };

  // 20 letters: 2.5 s to read; accents count as one letter, line breaks as none.
  show("Twenty letters here.", 0, S::WaitIron{});
  EXPECT_TRUE(s->state.is<S::WaitIron>());  // play goes on under the line
  s->state = S::ChooseMove{};
  EXPECT_EQ(s->timeBox->txt->text(), "Twenty letters here.");
  EXPECT_EQ(alphaAt(0.02), 1);
  EXPECT_EQ(alphaAt(2.45), 1);
  const double fading = alphaAt(2.75);
  EXPECT_GT(fading, 0);
  EXPECT_LT(fading, 1);
  EXPECT_EQ(alphaAt(2.95), 0);
  EXPECT_FALSE(s->timeBox->visible);
  EXPECT_EQ(s->timeBox->alpha, 1);
  EXPECT_TRUE(s->canDisplayInfo);

  // The delay adds to the time to read: "Déjà\nvu" has 6 letters, 1.8 s, and 1 s more.
  const double t1 = now() - t0;
  show("D\u00e9j\u00e0\nvu", 1);
  EXPECT_EQ(alphaAt(t1 + 2.75), 1);
  EXPECT_EQ(alphaAt(t1 + 3.25), 0);

  // A line arriving while one shows replaces it at once and stands its own time;
  // the first one's fade no longer touches it.
  const double t2 = now() - t0;
  show("An iron mask.", 0);  // 13 letters: 2.15 s
  EXPECT_FALSE(s->canDisplayInfo);
  EXPECT_EQ(alphaAt(t2 + 1.0), 1);
  show("It lets go.", 0);  // 11 letters: 2.05 s
  EXPECT_EQ(s->timeBox->txt->text(), "It lets go.");
  EXPECT_EQ(alphaAt(t2 + 1.02), 1);
  EXPECT_EQ(alphaAt(t2 + 2.6), 1) << "the first line's fade took the second one";
  EXPECT_EQ(alphaAt(t2 + 3.0), 1);
  EXPECT_EQ(alphaAt(t2 + 3.5), 0);
  EXPECT_TRUE(s->canDisplayInfo);

  // The line goes with play under the falling curtain and comes back with it.
  const double t3 = now() - t0;
  show("Under the curtain.", 0);
  s->hide->alpha = 1;
  EXPECT_EQ(alphaAt(t3 + 0.1), 0);
  s->hide->alpha = 0;
  EXPECT_EQ(alphaAt(t3 + 0.2), 1);
}

TEST_F(OpeningTest, TheEndOfTheTimeIsDetectedBeforeAnyStateRuns) {
  toTitle();
  auto* s = playLevel(1, 2);
  ASSERT_NE(s, nullptr);
  s->timer->start();
  bool sawTimeUp = false;
  game.h().runUntil(
      [&] {
        if (!s->timeUp) return false;
        // The frame that found the end ran no state: TimeUp waits for the next.
        sawTimeUp = s->state.is<S::TimeUp>() && !s->launchedTimeUp;
        return true;
      },
      20);
  EXPECT_TRUE(sawTimeUp);
  game.h().step();
  EXPECT_TRUE(s->launchedTimeUp);
}

TEST_F(OpeningTest, ASpecialLabyrinthsTimerNeverRunsOut) {
  toTitle();
  seasonedPlayer();
  enterLabyrinth("rainbow");
  auto* s = screen();
  s->bypassTexts = true;
  ASSERT_TRUE(until<S::ChooseMove>(10));
  s->timer->start();
  game.h().runFor(3);
  EXPECT_FALSE(s->timeUp);
  EXPECT_TRUE(s->state.is<S::ChooseMove>());
}

TEST_F(OpeningTest, VolumeKeysWorkInAnyIdleStateButNeverSkipAText) {
  toTitle();
  enterLevel(1, 1);
  ASSERT_TRUE(until<S::WaitText>(2));
  const double volume = Sound::currentMusicVolume;
  game.h().keyPress(PAGE_UP);
  game.h().step(2);
  EXPECT_GT(Sound::currentMusicVolume, volume);
  EXPECT_TRUE(screen()->state.is<S::WaitText>());

  // While a move runs every key is ignored, the volume keys too.
  screen()->keypressed = true;
  const double louder = Sound::currentMusicVolume;
  game.h().keyPress(PAGE_UP);
  game.h().step(2);
  EXPECT_EQ(Sound::currentMusicVolume, louder);
}

TEST_F(OpeningTest, TextsAreSkippedOneOrAllByKeyAndButton) {
  struct Case {
    const char* name;
    std::function<void(GameHarness&)> press;
    bool timeUp;
    bool skips;     // the current text goes
    bool skipsAll;  // and every later one
  };
  const Case cases[] = {
      {"activate", [](GameHarness& g) { g.h().keyPress(platform::KeyCode::SPACE); }, false, true, false},
      {"arrow", [](GameHarness& g) { g.h().keyPress(platform::KeyCode::LEFT); }, false, true, false},
      {"escape", [](GameHarness& g) { g.h().keyPress(ESCAPE); }, false, true, true},
      {"other key", [](GameHarness& g) { g.h().keyPress('Q'); }, false, false, false},
      {"gamepad A", [](GameHarness& g) { g.h().button(Joystick::XBOX_A); }, false, true, false},
      {"gamepad A, time up", [](GameHarness& g) { g.h().button(Joystick::XBOX_A); }, true, false, false},
      {"gamepad B, time up", [](GameHarness& g) { g.h().button(Joystick::XBOX_B); }, true, true, true},
  };
  toTitle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* s = enterLevel(1, 1);
    ASSERT_TRUE(until<S::WaitText>(2));
    s->timeUp = c.timeUp;
    s->launchedTimeUp = c.timeUp;  // the time-up sequence has run
    const std::string first = s->textBox->txt->text();
    c.press(game);
    game.h().step();
    EXPECT_EQ(s->state.is<S::WaitText>(), !c.skips) << s->state.name();
    EXPECT_EQ(s->bypassTexts, c.skipsAll);
    if (!c.skips) continue;
    game.h().runFor(0.6);
    if (c.skipsAll) EXPECT_FALSE(s->state.is<S::WaitText>());
    else EXPECT_NE(s->textBox->txt->text(), first);
  }
}

TEST_F(OpeningTest, ContinueAndRestartTimerHandPlayBack) {
  toTitle();
  auto* s = playLevel(2, 1);
  s->help->write("a hint", 100);
  s->currentlyPlayingAction = true;
  s->state = S::Continue{S::WaitIron{}};
  game.h().step();
  EXPECT_TRUE(s->state.is<S::WaitIron>());
  EXPECT_FALSE(s->currentlyPlayingAction);
  EXPECT_EQ(s->help->txt->text(), "");

  s->timer->start();
  s->timer->stop();
  s->keypressed = true;
  s->currentlyPlayingAction = true;
  s->state = S::RestartTimer{S::ChooseMove{}};
  game.h().step();
  EXPECT_TRUE(s->state.is<S::ChooseMove>());
  EXPECT_TRUE(s->timer->started);
  EXPECT_FALSE(s->keypressed);
  EXPECT_FALSE(s->currentlyPlayingAction);
}

TEST_F(OpeningTest, AnEmptyListOfTextsGoesOnInTheSameFrameWithoutASound) {
  toTitle();
  auto* s = playLevel(2, 1);
  const int haikus = plays("haiku");
  s->bypassTexts = false;
  s->state = S::NextIntro{std::vector<std::string>{}, S::WaitIron{}};
  game.h().step();
  EXPECT_TRUE(s->state.is<S::WaitIron>());
  s->state = S::NextIntro{std::nullopt, S::VoidState{}};
  game.h().step();
  EXPECT_TRUE(s->state.is<S::VoidState>());
  EXPECT_EQ(plays("haiku"), haikus);
}

}  // namespace
}  // namespace game_test
