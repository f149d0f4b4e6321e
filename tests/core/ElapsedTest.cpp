// Stopwatches on the virtual clock.
#include <gtest/gtest.h>

#include "Elapsed.h"
#include "ElapsedInstance.h"
#include "platform/Clock.h"

using platform::Clock;

namespace {

// Each test starts the virtual clock at 1,000,000 s and goes back to the real clock afterwards.
class ElapsedTest : public ::testing::Test {
protected:
  void SetUp() override { Clock::useVirtual(1000000.0); }
  void TearDown() override { Clock::useReal(); }
};

// The watch is done only once strictly more than its period has passed: 0.25 s is not enough,
// 0.251 s is. The first done clears started and keeps answering true.
TEST_F(ElapsedTest, GlobalWatchIsStrictAndStaysDone) {
  Elapsed::start(0.25);
  EXPECT_TRUE(Elapsed::started);
  Clock::advance(0.25);
  EXPECT_FALSE(Elapsed::done()) << "exactly the period is not yet over";
  Clock::advance(0.001);
  EXPECT_TRUE(Elapsed::done());
  EXPECT_FALSE(Elapsed::started);
  EXPECT_TRUE(Elapsed::done());
  Elapsed::start(1.0);  // a new start overwrites the running watch
  EXPECT_FALSE(Elapsed::done());
}

// An instance that was never started counts as done at once.
TEST_F(ElapsedTest, NeverStartedInstanceIsDoneAtOnce) {
  ElapsedInstance w(5.0);
  EXPECT_TRUE(w.done());
}

// A zero or negative period keeps 2.0. After reset, 0.4 s is not enough, and 0.6 s since the reset
// is more than 0.5.
TEST_F(ElapsedTest, StartKeepsThePeriodUnlessGivenAPositiveOne) {
  ElapsedInstance w(2.0);
  for (double p : {0.0, -1.0}) {
    w.start(p);
    EXPECT_DOUBLE_EQ(w.maxtime, 2.0);
  }
  w.start(0.5);
  EXPECT_DOUBLE_EQ(w.maxtime, 0.5);
  Clock::advance(0.4);
  EXPECT_FALSE(w.done());
  w.reset();
  Clock::advance(0.4);
  EXPECT_FALSE(w.done()) << "reset restarts with the same period";
  Clock::advance(0.2);
  EXPECT_TRUE(w.done());
}

}  // namespace
