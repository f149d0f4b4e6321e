// The fire counter, the colour bar and the flame holder on the real stage, with
// the game's own sheet and effect descriptions.
#include <string>
#include <vector>

#include "ASParticleSystem.h"
#include "ColorBar.h"
#include "Flame.h"
#include "GameError.h"
#include "GameWidgetsSupport.h"
#include "StepsBar.h"

using namespace gamewidgets_test;

namespace {

using Bars = GameWidgets;

// A StepsBar built with 3 shows "3". Each loose() counts one down, and the count keeps going below
// zero.
TEST_F(Bars, FireCounterCountsDownPastZero) {
  auto bar = std::make_shared<StepsBar>(3);
  layer()->addChild(bar);
  EXPECT_EQ(bar->txt->text(), "3");
  EXPECT_FALSE(bar->checkLoose());
  // The number sits 20 to the right of the head, in a field 100 wide.
  EXPECT_DOUBLE_EQ(bar->txt->x, bar->head->width() + 20);
  EXPECT_EQ(bar->txt->fieldWidth(), 100);

  // Each pair is the text after one more loose() and whether checkLoose() should then report the
  // steps as used up: it is true at 0 and below.
  const std::vector<std::pair<std::string, bool>> afterEach = {{"2", false}, {"1", false}, {"0", true}, {"-1", true}};
  for (const auto& [shown, all] : afterEach) {
    bar->loose();
    EXPECT_EQ(bar->txt->text(), shown);
    EXPECT_EQ(bar->checkLoose(), all) << shown;
  }

  // A bar built at 0 is already used up, with no loose() call.
  EXPECT_TRUE(StepsBar(0).checkLoose());
}

// Each test gets a group inside a tile layer on the "sd/sd" sheet. The helpers read the group's
// children in order.
class ColorBars : public GameWidgets {
protected:
  void SetUp() override {
    GameWidgets::SetUp();
    ui = tileLayer("sd/sd");
    group = groupIn(*ui);
  }
  std::vector<double> xs() const {
    std::vector<double> out;
    for (const auto& tile : group->children()) out.push_back(tile->x);
    return out;
  }
  std::vector<std::string> tiles() const {
    std::vector<std::string> out;
    // The cast takes every child of the group to be a TileSprite.
    for (const auto& tile : group->children()) out.push_back(static_cast<platform::TileSprite&>(*tile).tile());
    return out;
  }
  platform::TileLayerPtr ui;
  platform::TileGroupPtr group;
};

TEST_F(ColorBars, TilesAreCentredOnTheStageAndRecentredAsColoursGo) {
  // Four entries with red twice give three colours, drawn in first-seen order.
  ColorBar bar({"red", "blue", "red", "green"}, group);
  EXPECT_EQ(bar.count, 3) << "a colour listed twice is one colour";
  bar.draw();
  EXPECT_EQ(tiles(), (std::vector<std::string>{"done_red", "done_blue", "done_green"}));
  // Tiles 28 wide, 10 apart, about the centre 640 of a 1280 stage.
  EXPECT_EQ(xs(), (std::vector<double>{598, 636, 674}));
  // The bar sits 28 (the tile height) plus 60 above the bottom of the 720 stage, and every tile
  // shares that y.
  EXPECT_DOUBLE_EQ(bar.y, 720 - 28 - 60);
  for (const auto& tile : group->children()) EXPECT_DOUBLE_EQ(tile->y, bar.y);

  bar.confirmColor("blue");
  bar.update(false, "");
  EXPECT_EQ(tiles(), (std::vector<std::string>{"done_red", "done_green"}));
  // With one tile fewer, the remaining tiles move right by half of the 38 step: 598 becomes 617.
  EXPECT_EQ(xs(), (std::vector<double>{617, 655}));
  EXPECT_FALSE(bar.checkWin());

  bar.confirmColor("red");
  bar.confirmColor("green");
  EXPECT_TRUE(bar.checkWin());
  // With every colour confirmed, even a request for a flame leaves the group empty.
  bar.update(true, "red");
  EXPECT_EQ(group->numChildren(), 0);
}

TEST_F(ColorBars, AColourOnFourCellsCountsOnce) {
  // Two colours over six cells give a count of 2.
  ColorBar bar({"red", "red", "red", "red", "blue", "blue"}, group);
  ASSERT_EQ(bar.count, 2);
  bar.confirmColor("red");
  bar.confirmColor("red");  // the second pair of red cells
  // The second red confirm leaves the count at 1, and confirming the unlisted purple changes
  // nothing: the count is still 0 from blue.
  EXPECT_EQ(bar.count, 1);
  EXPECT_FALSE(bar.checkWin()) << "blue is still open";
  bar.confirmColor("blue");
  EXPECT_TRUE(bar.checkWin());
  bar.confirmColor("purple");  // never listed
  EXPECT_EQ(bar.count, 0);
}

TEST_F(ColorBars, FlameMarksTheOpenPairOnlyWhileItsColourIsListed) {
  ColorBar bar({"red", "blue"}, group);
  bar.draw();
  bar.update(true, "blue");
  ASSERT_EQ(tiles(), (std::vector<std::string>{"done_red", "done_blue", "flame"}));
  const auto& blue = tileAt(*group, 1);
  const auto& flame = tileAt(*group, 2);
  EXPECT_DOUBLE_EQ(flame.x, blue.x);
  // The flame shares the blue tile's x and sits 2 above it: half of each tile's height apart plus
  // 2.
  EXPECT_DOUBLE_EQ(flame.y, blue.y - blue.height() * 0.5 - flame.height() * 0.5 - 2);

  // update with false removes the flame but keeps the colour tiles.
  bar.update(false, "blue");
  EXPECT_EQ(tiles(), (std::vector<std::string>{"done_red", "done_blue"}));

  bar.confirmColor("blue");
  // Once blue is confirmed, its tile goes, and no flame is drawn for it.
  bar.update(true, "blue");
  EXPECT_EQ(tiles(), (std::vector<std::string>{"done_red"}));

  bar.dispose();
  EXPECT_EQ(group->numChildren(), 0);
}

TEST_F(ColorBars, DisabledBarDoesNothingAndNeverWins) {
  auto mine = std::make_shared<platform::TileSprite>(*ui, "flame");
  group->addChild(mine);
  // The false third argument builds a disabled bar. It makes no pictures, draws nothing, never
  // wins, and on dispose leaves the tile the test put in the group.
  ColorBar bar({"red", "blue"}, group, false);
  EXPECT_TRUE(bar.pics.empty());
  bar.draw();
  bar.update(true, "red");
  bar.confirmColor("red");
  bar.confirmColor("blue");
  EXPECT_FALSE(bar.checkWin());
  bar.dispose();
  ASSERT_EQ(group->numChildren(), 1);
  EXPECT_EQ(group->children()[0], mine);
  // Even a disabled bar with no colours does not win.
  EXPECT_FALSE(ColorBar({}, group, false).checkWin());
}

TEST_F(ColorBars, LevelWithoutColoursIsWonAtOnce) {
  // An enabled bar with no colours draws nothing and has won from the start.
  ColorBar bar({}, group);
  bar.draw();
  EXPECT_EQ(group->numChildren(), 0);
  EXPECT_TRUE(bar.checkWin());
}

TEST_F(ColorBars, GroupOutsideAnyLayerIsAClearError) {
  ColorBar bar({"red"}, std::make_shared<platform::TileGroup>());
  // draw, not the constructor, throws when the group sits in no tile layer.
  EXPECT_THROW(bar.draw(), GameError);
}

TEST_F(Bars, FlameShowsOneEffectAndSwitchesItOff) {
  auto flame = std::make_shared<Flame>();
  layer()->addChild(flame);
  // off with no effect shown is harmless.
  flame->off();  // nothing shown yet
  EXPECT_EQ(flame->numChildren(), 0);

  flame->on("red.plist");
  ASSERT_TRUE(flame->currentFlame);
  EXPECT_EQ(flame->getChildAt(0), flame->currentFlame);
  // After ten steps on the stage, the effect has emitted particles.
  harness->step(10);
  EXPECT_GT(flame->currentFlame->particleCount, 0) << "the effect runs on the stage";

  auto first = flame->currentFlame;
  // Calling on twice keeps both effects as children. off then removes only the current one, so the
  // first stays.
  flame->on("blue.plist");  // without off: both stay, the second is the one known
  ASSERT_EQ(flame->numChildren(), 2);
  flame->off();
  EXPECT_FALSE(flame->currentFlame);
  ASSERT_EQ(flame->numChildren(), 1);
  EXPECT_EQ(flame->getChildAt(0), first);
}

TEST_F(Bars, FlameEffectsComeFromThePacksWithoutBeingShown) {
  Flame flame;
  // getParticlesystem builds an emitter without parenting it. The test destroys it itself, since
  // nothing on the stage holds it.
  auto emitter = flame.getParticlesystem("media/particles/plist/timer.plist");
  ASSERT_TRUE(emitter);
  EXPECT_FALSE(emitter->parent());
  EXPECT_EQ(flame.numChildren(), 0);
  emitter->destroy();
  // An unknown effect file throws GameError, and no current flame or child is left behind.
  EXPECT_THROW(flame.on("nosuch.plist"), GameError);
  EXPECT_FALSE(flame.currentFlame);
  EXPECT_EQ(flame.numChildren(), 0);
}

}  // namespace
