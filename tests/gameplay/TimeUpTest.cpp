// Running out of time: the level vanishes behind the "timeup" text, the start-game
// menu follows, and nothing is saved, also when the time runs out while an
// animation of play is still on its way.
#include "AppStateStartGame.h"
#include "GameplaySupport.h"
#include "platform/Clock.h"

using namespace gameplay_test;

namespace {

double now() { return platform::Clock::now(); }

class TimeUp : public GameplayFixture {
protected:
  // Runs until the current screen is left, checking that play never takes input again.
  void expectTimeUpToTheMenu() {
    bool choseMove = false;
    bool textShown = false;
    double endText = -1;
    const auto s = HeldScreen<AppStateGame>::current();
    ASSERT_TRUE(s);
    ASSERT_TRUE(g.h().runUntil(
        [&] {
          if (!s.onStage()) return true;
          choseMove = choseMove || s->state.is<S::ChooseMove>();
          if (s->state.is<S::EndTimeUp>() || (s->launchedTimeUp && !textShown)) {
            textShown = true;
            EXPECT_EQ(s->textBox->txt->text(), text("timeup"));
            EXPECT_DOUBLE_EQ(s->hide->alpha, 1);
            EXPECT_NEAR(s->blank->alpha, 0, 1e-9) << "no flash over the text";
            endText = now();
          }
          return false;
        },
        10));
    EXPECT_TRUE(textShown);
    EXPECT_FALSE(choseMove) << "play went on after the time was up";
    // 3 s held, 0.7 s of fade, then the interlude.
    EXPECT_GT(now() - endText, 3.7);
    EXPECT_TRUE(untilAt<AppStateStartGame>(2));
  }
};

struct RunsOutCase {
  const char* name;
  bool replay;
};
void PrintTo(const RunsOutCase& c, std::ostream* os) { *os << c.name; }


class TimeRunsOut : public TimeUp, public ::testing::WithParamInterface<RunsOutCase> {};

TEST_P(TimeRunsOut, TheLevelStaysTheOneToPlayAndNothingIsSaved) {
  useChapters("pairs");
  AppStateGame::replay = GetParam().replay;
  AppStateGame::levelIdx = 2;  // level 3 in a replay
  AppStateGame* s = play(5, 3, {{"record", {9, 9, 9}}});
  ASSERT_TRUE(left());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(right());
  ASSERT_TRUE(right());
  g.h().keyPress(platform::KeyCode::SPACE);
  g.h().step(2);
  ASSERT_TRUE(until<S::ChooseMove>(5));
  ASSERT_TRUE(s->timer->started);
  const Json before = savedSlot();

  // Two seconds of budget (1 × 1.1 s, rounded up).
  const double t0 = now();
  ASSERT_TRUE(g.h().runUntil([s] { return s->timeUp; }, 5));
  EXPECT_NEAR(now() - t0, 2, 0.1);
  expectTimeUpToTheMenu();
  EXPECT_EQ(savedSlot(), before);
  EXPECT_FALSE(AppStateGame::replay);
}

INSTANTIATE_TEST_SUITE_P(, TimeRunsOut, ::testing::Values(RunsOutCase{"chapter", false}, RunsOutCase{"replay", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The time runs out while an animation of play runs; its completion must not hand
// play back.
struct AnimationCase {
  const char* name;
  const char* chapters;
  int chapter;
  int level;
  std::vector<int> path;  // key codes to the cell, then the key that starts the animation
  double after;           // seconds from that key to the end of the time
};
void PrintTo(const AnimationCase& c, std::ostream* os) { *os << c.name; }


class TimeRunsOutDuring : public TimeUp, public ::testing::WithParamInterface<AnimationCase> {};

TEST_P(TimeRunsOutDuring, TheAnimationsEndDoesNotBringPlayBack) {
  const AnimationCase& c = GetParam();
  useChapters(c.chapters);
  AppStateGame* s = play(c.chapter, c.level);
  s->gathering = true;
  s->timer->start();
  for (size_t i = 0; i + 1 < c.path.size(); ++i) ASSERT_TRUE(press(c.path[i]));
  const Json before = savedSlot();
  g.h().keyPress(c.path.back());
  g.h().runFor(c.after);
  ASSERT_FALSE(s->state.is<S::ChooseMove>());
  runOutOfTime();
  expectTimeUpToTheMenu();
  EXPECT_EQ(savedSlot(), before);
}

// The frame the timer reports the end runs no state; a completion in the same frame
// may still hand play back before the time-up sequence has run.
TEST_F(TimeUp, ACompletionBetweenTheEndOfTimeAndItsSequenceCannotHandPlayBack) {
  useChapters("pairs");
  AppStateGame* s = play(5, 2);
  s->gathering = true;
  s->timer->start();
  runOutOfTime();
  g.h().step();
  ASSERT_TRUE(s->timeUp);
  ASSERT_FALSE(s->launchedTimeUp);
  s->state = S::ChooseMove{};  // as a late completion leaves it
  g.h().step();
  EXPECT_TRUE(s->launchedTimeUp);
  expectTimeUpToTheMenu();
}

using platform::KeyCode::DOWN;
using platform::KeyCode::LEFT;
using platform::KeyCode::RIGHT;
using platform::KeyCode::SPACE;

INSTANTIATE_TEST_SUITE_P(
    , TimeRunsOutDuring,
    ::testing::Values(
        // pairs 2: red SS red / NN NN MM; the placed mean cell gives fire: the flame rises 0.3 s.
        AnimationCase{"RisingFlame", "pairs", 5, 2, {RIGHT, DOWN, SPACE}, 0.1},
        // teleports 2: the flash whitens for 0.9 s, then clears for 0.4 s.
        AnimationCase{"TeleportFlashComing", "teleports", 6, 2, {RIGHT, SPACE}, 0.5},
        AnimationCase{"TeleportFlashGoing", "teleports", 6, 2, {RIGHT, SPACE}, 1.05},
        // the start is at the left edge: a bump of 0.5 s.
        AnimationCase{"Bump", "teleports", 6, 2, {LEFT}, 0.1},
        // arrivals 1: NN SS red / MM BB WW / BT EJ PP; back-to-start flashes 0.9 s, clears in 1.1 s.
        AnimationCase{"BackToStartFlashComing", "arrivals", 7, 1, {LEFT, DOWN, DOWN}, 0.9},
        AnimationCase{"BackToStartFlashGoing", "arrivals", 7, 1, {LEFT, DOWN, DOWN}, 1.8},
        AnimationCase{"EjectFlash", "arrivals", 7, 1, {DOWN, DOWN}, 0.9},
        // arrivals 2: SS AU / - NN; after the 0.5 s move the automatic cell waits 0.7 s.
        AnimationCase{"AutomaticWait", "arrivals", 7, 2, {RIGHT}, 0.8}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
