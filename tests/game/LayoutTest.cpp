// Where the game screen's pieces are seen, at the two stage sizes the game is most
// often played at (standard and high-resolution art) and on a stage low enough to
// take the smaller fonts and closer bottom row: the goal text under its icon,
// the escape menu in the middle of the stage, the lower path sketch clear of the
// timer bar and the fire counter clear of the bar.

#include "GameTestSupport.h"

#include "StageSizes.h"

#include "Com.h"
#include "LevelTimer.h"
#include "Menu.h"
#include "MiniMap.h"
#include "StepsBar.h"
#include "TextBox.h"
#include "platform/TileLayer.h"

namespace game_test {
namespace {

using platform::Rectangle;
using testing_support::drawnBounds;
using testing_support::StageSize;

double centreX(const Rectangle& r) { return r.x + r.width / 2; }
double centreY(const Rectangle& r) { return r.y + r.height / 2; }
bool meet(const Rectangle& a, const Rectangle& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

class Layout : public GameFixture, public ::testing::WithParamInterface<StageSize> {
protected:
  Layout() : GameFixture(GetParam().width, GetParam().height) {}

  // Play on a level with a colour pair whose start cell has a neighbour below, with
  // the path sketches.
  AppStateGame* play() {
    toTitle({{"difficultyLevel", Com::MEDIUM}, {"visualMode", Com::EASY}});
    return playLevel(2, 5);
  }

  // Where a tile of the map layer is seen.
  Rectangle tileSeen(AppStateGame& s, platform::TileBase& tile) {
    return drawnBounds(game.h(), [&](bool shown) {
      tile.visible = shown;
      s.maplayer->render();
    });
  }
};

TEST_P(Layout, TheGoalTextIsCentredUnderItsIcon) {
  auto* s = play();
  ASSERT_NE(s, nullptr);
  struct Phase {
    const char* name;
    bool gathering;
    int required, remaining;
    std::shared_ptr<platform::TileSprite> icon;
  };
  const Phase phases[] = {{"colours", false, 2, 2, s->target_1},
                          {"fire to gather", true, 2, 1, s->target_2},
                          {"all fire gathered", true, 2, 0, s->target_3},
                          {"no fire needed", true, 0, 0, s->target_22}};
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.name);
    for (const auto& icon : {s->target_1, s->target_2, s->target_22, s->target_3}) icon->alpha = 0;
    s->gathering = phase.gathering;
    s->requiredFire = phase.required;
    s->stepsBar->remaining = phase.remaining;
    s->updateSmallMap();
    const Rectangle icon = tileSeen(*s, *phase.icon);
    const Rectangle text = drawnBounds(game.h(), *s->curTargetText);
    ASSERT_FALSE(icon.isEmpty());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_NEAR(centreX(text), centreX(icon), 2.0);
    EXPECT_GE(text.y, icon.bottom());
  }
}

TEST_P(Layout, TheEscapeMenuIsSeenInTheMiddleOfTheStage) {
  auto* s = play();
  ASSERT_NE(s, nullptr);
  game.h().keyPress(platform::KeyCode::ESCAPE);
  game.h().step();
  ASSERT_TRUE(until<S::WaitExitMenu>(2));
  const StageSize stage = GetParam();
  // Each entry highlighted in turn: the highlight moves, the menu stays put.
  for (int entry = 0; entry < 3; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    const Rectangle seen = drawnBounds(game.h(), *s->escapeMenu);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_NEAR(centreX(seen), stage.width / 2.0, 8.0);
    EXPECT_NEAR(centreY(seen), stage.height / 2.0, 8.0);
    s->onDown();
  }
}

TEST_P(Layout, InTheGatherPhaseTheLowerSketchTheTimerBarAndTheFireCounterStandApart) {
  auto* s = play();
  ASSERT_NE(s, nullptr);
  // The gather phase as its start leaves the screen: the bar faded in, the counter
  // shown, the overlays drawn again.
  s->gathering = true;
  s->timer->alpha = 1;
  s->stepsBar->visible = true;
  s->updateSmallMap();
  // The lower sketch: the tiles of the sketches below the middle of the stage.
  std::vector<std::shared_ptr<platform::TileBase>> lower;
  for (const auto& tile : s->minimapGroup->children())
    if (tile->y > s->app->centerY + 100) lower.push_back(tile);
  ASSERT_FALSE(lower.empty());
  const Rectangle sketch = drawnBounds(game.h(), [&](bool shown) {
    for (const auto& tile : lower) tile->visible = shown;
    s->maplayer->render();
  });
  const Rectangle bar = drawnBounds(game.h(), *s->timer);
  const Rectangle counter = drawnBounds(game.h(), *s->stepsBar);
  ASSERT_FALSE(sketch.isEmpty());
  ASSERT_FALSE(bar.isEmpty());
  ASSERT_FALSE(counter.isEmpty());
  EXPECT_FALSE(meet(sketch, bar)) << "sketch from y " << sketch.y << ", bar down to " << bar.bottom();
  EXPECT_FALSE(meet(counter, bar)) << "counter down to " << counter.bottom() << ", bar from y " << bar.y;
  EXPECT_GT(sketch.bottom(), GetParam().height - 30);  // the sketch itself has not moved
}

INSTANTIATE_TEST_SUITE_P(Stages, Layout,
                         ::testing::Values(StageSize{1280, 720}, StageSize{1920, 1080}, StageSize{1280, 700}),
                         testing_support::stageSizeName);

}  // namespace
}  // namespace game_test
