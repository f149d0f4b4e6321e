// Plans as the game screen plays them: fire is only given when a mean cell is
// activated, so a plan that counts a cell's fire activates it there.
#include "LevelSolver.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using A = SolverAction;

TEST(LevelSolverFire, EveryFireCountedIsActivatedWhereItIsTaken) {
  struct Case {
    const char* grid;
    int fire;
  };
  const Case cases[] = {
      {"NN-SS-NN\n-red-\nNN-red-NN", 1},
      {"red-SS-red\nNN-NN-NN", 2},
      {"SS-red-NN-red-NN-NN", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    LevelSolver solver(c.grid, SolverRules{c.fire, false});
    PlayPosition start;
    start.cell = solver.grid().getStart()->idx;
    const SolverPlan plan = solver.plan(start);
    ASSERT_TRUE(plan.winnable);
    // Follows the plan on the grid, noting the neutral cells it activates.
    std::set<int> drained;
    int at = start.cell;
    for (const PlanStep& step : plan.steps) {
      ASSERT_FALSE(step.random);
      if (step.action == A::Activate) {
        const CellRecord* cell = solver.grid().getCell(at)->cell;
        if (cell->type == CellType::NEUTRAL) drained.insert(at);
      } else {
        at = step.expectedCell;
      }
    }
    EXPECT_EQ(int(drained.size()), c.fire) << "the plan takes fire it never activates";
    EXPECT_EQ(plan.steps.back().action, A::Activate);
    EXPECT_EQ(plan.steps.back().expectedCell, -1);
  }
}

}  // namespace
