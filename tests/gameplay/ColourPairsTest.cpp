// Confirming colours in pairs, and the end of the colour phase with and without a
// timer, for beginners and for seasoned players.
#include "ColorBar.h"
#include "GameplaySupport.h"
#include "StepsBar.h"

using namespace gameplay_test;

namespace {

class ColourPairs : public GameplayFixture {
protected:
  void SetUp() override {
    GameplayFixture::SetUp();
    useChapters("pairs");
  }
  // Level 1: red(0) SS(1) red(2) / blue(3) hole blue(5).
  CellRecord& cell(int idx) { return *game()->map->getCell(idx)->cell; }
  // The colours the bar still lists.
  std::vector<std::string> open() {
    std::vector<std::string> colours;
    for (const auto& [pic, marker] : game()->colorBar->pics) colours.push_back(pic);
    return colours;
  }
};

TEST_F(ColourPairs, APairOfOneColourIsConfirmedAndTheOtherColourStaysOpen) {
  AppStateGame* s = play(5, 1);
  ASSERT_TRUE(left());
  ASSERT_TRUE(activate());
  EXPECT_EQ(s->lastActivated, &cell(0));
  EXPECT_TRUE(cell(0).state.active);
  EXPECT_FALSE(cell(0).state.ok);
  ASSERT_TRUE(right());
  ASSERT_TRUE(right());
  const int flameups = plays("flameup");
  ASSERT_TRUE(activate());
  EXPECT_TRUE(cell(0).state.ok);
  EXPECT_TRUE(cell(2).state.ok);
  EXPECT_EQ(s->lastActivated, nullptr);
  EXPECT_EQ(open(), std::vector<std::string>{"blue"});
  EXPECT_FALSE(s->gathering);
  EXPECT_FALSE(s->currentlyPlayingAction);
  EXPECT_EQ(plays("flame"), 1);
  EXPECT_EQ(plays("flameup"), flameups + 1);
}

TEST_F(ColourPairs, AnotherColourDropsThePendingOneAndThePendingCellItselfDoesNothing) {
  AppStateGame* s = play(5, 1);
  ASSERT_TRUE(left());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(down());
  ASSERT_TRUE(activate());
  EXPECT_FALSE(cell(0).state.active) << "the red one is dropped";
  EXPECT_TRUE(cell(3).state.active);
  EXPECT_EQ(s->lastActivated, &cell(3));

  // The pending cell again: nothing happens, play goes on at once.
  const int flames = plays("flame");
  g.h().keyPress(platform::KeyCode::SPACE);
  g.h().step(2);
  EXPECT_TRUE(s->state.is<S::ChooseMove>());
  EXPECT_FALSE(s->currentlyPlayingAction);
  EXPECT_EQ(s->lastActivated, &cell(3));
  EXPECT_EQ(plays("flame"), flames);

  // The dropped red one can start a pair again, and the blue one goes.
  ASSERT_TRUE(up());
  ASSERT_TRUE(activate());
  EXPECT_EQ(s->lastActivated, &cell(0));
  EXPECT_FALSE(cell(3).state.active);
}

// A beginner's first colour asks for its twin on the help line, which stays through
// the rising flame, moves and other lines until the pair is confirmed; a colour that
// drops the pending one starts its own pair and asks again.
TEST_F(ColourPairs, TheTwinLineStaysUntilThePairIsConfirmed) {
  AppStateGame* s = play(5, 1, {{"levelCount", 2}});
  const std::string twin = text("find_pair");
  auto helpLine = [&] { return s->help->txt->text(); };
  ASSERT_TRUE(left());
  ASSERT_TRUE(activate());
  EXPECT_EQ(helpLine(), twin);
  g.h().runFor(2);
  EXPECT_EQ(helpLine(), twin) << "the rising flame's end took it";

  ASSERT_TRUE(down());  // blue: drops the red one and asks for its own twin
  ASSERT_TRUE(activate());
  EXPECT_EQ(s->lastActivated, &cell(3));
  EXPECT_EQ(helpLine(), twin);

  // On the way: through the slide, and past a line that takes the help line's place.
  ASSERT_TRUE(up());
  EXPECT_EQ(helpLine(), twin);
  g.h().keyPress(platform::KeyCode::RIGHT);
  g.h().step(4);
  EXPECT_TRUE(s->keypressed) << "the mask is still sliding";
  EXPECT_EQ(helpLine(), twin);
  ASSERT_TRUE(until<S::ChooseMove>());
  s->help->write(text("activate"), s->app->stageHeight - 50);
  ASSERT_TRUE(right());
  ASSERT_TRUE(down());
  EXPECT_EQ(helpLine(), twin);

  ASSERT_TRUE(activate());  // blue's twin: confirmed
  EXPECT_EQ(s->lastActivated, nullptr);
  EXPECT_EQ(helpLine(), "");
  ASSERT_TRUE(up());
  EXPECT_EQ(helpLine(), "");
}

// From the sixth won level on no line asks for the twin.
TEST_F(ColourPairs, NoTwinLineOnceSixLevelsAreWon) {
  AppStateGame* s = play(5, 1, {{"levelCount", 6}});
  ASSERT_TRUE(left());
  ASSERT_TRUE(activate());
  EXPECT_NE(s->lastActivated, nullptr);
  EXPECT_EQ(s->help->txt->text(), "");
  ASSERT_TRUE(right());
  EXPECT_EQ(s->help->txt->text(), "");
}

}  // namespace
