/*
 * Tests Map, which reads grid text into cell records: rows are split on newlines and cells on
 * dashes, and an empty cell is a hole. The records go into an index table of numbered cells, each
 * with left, right, up and down neighbour indices or -1 for none. Map also numbers teleports,
 * lists colours and kinds, and counts neutral cells, from which it derives the required fire and
 * the time budget. Its second argument is a chooser called with a bound, which load uses to pick
 * among several start cells.
 */
#include "GameError.h"
#include "Map.h"

#include <gtest/gtest.h>

namespace {

// Always picks the first choice, so starts and mean cells repeat.
int first(int) { return 0; }

// The neighbour indices in left, right, up, down order, with -1 where there is none.
std::vector<int> sides(const NeighbourEntry& e) { return {e.left, e.right, e.up, e.down}; }

}  // namespace

TEST(Map, ReadsTheExampleGrid) {
  Map grid("chapter", first);
  // A 3x3 grid whose second row begins with a hole.
  CellRecord* start = grid.load("SS-NN-red\n-BB-red\nNN-TT1-MT");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->pic, "SS");
  EXPECT_EQ(grid.colTotal, 3);
  EXPECT_EQ(grid.rowTotal, 3);
  // isWalkable takes column then row: (0, 1) is the hole, and (0, 3) lies below the last row.
  EXPECT_FALSE(grid.isWalkable(0, 1));
  EXPECT_TRUE(grid.isWalkable(1, 1));
  EXPECT_FALSE(grid.isWalkable(0, 3));
  // getCells is indexed by grid position and keeps a null for the hole, unlike the numbering of
  // getCell.
  EXPECT_EQ(grid.getCells()[3], nullptr);
  // Each coloured cell adds its colour, so a colour appears once per cell.
  EXPECT_EQ(grid.getColors(), (std::vector<std::string>{"red", "red"}));
  EXPECT_EQ(grid.neutralCount, 2);

  // Cells are numbered in reading order without the hole: BB is 3, the lower NN 5.
  NeighbourEntry* broken = grid.getCell(3);
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->cell->pic, "BB");
  EXPECT_EQ(broken->cell->particleSystem, "broken");
  EXPECT_TRUE(broken->cell->state.isBroken);
  // Working from the numbering 0 SS, 1 NN, 2 red, 3 BB, 4 red, 5 NN, 6 TT1, 7 MT: BB has the hole
  // on its left, 4 on its right, 1 above and 6 below.
  EXPECT_EQ(sides(*broken), (std::vector<int>{-1, 4, 1, 6}));
  NeighbourEntry* lowerNeutral = grid.getCell(5);
  EXPECT_EQ(sides(*lowerNeutral), (std::vector<int>{-1, 6, -1, -1}));  // the hole is above it
  // The record's own down link is null because the hole lies under the start.
  EXPECT_EQ(grid.getCell(0)->cell->down, nullptr);
  EXPECT_TRUE(grid.getCell(2)->cell->state.isHappy);

  // TT1 is numbered 1 and MT 20, and getTeleport looks up cells by these numbers.
  EXPECT_EQ(grid.getTelOrder(), (std::vector<int>{1, 20}));
  EXPECT_EQ(grid.getTeleport(20)->pic, "MT");
  EXPECT_EQ(grid.getTeleport(2), nullptr);
  // An index past the table gives nullptr.
  EXPECT_EQ(grid.getCell(99), nullptr);
}

