// The level timer on the real stage in virtual time: whole-second ticks on the
// wall clock, the mask's growth at any frame rate, pauses, stop and resume.
#include <cmath>
#include <vector>

#include "ASParticleSystem.h"
#include "GameWidgetsSupport.h"
#include "LevelTimer.h"
#include "platform/Clock.h"

using namespace gamewidgets_test;
using platform::Clock;

namespace {

// Timers are put on the state's layer. Each frame is driven at a chosen frame rate, with time read
// from the virtual Clock.
class LevelTimerTest : public GameWidgets {
protected:
  std::shared_ptr<LevelTimer> makeTimer(int seconds) {
    auto timer = std::make_shared<LevelTimer>(seconds);
    layer()->addChild(timer);
    return timer;
  }
  // One frame as the game screen runs it: the frame, then the timer's step while
  // it runs.
  void frame(LevelTimer& timer, double fps = 62) {
    harness->step(1, fps);
    // Updating only while started matches how the game screen runs the timer.
    if (timer.started) timer.update();
  }
  void framesFor(LevelTimer& timer, double seconds, double fps = 62) {
    // The loop relies on each frame advancing Clock::now(). For example, 2.5 s at 62 fps is about
    // 155 frames.
    const double end = Clock::now() + seconds;
    while (Clock::now() < end) frame(timer, fps);
  }
  // The border's width is the full length the mask grows to.
  static double borderWidth(const LevelTimer& timer) { return timer.blackborder->width(); }
};

TEST_F(LevelTimerTest, BarIsBuiltWithTheMaskAtTheRightEndAndAnyBudgetBuilds) {
  // Budgets of 10, 1 and 0 must all build the same four children. A budget of 0 must still give a
  // finite scaleCoeff.
  for (int seconds : {10, 1, 0}) {
    auto timer = makeTimer(seconds);
    ASSERT_EQ(timer->numChildren(), 4);
    EXPECT_EQ(timer->getChildAt(0), timer->back);
    EXPECT_EQ(timer->getChildAt(1), timer->blackborder);
    EXPECT_EQ(timer->getChildAt(2), timer->blackmask);
    EXPECT_EQ(timer->getChildAt(3), timer->whiteborder);
    EXPECT_DOUBLE_EQ(timer->blackmask->x, timer->blackborder->x + borderWidth(*timer));
    EXPECT_DOUBLE_EQ(timer->blackmask->scaleX, 0);
    EXPECT_DOUBLE_EQ(timer->blackmask->bitmapData->height(), timer->blackborder->height());
    // The mask's bitmap is opaque black and as high as the border.
    EXPECT_EQ(timer->blackmask->bitmapData->getPixel32(0, 0), 0xFF000000u);
    EXPECT_TRUE(std::isfinite(timer->scaleCoeff)) << seconds;
    EXPECT_FALSE(timer->started);
    EXPECT_FALSE(timer->flameLayer);
    EXPECT_FALSE(timer->currentFlame);
  }
}

// The k-th tick needs more than k seconds and is looked for once a frame; the
// tenth reports done, with the mask over about the whole bar, at any frame rate.
class LevelTimerRates : public LevelTimerTest, public ::testing::WithParamInterface<double> {};

TEST_P(LevelTimerRates, TicksWholeSecondsAndCoversTheBarByTheEnd) {
  const double fps = GetParam();
  // The frame rate settles before the timer is made.
  harness->runFor(2, fps);  // the frame rate settles
  auto timer = makeTimer(10);
  timer->start();
  ASSERT_TRUE(timer->currentFlame);
  // start adds the flame layer as a fifth child, above the white border.
  EXPECT_EQ(timer->getChildAt(4), timer->flameLayer);
  const double t0 = Clock::now();
  std::vector<double> ticks;
  double atHalf = -1;
  // The 12-second cap ends the loop if the timer never finishes.
  while (!timer->done && Clock::now() - t0 < 12) {
    const int before = timer->doneSoFar;
    frame(*timer, fps);
    // A frame may add at most one tick.
    ASSERT_LE(timer->doneSoFar - before, 1);
    if (timer->doneSoFar > before) ticks.push_back(Clock::now() - t0);
    if (atHalf < 0 && Clock::now() - t0 >= 5.5) atHalf = timer->blackmask->scaleX;
    if (!timer->done) {
      // As scaleX grows, the mask's x moves left by the same amount, so the mask grows from the
      // bar's right end leftward.
      EXPECT_NEAR(timer->blackmask->x + timer->blackmask->scaleX, timer->blackborder->x + borderWidth(*timer),
                  1e-9);
      // The flame stays 3 to the right of the mask's left edge.
      EXPECT_DOUBLE_EQ(timer->flameLayer->x, timer->blackmask->x + 3);
    }
  }
  ASSERT_TRUE(timer->done);
  ASSERT_EQ(ticks.size(), 10u);
  for (size_t k = 0; k < ticks.size(); ++k) {
    EXPECT_GT(ticks[k], double(k + 1)) << "tick " << k + 1;
    // Tick k comes after k seconds and no later than k(1 + 1/fps). For example, at 30 fps the
    // tenth tick comes by about 10.33 s.
    EXPECT_LE(ticks[k], (k + 1) * (1 + 1 / fps) + 1e-6) << "tick " << k + 1;
  }
  // At 5.5 s the mask covers about 55% of the bar, within 3%. At the end it covers all of it,
  // within 4%.
  EXPECT_NEAR(atHalf / borderWidth(*timer), 0.55, 0.03);
  EXPECT_NEAR(timer->blackmask->scaleX / borderWidth(*timer), 1.0, 0.04);

  // Time is up: the rainbow and the flame go, and further steps change nothing.
  EXPECT_FALSE(timer->started);
  EXPECT_EQ(timer->back->alpha, 0);
  EXPECT_EQ(timer->flameLayer->alpha, 0);
  EXPECT_FALSE(timer->currentFlame);
  EXPECT_EQ(timer->flameLayer->numChildren(), 0);
  const double mask = timer->blackmask->scaleX;
  // Neither a direct update nor two more seconds of frames moves the mask or adds ticks once done
  // is set.
  timer->update();
  framesFor(*timer, 2, fps);
  EXPECT_EQ(timer->blackmask->scaleX, mask);
  EXPECT_EQ(timer->doneSoFar, 10);

  // A resume after the end (the game moves on instead) finds no flame to take off.
  timer->resume();
  // resume after the end leaves started false.
  frame(*timer, fps);
  EXPECT_TRUE(timer->done);
  EXPECT_FALSE(timer->started);
  EXPECT_EQ(timer->blackmask->scaleX, mask);
}

// 30, 62 and 120 fps are run, named "30fps" and so on.
INSTANTIATE_TEST_SUITE_P(FrameRates, LevelTimerRates, ::testing::Values(30.0, 62.0, 120.0),
                         [](const auto& info) { return std::to_string(int(info.param)) + "fps"; });

TEST_F(LevelTimerTest, AStallCountsOneTick) {
  auto timer = makeTimer(10);
  timer->start();
  framesFor(*timer, 0.5);
  // The jump of 5 virtual seconds yields one tick in the next frame, not five.
  Clock::advance(5);
  frame(*timer);
  EXPECT_EQ(timer->doneSoFar, 1);
  // The next tick needs about another second from there: none comes after 0.9 s, and one comes
  // after 0.2 s more.
  framesFor(*timer, 0.9);
  EXPECT_EQ(timer->doneSoFar, 1);
  framesFor(*timer, 0.2);
  EXPECT_EQ(timer->doneSoFar, 2);
  EXPECT_FALSE(timer->done);
}

TEST_F(LevelTimerTest, PauseHoldsTheBarForFiveSecondsThenItGoesOn) {
  auto timer = makeTimer(20);
  timer->start();
  framesFor(*timer, 2.5);
  // makePause leaves started set. For PAUSE - 0.1 seconds, the mask, the flame and the ticks all
  // hold still.
  timer->makePause();
  EXPECT_TRUE(timer->started);
  const double mask = timer->blackmask->scaleX;
  const double flameX = timer->flameLayer->x;
  const int ticks = timer->doneSoFar;
  framesFor(*timer, LevelTimer::PAUSE - 0.1);
  EXPECT_EQ(timer->blackmask->scaleX, mask);
  EXPECT_EQ(timer->flameLayer->x, flameX);
  EXPECT_EQ(timer->doneSoFar, ticks);
  EXPECT_TRUE(timer->pause);
  // The pause clears 0.2 s later, and the bar moves on.
  framesFor(*timer, 0.2);
  EXPECT_FALSE(timer->pause);
  EXPECT_TRUE(timer->started);
  framesFor(*timer, 0.5);
  EXPECT_GT(timer->blackmask->scaleX, mask);
  // At most one tick comes in the next half second, so the paused time did not use up the budget.
  EXPECT_LE(timer->doneSoFar, ticks + 1) << "the pause itself consumes no budget";
}

TEST_F(LevelTimerTest, StopAndResumeEndAPauseAtOnce) {
  auto timer = makeTimer(20);
  timer->start();
  framesFor(*timer, 1.5);
  timer->makePause();
  framesFor(*timer, 1);
  const double mask = timer->blackmask->scaleX;
  // stop during a pause leaves pause set. resume clears it and sets started, and the very next
  // frame grows the mask.
  timer->stop();
  EXPECT_TRUE(timer->pause) << "stop only clears started";
  timer->resume();
  EXPECT_FALSE(timer->pause);
  EXPECT_TRUE(timer->started);
  frame(*timer);
  EXPECT_GT(timer->blackmask->scaleX, mask);
}

TEST_F(LevelTimerTest, PauseBeforeStartHoldsUntilItsFiveSecondsHavePassed) {
  auto held = makeTimer(20);
  // The pause counts from makePause, not from start. After 2 + 2.9 = 4.9 s the mask is still 0; at
  // about 5.2 s the pause has cleared.
  held->makePause();
  framesFor(*held, 2);
  held->start();
  framesFor(*held, 2.9);
  EXPECT_EQ(held->blackmask->scaleX, 0);
  framesFor(*held, 0.3);
  EXPECT_FALSE(held->pause);
  framesFor(*held, 0.1);
  EXPECT_GT(held->blackmask->scaleX, 0);

  auto over = makeTimer(20);
  // A pause older than PAUSE at start is cleared by the first step, and the mask grows on the
  // next.
  over->makePause();
  framesFor(*over, LevelTimer::PAUSE + 1);
  over->start();
  frame(*over);
  EXPECT_FALSE(over->pause) << "cleared by the first step after start";
  frame(*over);
  EXPECT_GT(over->blackmask->scaleX, 0);
}

TEST_F(LevelTimerTest, ResumeBeforeTheFirstStartDoesNothing) {
  auto timer = makeTimer(10);
  timer->makePause();
  // resume before any start neither starts the timer nor clears the pause, and a second of frames
  // leaves the mask at 0.
  timer->resume();
  EXPECT_FALSE(timer->started);
  EXPECT_TRUE(timer->pause);
  framesFor(*timer, 1);
  EXPECT_EQ(timer->blackmask->scaleX, 0);

  timer->start();
  framesFor(*timer, 6);
  // After stop, three seconds of frames change neither the mask nor the ticks. resume then sets
  // started again.
  timer->stop();
  const double mask = timer->blackmask->scaleX;
  const int ticks = timer->doneSoFar;
  framesFor(*timer, 3);
  EXPECT_EQ(timer->blackmask->scaleX, mask);
  EXPECT_EQ(timer->doneSoFar, ticks);
  timer->resume();
  EXPECT_TRUE(timer->started);
}

}  // namespace
