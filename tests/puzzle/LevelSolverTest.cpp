// The level solver on small levels whose answers are worked out by hand.
#include "LevelSolver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

LevelRecord level(const std::string& grid, int masks = 0, int time = 0) {
  LevelRecord l;
  l.key = 1;
  l.data = grid;
  l.masks = masks;
  l.time = time;
  return l;
}

LevelReport check(const LevelRecord& l, bool special = false) {
  LevelSolver solver(l.data, LevelSolver::rulesOf(l, special));
  return solver.check(l);
}

bool mentions(const LevelReport& report, const std::string& text) {
  return std::any_of(report.faults.begin(), report.faults.end(),
                     [&](const std::string& f) { return f.find(text) != std::string::npos; });
}

using A = SolverAction;

}  // namespace

TEST(LevelSolver, LevelsThatCannotBeWon) {
  struct Case {
    const char* name;
    LevelRecord level;
    bool someWay;  // a win is reachable with luck or by another start, just not for sure
  };
  const Case cases[] = {
      // Each red sits behind a broken cell: the first one fetched strands the mask.
      {"a colour's second cell cut off by a broken cell", level("red-BB-SS-BB-red"), false},
      {"the only route passes an eject cell", level("red-SS-EJ-red"), false},
      {"more fire asked than neutral and mean cells hold", level("red-SS-red-NN", 2), false},
      // The automatic cell may throw the mask onto the eject cell on its way to the second red.
      {"an automatic cell beside an eject cell on the only route", level("red-SS-AU-red\n--EJ-"), true},
      {"no colour, so the gather phase never begins", level("SS-NN"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelReport report = check(c.level);
    ASSERT_EQ(report.starts.size(), 1u);
    EXPECT_FALSE(report.starts[0].winnable);
    EXPECT_EQ(report.starts[0].luckyMoves >= 0, c.someWay);
  }
}

TEST(LevelSolver, DeadEndsAreFaultsEvenWhenTheLevelCanBeWon) {
  // Stepping from the broken cell onto the automatic cell leaves it without a way out.
  LevelReport stuck = check(level("red-SS-red-BB-AU"));
  EXPECT_TRUE(stuck.starts[0].winnable);
  EXPECT_TRUE(mentions(stuck, "automatic cell at row 1 column 5 can be reached with no open direction"));

  // Past the broken cell two automatic cells hand the mask to each other for ever.
  LevelReport loop = check(level("red-SS-red-BB-AU-AU"));
  EXPECT_TRUE(loop.starts[0].winnable);
  EXPECT_TRUE(mentions(loop, "automatic cells from row 1 column 5 only lead to one another"));

  // Fetching the red behind the broken cell before the other one strands the mask there.
  LevelReport cut = check(level("SS-red\nBB-\nred-"));
  EXPECT_TRUE(mentions(cut, "a dead end"));

  // A broken cell on a ring can be crossed in any order.
  LevelReport ring = check(level("SS-BB-red\nNN--NN\nred-NN-NN"));
  EXPECT_TRUE(ring.faults.empty()) << ring.faults.front();
  EXPECT_TRUE(ring.starts[0].winnable);
}

TEST(LevelSolver, FastestPlansAreTimedAtTheAnimationsPace) {
  struct Case {
    const char* name;
    LevelRecord level;
    int moves;  // of the fastest plan
    int fewest;
    double gather;
  };
  const Case cases[] = {
      // Pair left then right, gather one step further, walk back: 3 + 3 moves, 3 moves and a last flame timed.
      {"plain", level("red-SS-red-NN-NN"), 6, 6, 2.0},
      // The teleport costs no move and 1.3 s; the last red is confirmed next to the neutral cell.
      {"teleports", level("red-SS-TT\n--\nTT-NN-red"), 8, 8, 3.3},
      // Leaving the iron cell on the way home costs 2 s more.
      {"iron", level("red-SS-IR-red-NN"), 8, 8, 4.5},
      // Two steps back to the pause cell first: its 5 s hold the timer until the fire rises,
      // and once more over the last step home.
      {"pause", level("red-SS-PP-red-NN-NN"), 10, 8, 1.5},
      // A pause cell holds the timer once per fire. Out: 0.5 s to the first pause cell, 6 s of
      // walking of which its 5 s hold all but 1, then the last flame. Home: 3 s to the second
      // pause cell, whose hold covers the last 4 s.
      {"pauses once per fire", level("red-SS-red-PP-RO-RO-RO-RO-RO-PP-RO-RO-RO-RO-RO-NN"), 30, 30, 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelReport report = check(c.level);
    EXPECT_TRUE(report.faults.empty());
    ASSERT_EQ(report.starts.size(), 1u);
    EXPECT_TRUE(report.starts[0].winnable);
    EXPECT_EQ(report.starts[0].moves, c.moves);
    EXPECT_EQ(report.starts[0].luckyMoves, c.fewest);
    EXPECT_DOUBLE_EQ(report.starts[0].gatherSeconds, c.gather);
    EXPECT_EQ(report.starts[0].budget, 12);
  }
}

TEST(LevelSolver, BudgetsFollowTheGamesArithmetic) {
  Map grid("budget", [](int) { return 0; });
  grid.load("red-SS-red-NN-NN");
  // 50 × 1.1 is a hair above 55 in doubles, and still 55 s, as in the game.
  EXPECT_EQ(LevelSolver::budget(level("", 0, 50), grid, false), 55);
  EXPECT_EQ(LevelSolver::budget(level("", 0, 10), grid, false), 11);
  EXPECT_EQ(LevelSolver::budget(level("", 0, 50), grid, true), 53);
  EXPECT_EQ(LevelSolver::budget(level("", 0, 30), grid, false, true), 37);
  EXPECT_EQ(LevelSolver::budget(level("", 0, 0), grid, true), 12);

  // The same plain level with "t" 2: 3 s, too short for its 2 s gather phase.
  LevelReport tight = check(level("red-SS-red-NN-NN", 0, 2));
  EXPECT_EQ(tight.starts[0].padBudget, 3);
  EXPECT_GT(tight.starts[0].gatherSeconds * 2, tight.starts[0].padBudget);
}

TEST(LevelSolver, PlansFromAMomentOfPlay) {
  // The teleport level, standing on the second teleport with the left red waiting for its twin.
  LevelRecord l = level("red-SS-TT\n--\nTT-NN-red");
  LevelSolver solver(l.data, LevelSolver::rulesOf(l, false));
  PlayPosition at;
  at.cell = 3;  // TT at row 3, column 1
  at.pendingCell = 0;
  SolverPlan plan = solver.plan(at);
  ASSERT_TRUE(plan.winnable);
  std::vector<A> actions;
  for (const PlanStep& step : plan.steps) actions.push_back(step.action);
  // The neutral cell turned mean on the way back gives its fire when activated.
  EXPECT_EQ(actions, (std::vector<A>{A::Right, A::Right, A::Activate, A::Left, A::Activate, A::Left, A::Activate,
                                     A::Left, A::Activate}));
  EXPECT_EQ(plan.steps.back().expectedCell, -1);
  EXPECT_EQ(plan.moves, 5);
  EXPECT_DOUBLE_EQ(plan.gatherSeconds, 3.3);

  // In the gather phase on the neutral cell just turned mean: take its fire first.
  PlayPosition gathering;
  gathering.cell = 4;
  gathering.confirmedColours = {"red"};
  gathering.gathering = true;
  gathering.standingOnMean = true;
  gathering.timeLeft = 2.5;
  SolverPlan home = solver.plan(gathering);
  ASSERT_TRUE(home.winnable);
  EXPECT_EQ(home.steps.front().action, A::Activate);
  EXPECT_DOUBLE_EQ(home.gatherSeconds, 0.5 + 0.5 + 1.3 + 0.5);
  EXPECT_FALSE(home.fitsTime);

  // On a weird detour every way leads back to the stored cell, by chance.
  LevelRecord w = level("red-SS-WW-red");
  LevelSolver weird(w.data, LevelSolver::rulesOf(w, false));
  PlayPosition detour;
  detour.storedCell = 2;
  detour.weirdMode = true;
  SolverPlan back = weird.plan(detour);
  ASSERT_TRUE(back.winnable);
  EXPECT_TRUE(back.steps.front().random);
  EXPECT_EQ(back.steps.front().expectedCell, 2);
}

TEST(LevelSolver, RandomCellsThatAlwaysLetTheMaskOn) {
  // A mad teleport may pick itself or the plain teleport: either way a win stays in reach.
  LevelReport mad = check(level("red-SS-MT\n--\nTT-NN-red"));
  EXPECT_TRUE(mad.faults.empty());
  EXPECT_TRUE(mad.starts[0].winnable);

  // Back-to-start with two starts: chance picks either one.
  LevelReport back = check(level("SS-red-BT\n--NN\nSS-red-NN"));
  ASSERT_EQ(back.starts.size(), 2u);
  EXPECT_TRUE(back.starts[0].winnable && back.starts[1].winnable);

  // The labyrinths: no colours, any exit kind wins.
  LevelReport labyrinth = check(level("SS-NN-WW-NN-AZ"), true);
  EXPECT_TRUE(labyrinth.starts[0].winnable);
  EXPECT_EQ(labyrinth.starts[0].luckyMoves, 4);
}