TEST(Map, RowsAndHoles) {
  struct Case {
    const char* name;
    const char* text;
    int cols, rows, cells;
  };
  const Case cases[] = {
      {"blank lines between rows are skipped", "SS-NN\n\n  \r\nNN-NN\n", 2, 2, 4},
      {"carriage returns do no harm", "SS-NN\r\nNN-NN\r\n", 2, 2, 4},
      {"one column has no dashes", "SS\nNN\n\nNN", 1, 3, 3},
      {"a lone dash is a row of two holes", "SS-NN\n-\nNN-NN", 2, 3, 4},
      {"an empty text", "", 0, 0, 0},
      {"blank lines only", "\n  \n\t\n", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map grid("m", first);
    grid.load(c.text);
    EXPECT_EQ(grid.colTotal, c.cols);
    EXPECT_EQ(grid.rowTotal, c.rows);
    EXPECT_EQ(int(grid.indexTable.size()), c.cells);
  }

  Map blank("m", first);
  // With no start cell load returns null. Fire is then 0, useTime is false and getTime is -1.
  EXPECT_EQ(blank.load("\n\n"), nullptr);
  EXPECT_EQ(blank.getRequiredFire(), 0);
  EXPECT_FALSE(blank.useTime());
  EXPECT_EQ(blank.getTime(), -1);

  Map gap("m", first);
  gap.load("SS\n\nNN");
  // Row neighbours follow the kept lines, so the skipped line leaves no gap.
  EXPECT_EQ(gap.getCell(0)->down, 1);  // skipped lines leave the rows neighbours
  EXPECT_EQ(gap.getCell(1)->up, 0);
}

TEST(Map, WrongRowLengthFailsWithTheWrittenMessage) {
  Map grid("m", first);
  try {
    grid.load("SS-NN-NN\nNN- red\n");
    FAIL() << "no error";
  } catch (const GameError& e) {
    // The message lists the cells of the short row trimmed, along with the column count of the
    // first row.
    EXPECT_STREQ(e.what(), "wrong number of cells ( 2):[NN, red] (need=3)");
  }
  EXPECT_THROW(grid.load("SS-NN-NN\n-"), GameError);
  // A failed load leaves the index table empty.
  EXPECT_TRUE(grid.indexTable.empty());
}

TEST(Map, TeleportsAreNumberedInReadingOrder) {
  Map grid("m", first);
  grid.load("SS-TT5-MT\nTT1-TT-red");
  // Teleports get 1, 2, 3 in reading order whatever number they are written with, and MT gets 20.
  EXPECT_EQ(grid.getTelOrder(), (std::vector<int>{1, 2, 3, 20}));
  EXPECT_EQ(grid.getTeleport(1)->pic, "TT5");
  EXPECT_EQ(grid.getTeleport(2)->pic, "TT1");
  EXPECT_EQ(grid.getTeleport(20)->state.teleportId, 20);
  EXPECT_EQ(grid.getCell(0)->cell->state.teleportId, -1);
  // Teleports of different written numbers count as different kinds; colours not at all.
  std::vector<std::string> kinds;
  for (const CellType& t : grid.getTypes()) kinds.push_back(t.toString());
  // getTypes lists each kind once in first-seen order. A TT with no number reads as TELEPORT(0),
  // and colour cells add no kind.
  EXPECT_EQ(kinds, (std::vector<std::string>{"START", "TELEPORT(5)", "MADTELEPORT", "TELEPORT(1)", "TELEPORT(0)"}));
}

TEST(Map, RequiredFireFollowsTheNeutralCells) {
  // expected[n] is the required fire for a start with n neutral cells stacked under it.
  const int expected[] = {0, 1, 1, 1, 1, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6};
  for (int n = 0; n <= 15; ++n) {
    std::string text = "SS";
    for (int k = 0; k < n; ++k) text += "\nNN";
    Map grid("m", first);
    grid.load(text);
    EXPECT_EQ(grid.getRequiredFire(), expected[n]) << n << " neutral cells";
  }
}

TEST(Map, TimeBudget) {
  // Six neutral cells at distances 1, 1, 2, 2, 3, 3 from the start: 1 + 4 + 4 + 8.
  Map six("m", first);
  six.load("NN-NN-NN-SS-NN-NN-NN");
  // Six neutral cells give fire 3, matching expected[6] in the table test above.
  EXPECT_EQ(six.getRequiredFire(), 3);
  EXPECT_EQ(six.getTime(), 17);
  EXPECT_TRUE(six.useTime());

  // Diagonal distances are rounded up: sqrt(2) counts as 2.
  Map diagonal("m", first);
  diagonal.load("SS-IR-IR\nIR-NN-NN\nIR-NN-NN\nIR-NN-NN");
  // Distances 2, 3, 3, 3, 4, 4 (sorted); fire 3 takes 2, 3, 3: 1 + 8 + 12 + 12.
  EXPECT_EQ(diagonal.getTime(), 33);

  // Ten neutral cells or more use the smaller factor: 1.5 * 1.5 per unit.
  Map ten("m", first);
  ten.load("SS-NN-NN-NN-NN-NN-NN-NN-NN-NN-NN");
  // Ten neutral cells give fire 4, matching expected[10], so the four nearest cells, at distances
  // 1 to 4, are timed.
  EXPECT_EQ(ten.getRequiredFire(), 4);
  EXPECT_EQ(ten.getTime(), 1 + 3 + 5 + 7 + 9);  // ceil(2.25 d) for d = 1..4

  Map five("m", first);
  five.load("SS-NN-NN-NN-NN-NN");
  EXPECT_EQ(five.getRequiredFire(), 2);
  EXPECT_EQ(five.getTime(), 12);

  Map none("m", first);
  // No start cell means no start to measure distances from, so no time is given.
  EXPECT_EQ(none.load("NN-NN"), nullptr);
  EXPECT_EQ(none.getTime(), -1);
}

TEST(Map, RandomStartPicksAmongStarts) {
  int asked = 0;
  // The chooser records its bound and picks the last choice. Both starts are offered (bound 2),
  // and the second one, cell 3, is used.
  Map grid("m", [&](int bound) {
    asked = bound;
    return bound - 1;
  });
  CellRecord* start = grid.load("SS-NN\nNN-SS");
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(start->idx, 3);
  EXPECT_EQ(grid.starts.size(), 2u);
}

TEST(Map, RemoveCellInTheMiddleOfARow) {
  Map grid("m", first);
  grid.load("SS-BB-NN\nNN-NN-NN");
  // Removing cell 1 clears the links of its table neighbours 0, 2 and 4.
  grid.removeCell(1);
  EXPECT_EQ(grid.getCell(1), nullptr);
  EXPECT_EQ(grid.getCell(0)->right, -1);
  EXPECT_EQ(grid.getCell(2)->left, -1);
  EXPECT_EQ(grid.getCell(4)->up, -1);
  // The record keeps its own links; only the table forgets it.
  EXPECT_EQ(grid.getCell(0)->cell->right->pic, "BB");
  grid.removeCell(1);  // a second removal is harmless
}

TEST(Map, AddMeanTakesANeutralCell) {
  Map grid("m", first);
  grid.load("SS-NN-NN");
  CellRecord* firstNeutral = grid.neutrals.front();
  // addMean turns the first neutral record mean and drops it from neutrals. Once none are left it
  // returns false, and neutralCount keeps its loaded value of 2.
  EXPECT_TRUE(grid.addMean());
  EXPECT_TRUE(firstNeutral->state.isMean);
  EXPECT_EQ(grid.neutrals.size(), 1u);
  EXPECT_TRUE(grid.addMean());
  EXPECT_FALSE(grid.addMean());
  EXPECT_EQ(grid.neutralCount, 2);
}
