// The end of the colour phase, gathering fire from mean cells, and the start cell
// that wins only with all of it.
#include "GameplaySupport.h"
#include "Sound.h"
#include "StepsBar.h"
#include "platform/Clock.h"

using namespace gameplay_test;

namespace {

double now() { return platform::Clock::now(); }

class Gather : public GameplayFixture {
protected:
  void SetUp() override {
    GameplayFixture::SetUp();
    useChapters("pairs");
  }
  // Levels 2 and 3: red(0) SS(1) red(2) / NN(3) NN(4) MM(5). Activates the first red
  // and walks to the second; its activation is left to the caller.
  void pairRed() {
    ASSERT_TRUE(left());
    ASSERT_TRUE(activate());
    ASSERT_TRUE(right());
    ASSERT_TRUE(right());
  }
  // From the pair's last activation to play in the gather phase.
  void startGathering(bool beginner) {
    g.h().keyPress(platform::KeyCode::SPACE);
    g.h().step(2);
    if (beginner) {
      ASSERT_TRUE(skipText());
    }
    ASSERT_TRUE(until<S::ChooseMove>(10));
    ASSERT_TRUE(game()->gathering);
  }
  CellRecord& cell(int idx) { return *game()->map->getCell(idx)->cell; }
};

// Without quiet masks there is no timer: gathering starts when the last pair is
// confirmed, behind the curtain with the "backtostart" hint for a beginner only.
struct NoTimerCase {
  int levelCount;
  bool hint;
};
void PrintTo(const NoTimerCase& c, std::ostream* os) { *os << "levelCount " << c.levelCount; }


class GatherWithoutTimer : public Gather, public ::testing::WithParamInterface<NoTimerCase> {};

TEST_P(GatherWithoutTimer, LastPairStartsGatheringAtOnce) {
  AppStateGame* s = play(5, 1, {{"levelCount", GetParam().levelCount}});
  // red(0) SS(1) red(2) / blue(3) hole blue(5)
  ASSERT_TRUE(left());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(down());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(up());
  ASSERT_TRUE(right());
  ASSERT_TRUE(right());
  ASSERT_TRUE(down());
  ASSERT_TRUE(activate());  // blue confirmed
  EXPECT_FALSE(s->gathering);
  ASSERT_TRUE(up());
  ASSERT_TRUE(activate());  // red: pending
  ASSERT_TRUE(left());
  ASSERT_TRUE(left());

  g.h().keyPress(platform::KeyCode::SPACE);  // the last pair
  std::vector<std::string> shown;
  if (GetParam().hint) {
    ASSERT_TRUE(until<S::WaitText>(5));
    EXPECT_TRUE(s->gathering);
    EXPECT_DOUBLE_EQ(s->hide->alpha, 1);
    shown.push_back(s->textBox->txt->text());
    g.h().keyPress(platform::KeyCode::SPACE);
  }
  g.h().step(2);
  ASSERT_TRUE(until<S::ChooseMove>(5));
  EXPECT_EQ(shown, GetParam().hint ? std::vector<std::string>{text("backtostart")} : std::vector<std::string>{});
  EXPECT_TRUE(s->gathering);
  EXPECT_NEAR(s->hide->alpha, 0, 1e-9);
  EXPECT_FALSE(s->timer->started);
  EXPECT_FALSE(s->currentlyPlayingAction);

  // No fire is needed: the start cell wins.
  ASSERT_TRUE(right());
  g.h().keyPress(platform::KeyCode::SPACE);
  EXPECT_TRUE(until<S::Win>(5));
}

INSTANTIATE_TEST_SUITE_P(, GatherWithoutTimer,
                         ::testing::Values(NoTimerCase{5, true}, NoTimerCase{6, false}, NoTimerCase{30, false}));

// With a timer the gather phase is announced: the curtain falls (0.3 s for a
// beginner, who also reads "gather"; 1.2 s later on), the gather music starts, and
// the curtain lifts onto the timer and the fire counter.
struct TimerCase {
  int levelCount;
  double curtain;
  bool text;
};
void PrintTo(const TimerCase& c, std::ostream* os) { *os << "levelCount " << c.levelCount; }


class GatherWithTimer : public Gather, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(GatherWithTimer, LastPairAnnouncesTheGatherPhase) {
  AppStateGame* s = play(5, 2, {{"levelCount", GetParam().levelCount}});
  pairRed();
  g.h().keyPress(platform::KeyCode::SPACE);
  ASSERT_TRUE(until<S::Gather>(5));
  EXPECT_FALSE(s->timer->started) << "confirming the last colour stops the timer until gathering";
  const double t0 = now();
  ASSERT_TRUE(g.h().runUntil([s] { return s->hide->alpha >= 1; }, 5));
  EXPECT_NEAR(now() - t0, GetParam().curtain, 0.05);

