// Tweens: the rules the screens rely on, on the virtual clock.
#include <gtest/gtest.h>

#include "platform/Actuate.h"
#include "platform/Clock.h"
#include "platform/Sprite.h"

using namespace platform;

namespace {

// Each test runs on the virtual clock with the tween list cleared before and after, so no tween
// carries over into another test.
class ActuateTest : public ::testing::Test {
protected:
  void SetUp() override {
    Clock::useVirtual();
    Actuate::reset();
  }
  void TearDown() override {
    Actuate::reset();
    Clock::useReal();
  }
  // Advances the clock and steps the tweens, as one frame does.
  void frame(double dt) {
    Clock::advance(dt);
    Actuate::update();
  }
  std::shared_ptr<Sprite> s = std::make_shared<Sprite>();
};

TEST_F(ActuateTest, DefaultCurveIsExponentialEaseOutAndFramesThatBlockJump) {
  s->x = 0;
  // No curve is chosen, so the default exponential ease-out applies: at 0.5 s x is 100 *
  // Expo::easeOut(0.5).
  Actuate::tween(s, 1.0, {.x = 100});
  frame(0.5);
  EXPECT_NEAR(s->x, 100 * Expo::easeOut(0.5), 1e-9);
  frame(5.0);  // a blocking frame: the tween jumps to its end
  EXPECT_DOUBLE_EQ(s->x, 100);
  // A finished tween leaves the active list.
  EXPECT_EQ(Actuate::activeCount(), 0);
}

TEST_F(ActuateTest, UpdateRunsAfterValuesAndCompleteOnceAfterTheEnd) {
  std::vector<double> seen;
  int completes = 0;
  // With Quad::easeIn, the first frame is halfway through and gives 10 * 0.25 = 2.5. The second
  // reaches the end at 10, running onUpdate before onComplete, and the third adds nothing.
  Actuate::tween(s, 0.25, {.x = 10})
      .ease(Quad::easeIn)
      .onUpdate([&] { seen.push_back(s->x); })
      .onComplete([&] {
        EXPECT_DOUBLE_EQ(s->x, 10);
        completes++;
      });
  frame(0.125);
  frame(0.125);
  frame(0.125);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0], 10 * 0.25, 1e-9);
  EXPECT_DOUBLE_EQ(seen[1], 10);
  EXPECT_EQ(completes, 1);
}

TEST_F(ActuateTest, ZeroDurationStopsSamePropertiesWithCallbacksAndSetsAtOnce) {
  int oldCompletes = 0, newCalls = 0, otherCompletes = 0;
  Actuate::tween(s, 1.0, {.alpha = 0}).onComplete([&] { oldCompletes++; });
  Actuate::tween(s, 1.0, {.x = 50}).onComplete([&] { otherCompletes++; });
  frame(0.5);
  // This zero-duration alpha tween stops the running alpha tween and fires its onComplete. It sets
  // alpha at once and never calls its own callbacks, while the x tween is left alone.
  Actuate::tween(s, 0, {.alpha = 0.7}).onUpdate([&] { newCalls++; }).onComplete([&] { newCalls++; });
  EXPECT_EQ(oldCompletes, 1);
  EXPECT_DOUBLE_EQ(s->alpha, 0.7);
  frame(1.0);
  EXPECT_EQ(newCalls, 0);
  EXPECT_EQ(otherCompletes, 1) << "a tween of other properties runs on";
  EXPECT_DOUBLE_EQ(s->alpha, 0.7);
}

TEST_F(ActuateTest, OverwriteStopsOverlappingTweensWithoutCallbacks) {
  int completes = 0;
  // The later alpha tween overlaps this one on alpha alone, yet the whole tween stops without
  // completion, and x freezes where it stood.
  Actuate::tween(s, 1.0, {.alpha = 0, .x = 100}).onComplete([&] { completes++; });
  frame(0.5);
  double xThen = s->x;
  Actuate::tween(s, 1.0, {.alpha = 1});
  frame(2.0);
  EXPECT_EQ(completes, 0);
  EXPECT_DOUBLE_EQ(s->x, xThen) << "the old tween stopped as a whole, where it stood";
  EXPECT_DOUBLE_EQ(s->alpha, 1);
}

TEST_F(ActuateTest, WithoutOverwriteBothRun) {
  int completes = 0;
  Actuate::tween(s, 1.0, {.x = 100}).onComplete([&] { completes++; });
  // The fourth argument false turns overwrite off, so both tweens of x run and both complete
  // within 3 s.
  Actuate::tween(s, 2.0, {.x = 200}, false).onComplete([&] { completes++; });
  frame(3.0);
  EXPECT_EQ(completes, 2);
}

TEST_F(ActuateTest, StopEndsWhereItStandsAndRunsCallbacksOnce) {
  int updates = 0, completes = 0;
  Actuate::tween(s, 1.0, {.x = 100}).onUpdate([&] { updates++; }).onComplete([&] { completes++; });
  frame(0.5);
  double x = s->x;
  Actuate::stop(s);
  // Stopping causes one more update, after the one from the frame, and exactly one completion, and
  // later frames no longer move x.
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(completes, 1);
  frame(1.0);
  EXPECT_DOUBLE_EQ(s->x, x);
  EXPECT_EQ(completes, 1);
}

TEST_F(ActuateTest, AlphaTweenSetsVisibility) {
  s->alpha = 1;
  // With the linear curve, alpha is 0.5 at 0.5 s and the sprite stays visible. At 1.1 s alpha
  // reaches 0 and the sprite is hidden, and a new tween toward 1 shows it again.
  Actuate::tween(s, 1.0, {.alpha = 0}).ease(Linear::easeNone);
  frame(0.5);
  EXPECT_TRUE(s->visible);
  frame(0.6);
  EXPECT_FALSE(s->visible);
  Actuate::tween(s, 1.0, {.alpha = 1});
  frame(0.1);
  EXPECT_TRUE(s->visible);
}

