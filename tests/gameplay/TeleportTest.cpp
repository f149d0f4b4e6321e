// Teleports jump to the next number of the level, wrapping; mad teleports to any.
#include "GameError.h"
#include "GameplaySupport.h"
#include "platform/Clock.h"

using namespace gameplay_test;

namespace {

class Teleports : public GameplayFixture {
protected:
  void SetUp() override {
    GameplayFixture::SetUp();
    useChapters("teleports");
  }
  int here() { return game()->curCell->state.teleportId; }
};

TEST_F(Teleports, EachJumpsToTheNextNumberAndTheLastToTheFirst) {
  AppStateGame* s = play(6, 1);
  ASSERT_TRUE(right());
  ASSERT_EQ(here(), 1);
  const double t0 = platform::Clock::now();
  ASSERT_TRUE(activate());
  // White in 0.9 s, the new cell drawn, white gone after 0.1 s and 0.3 s more.
  EXPECT_NEAR(platform::Clock::now() - t0, 1.3, 0.1);
  EXPECT_EQ(here(), 2);
  EXPECT_NEAR(s->blank->alpha, 0, 1e-9);
  ASSERT_TRUE(activate());
  EXPECT_EQ(here(), 3);
  ASSERT_TRUE(activate());
  EXPECT_EQ(here(), 1);
  EXPECT_EQ(s->steps, 1) << "a jump is no move";
}

TEST_F(Teleports, MadTeleportsJoinTheOrderAndPickAnyNumberTheirOwnIncluded) {
  play(6, 2);  // SS TT1 TT2 TT3 / MT(20) MT(21) NN NN
  ASSERT_TRUE(right());
  ASSERT_TRUE(right());
  ASSERT_TRUE(right());
  ASSERT_EQ(here(), 3);
  ASSERT_TRUE(activate());
  EXPECT_EQ(here(), 20);

  const std::vector<int> order = {1, 2, 3, 20, 21};
  for (int draw = 0; draw < 5; ++draw) {
    ASSERT_EQ(game()->curCell->type.index(), CellType::MADTELEPORT);
    int bound = -1;
    AppStateGame::random = [&](int b) {
      bound = b;
      return draw;
    };
    const int from = here();
    ASSERT_TRUE(activate());
    EXPECT_EQ(bound, 5);
    EXPECT_EQ(here(), order[draw]) << "draw " << draw << " from " << from;
    AppStateGame::random = {};
    // Back onto a mad teleport for the next draw: 21 follows 20, 1 follows 21.
    while (here() != 20) ASSERT_TRUE(activate());
  }
  ASSERT_TRUE(right());  // from 20 onto 21
  AppStateGame::random = [](int) { return 4; };
  ASSERT_TRUE(activate());
  EXPECT_EQ(here(), 21) << "its own number";
}

TEST_F(Teleports, ANumberMissingFromTheOrderIsReportedWithItsPlace) {
  AppStateGame* s = play(6, 1);
  ASSERT_TRUE(right());
  s->curCell->state.teleportId = 7;
  try {
    s->playAction();
    FAIL() << "no error";
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "unknown Teleport ! [7,6,1]");
  }
}

}  // namespace
