// Rendered frames of the game screen's widgets, laid out as the game screen lays
// them out on a 1280 x 720 stage, kept as golden images (software renderer).
#include "ColorBar.h"
#include "GameWidgetsSupport.h"
#include "LevelTimer.h"
#include "MiniMap.h"
#include "SmallMap.h"
#include "StepsBar.h"

using namespace gamewidgets_test;

namespace {

class WidgetGolden : public GameWidgets {
protected:
  void SetUp() override {
    GameWidgets::SetUp();
    // Particles draw the same way on every run.
    ASMacros::setRandomSource([n = 0]() mutable { return double((n++ * 37) % 100) / 100.0; });
  }
};

TEST_F(WidgetGolden, EdgeDotsAndSketches) {
  auto maplayer = tileLayer("misc/map");
  auto mapGroup = groupIn(*maplayer);
  auto minimapGroup = groupIn(*maplayer);
  SmallMap dots(mapGroup, true);
  dots.reset();
  MiniMap mm_left(minimapGroup), mm_down(minimapGroup);
  const App& app = *App::instance;

  // Neighbours left and down, as the medium visual mode shows them; the right
  // one red, as on an iron cell.
  dots.left();
  dots.down();
  dots.right(true);
  maplayer->render();
  EXPECT_TRUE(testing_support::matchesGolden(*harness, "gamewidgets_dots"));

  // The other visual modes: the left neighbour has exits up and down, the lower
  // one an exit left.
  dots.reset();
  mm_left.add(app.centerX / 2, app.centerY, false, false, true, true, true, false, false, false);
  mm_down.add(app.centerX, app.stageHeight - 30, true, false, false, false, false, false, false, true);
  maplayer->render();
  EXPECT_TRUE(testing_support::matchesGolden(*harness, "gamewidgets_sketches"));

  mm_left.reset();
  mm_left.add(app.centerX / 2, app.centerY, false, false, true, true, true, false, false, false, true);
  mm_down.add(app.centerX, app.stageHeight - 30, true, false, false, false, false, false, false, true, true);
  maplayer->render();
  EXPECT_TRUE(testing_support::matchesGolden(*harness, "gamewidgets_sketches_red"));
}

// The colour phase shows the colour bar, an open pair marked with its flame; the
// gather phase the timer, placed by the bar's y, and the fire counter above it.
TEST_F(WidgetGolden, ColourPhaseThenGatherPhase) {
  App& app = *App::instance;
  auto ui = tileLayer("sd/sd");
  auto colorGroup = groupIn(*ui);
  ColorBar colorBar({"red", "blue", "green", "blue"}, colorGroup);
  colorBar.draw();
  colorBar.update(true, "blue");
  ui->render();
  EXPECT_TRUE(testing_support::matchesGolden(*harness, "gamewidgets_colours"));

  for (const char* colour : {"red", "blue", "green"}) colorBar.confirmColor(colour);
  colorBar.update(false, "");
  ui->render();
  auto stepsBar = std::make_shared<StepsBar>(4);
  stepsBar->x = app.centerAsset(stepsBar->width());
  stepsBar->y = app.stageHeight - stepsBar->height() - 95;
  stepsBar->loose();
  layer()->addChild(stepsBar);
  auto timer = std::make_shared<LevelTimer>(10);
  timer->x = app.centerAsset(timer->width());
  timer->y = colorBar.y;
  layer()->addChild(timer);
  timer->start();
  for (int i = 0; i < 62 * 5; ++i) {
    harness->step();
    timer->update();
  }
  EXPECT_TRUE(testing_support::matchesGolden(*harness, "gamewidgets_gather"));
}

}  // namespace