TEST_F(ActuateTest, DelayTakesStartValuesWhenTheTweenStarts) {
  s->x = 0;
  // The start value is read when the delay ends, at 0.5 s, where x is already 50. Half of the
  // linear run then gives 50 + 0.5 * 50 = 75.
  Actuate::tween(s, 1.0, {.x = 100}).delay(0.5).ease(Linear::easeNone);
  frame(0.25);
  EXPECT_DOUBLE_EQ(s->x, 0);
  s->x = 50;  // moved before the delay ends
  frame(0.25);
  frame(0.5);
  EXPECT_NEAR(s->x, 75, 1e-9);
}

TEST_F(ActuateTest, RepeatWithReflectRunsBackAndForth) {
  s->x = 0;
  // At 1.25 s the second cycle runs backwards a quarter of the way, giving 75. At 2.25 s the third
  // runs forwards again, giving 25, and the tween never leaves the active list.
  Actuate::tween(s, 1.0, {.x = 100}).ease(Linear::easeNone).repeat().reflect();
  frame(0.25);
  EXPECT_NEAR(s->x, 25, 1e-9);
  frame(1.0);  // second cycle, running backwards
  EXPECT_NEAR(s->x, 75, 1e-9);
  frame(1.0);
  EXPECT_NEAR(s->x, 25, 1e-9);
  EXPECT_EQ(Actuate::activeCount(), 1);
}

TEST_F(ActuateTest, TargetThatGoesAwayEndsItsTweensSilently) {
  int completes = 0;
  Actuate::tween(s, 1.0, {.x = 1}).onComplete([&] { completes++; });
  // Once the test drops its only reference to the sprite, its tween ends with no completion and is
  // removed.
  s.reset();
  frame(2.0);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(Actuate::activeCount(), 0);
}

TEST_F(ActuateTest, CancelDropsCallbacks) {
  int completes = 0;
  Actuate::tween(s, 1.0, {.x = 1}).onComplete([&] { completes++; });
  // cancel takes a raw pointer and discards the tween together with its callbacks.
  Actuate::cancel(s.get());
  frame(2.0);
  EXPECT_EQ(completes, 0);
}

TEST_F(ActuateTest, CallbackMayStartTheNextTween) {
  // The first 0.6 s frame finishes the fade out, and its onComplete starts the fade in, which the
  // second frame finishes.
  Actuate::tween(s, 0.5, {.alpha = 0}).onComplete([&] { Actuate::tween(s, 0.5, {.alpha = 1}); });
  frame(0.6);
  frame(0.6);
  EXPECT_DOUBLE_EQ(s->alpha, 1);
}

TEST(EaseCurves, EndPoints) {
  // Every curve maps 0 to 0 and 1 to 1. Quad::easeOut(0.5) is 1 - 0.5² = 0.75, and
  // Quart::easeIn(0.5) is 0.5⁴ = 0.0625.
  for (EaseFn f : {&Quad::easeIn, &Quad::easeOut, &Sine::easeIn, &Quart::easeIn, &Expo::easeOut}) {
    EXPECT_NEAR(f(0), 0, 1e-9);
    EXPECT_NEAR(f(1), 1, 1e-9);
  }
  EXPECT_NEAR(Quad::easeOut(0.5), 0.75, 1e-12);
  EXPECT_NEAR(Quart::easeIn(0.5), 0.0625, 1e-12);
}

}  // namespace

// A fade that has run its course must land exactly on its end value: a cover left
// at alpha 1e-16 is invisible but still drawn, and still counts as visible.
TEST(ActuateEnd, FinishedTweenLandsExactlyOnItsEndValueWithEveryCurve) {
  // This test runs outside the fixture, so it sets up and restores the clock and the tween list
  // itself.
  Clock::useVirtual();
  Actuate::reset();
  const EaseFn curves[] = {&Linear::easeNone, &Quad::easeIn,  &Quad::easeOut,  &Quad::easeInOut,
                           &Sine::easeIn,     &Sine::easeOut, &Sine::easeInOut, &Quart::easeIn,
                           &Quart::easeOut,   &Quart::easeInOut, &Expo::easeIn, &Expo::easeOut, &Expo::easeInOut};
  const std::pair<double, double> fades[] = {{1, 0}, {0.3, 0.7}, {0.9, 0.1}, {1e-3, 1}};
  for (EaseFn curve : curves) {
    for (auto [from, to] : fades) {
      auto s = std::make_shared<Sprite>();
      s->alpha = from;
      // x is scaled by 1000 so that a property other than alpha is also checked for an exact
      // landing.
      s->x = from * 1000;
      Actuate::tween(s, 0.3, {.alpha = to, .x = to * 1000}).ease(curve);
      // Seven 1/60 s frames cover about 0.117 s of the 0.3 s tween, and the 0.5 s step then
      // carries it past its end.
      for (int i = 0; i < 7; ++i) {
        Clock::advance(1.0 / 60);
        Actuate::update();
      }
      Clock::advance(0.5);
      Actuate::update();
      EXPECT_EQ(s->alpha, to) << from << " -> " << to;
      EXPECT_EQ(s->x, to * 1000) << from << " -> " << to;
      EXPECT_EQ(s->visible, to > 0);
    }
  }
  Actuate::reset();
  Clock::useReal();
}