  if (GetParam().text) {
    ASSERT_TRUE(until<S::WaitText>(5));
    EXPECT_EQ(s->textBox->txt->text(), text("gather"));
    g.h().keyPress(platform::KeyCode::SPACE);
  }
  ASSERT_TRUE(until<S::ChooseMove>(5));
  EXPECT_TRUE(s->gathering);
  EXPECT_TRUE(s->timer->started);
  EXPECT_TRUE(s->stepsBar->visible);
  EXPECT_EQ(s->stepsBar->remaining, 2);
  EXPECT_NEAR(s->hide->alpha, 0, 1e-9);
  EXPECT_NEAR(s->timer->alpha, 1, 1e-9);
  EXPECT_TRUE(std::any_of(mixer->plays.begin(), mixer->plays.end(),
                          [](const auto& p) { return p.path == "assets/music/time_to_wake_up.ogg"; }));
}

INSTANTIATE_TEST_SUITE_P(, GatherWithTimer,
                         ::testing::Values(TimerCase{5, 0.3, true}, TimerCase{6, 1.2, false}));

TEST_F(Gather, FireComesFromCellsTurnedMeanAndFromPlacedOnesAndTheStartWinsOnlyWithAllOfIt) {
  AppStateGame* s = play(5, 2);
  ASSERT_TRUE(right());
  ASSERT_TRUE(down());
  ASSERT_TRUE(activate());  // the placed mean cell gives nothing before the gather phase
  EXPECT_FALSE(cell(5).state.active);
  ASSERT_TRUE(up());
  ASSERT_TRUE(left());
  pairRed();
  startGathering(false);
  ASSERT_TRUE(activate());  // nor does a colour cell during it
  EXPECT_EQ(s->stepsBar->remaining, 2);

  ASSERT_TRUE(left());
  ASSERT_TRUE(activate());  // the start cell, no fire yet
  EXPECT_TRUE(s->state.is<S::ChooseMove>());
  EXPECT_FALSE(s->currentlyPlayingAction);

  ASSERT_TRUE(down());  // a quiet mask, turned mean on the way in
  EXPECT_EQ(cell(4).type.index(), CellType::MEAN);
  ASSERT_TRUE(activate());
  EXPECT_EQ(s->stepsBar->remaining, 1);
  EXPECT_TRUE(cell(4).state.active);
  ASSERT_TRUE(activate());  // drained: no second fire
  EXPECT_EQ(s->stepsBar->remaining, 1);

  ASSERT_TRUE(up());
  ASSERT_TRUE(activate());  // one fire is not enough
  EXPECT_TRUE(s->state.is<S::ChooseMove>());

  ASSERT_TRUE(right());
  ASSERT_TRUE(down());  // the mean mask the level placed
  ASSERT_TRUE(activate());
  EXPECT_EQ(s->stepsBar->remaining, 0);
  EXPECT_FALSE(s->stepsBar->visible);
  EXPECT_TRUE(s->timer->started) << "a seasoned player's last fire only raises the flame";
  EXPECT_DOUBLE_EQ(s->hide->alpha, 0);

  ASSERT_TRUE(up());
  EXPECT_FALSE(s->stepsBar->visible) << "the counter stays away once all the fire is gathered";
  ASSERT_TRUE(left());
  const int starts = plays("start");
  g.h().keyPress(platform::KeyCode::SPACE);
  ASSERT_TRUE(until<S::Win>(5));
  EXPECT_FALSE(s->timer->started);
  EXPECT_EQ(plays("start"), starts + 1);
}

TEST_F(Gather, ABeginnersLastFireShowsTheTextBehindTheCurtainAndAMoveMeanwhileIsRefused) {
  AppStateGame* s = play(5, 2, {{"levelCount", 3}});
  pairRed();
  startGathering(true);
  ASSERT_TRUE(down());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(left());
  const int moves = s->steps;

  g.h().keyPress(platform::KeyCode::SPACE);  // the last fire
  g.h().runFor(0.4);                          // the flame is up, the curtain still falling
  EXPECT_FALSE(s->state.is<S::ChooseMove>());
  g.h().keyPress(platform::KeyCode::UP);
  ASSERT_TRUE(until<S::WaitText>(2));
  EXPECT_EQ(s->steps, moves) << "no move while the curtain falls";
  EXPECT_EQ(s->textBox->txt->text(), text("found_all_masks"));
  EXPECT_DOUBLE_EQ(s->hide->alpha, 1);
  EXPECT_FALSE(s->timer->started);

  g.h().keyPress(platform::KeyCode::SPACE);
  ASSERT_TRUE(until<S::ChooseMove>(5));
  EXPECT_NEAR(s->hide->alpha, 0, 1e-9);
  EXPECT_TRUE(s->timer->started);
  EXPECT_FALSE(s->currentlyPlayingAction);
  EXPECT_TRUE(up());
  EXPECT_EQ(s->steps, moves + 1);
}

}  // namespace
