// Where the game screen's pieces are seen, at the two stage sizes the game is most
// often played at (standard and high-resolution art) and on a stage low enough to
// take the smaller fonts and closer bottom row: the goal text under its icon and
// the fire count beside it, the escape menu in the middle of the stage, every path
// sketch clear of every text, and the timer bar and the fire counter at their
// places, clear of each other, of the help line and of the lower sketch.

#include "GameTestSupport.h"

#include <map>

#include "StageSizes.h"

#include "ColorBar.h"
#include "Com.h"
#include "Language.h"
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

// From the stage's bottom edge up: the lower sketch, the help line, the row of
// colours, whose place the timer bar takes once every colour is confirmed, and the
// fire counter.
TEST_P(Layout, InTheGatherPhaseTheSketchTheHelpLineTheTimerBarAndTheFireCounterStandApart) {
  auto* s = play();
  ASSERT_NE(s, nullptr);
  const StageSize stage = GetParam();
  struct Places {
    int width, height;
    double timerX, timerY, counterX, counterY;
  };
  const Places pinned[] = {
      {1280, 720, 334, 570, 548, 492}, {1920, 1080, 654, 930, 868, 852}, {1280, 700, 334, 558, 548, 480}};
  for (const Places& p : pinned) {
    if (p.width != stage.width || p.height != stage.height) continue;
    EXPECT_EQ(s->timer->x, p.timerX);
    EXPECT_EQ(s->timer->y, p.timerY);
    EXPECT_EQ(s->stepsBar->x, p.counterX);
    EXPECT_EQ(s->stepsBar->y, p.counterY);
  }

  // The row of colours, as it stands in the colour phase.
  const Rectangle colours = drawnBounds(game.h(), [&](bool shown) {
    s->colorGroup->visible = shown;
    s->uilayer->render();
  });
  // The gather phase as its start leaves the screen: every colour confirmed, the
  // bar faded in, the counter shown, the overlays drawn again.
  for (const auto& [colour, marker] : std::vector(s->colorBar->pics)) s->colorBar->confirmColor(colour);
  s->colorBar->update(false, "");
  s->gathering = true;
  s->timer->alpha = 1;
  s->stepsBar->visible = true;
  s->updateSmallMap();
  s->help->write(Language::get("activate").value(), s->help->y);
  // The lower sketch: the tiles of the sketches below the middle of the stage.
  std::vector<std::shared_ptr<platform::TileBase>> lower;
  for (const auto& tile : s->minimapGroup->children())
    if (tile->y > s->app->centerY + 100) lower.push_back(tile);
  ASSERT_FALSE(lower.empty());
  const Rectangle sketch = drawnBounds(game.h(), [&](bool shown) {
    for (const auto& tile : lower) tile->visible = shown;
    s->maplayer->render();
  });
  const Rectangle help = drawnBounds(game.h(), *s->help);
  const Rectangle bar = drawnBounds(game.h(), *s->timer);
  const Rectangle counter = drawnBounds(game.h(), *s->stepsBar);
  ASSERT_FALSE(sketch.isEmpty());
  ASSERT_FALSE(help.isEmpty());
  ASSERT_FALSE(bar.isEmpty());
  ASSERT_FALSE(counter.isEmpty());
  ASSERT_FALSE(colours.isEmpty());
  EXPECT_GE(help.y, colours.bottom()) << "colours down to " << colours.bottom() << ", help line from y " << help.y;
  EXPECT_GE(sketch.y, help.bottom()) << "help line down to " << help.bottom() << ", sketch from y " << sketch.y;
  EXPECT_GE(help.y, bar.bottom()) << "bar down to " << bar.bottom() << ", help line from y " << help.y;
  EXPECT_GE(bar.y, counter.bottom()) << "counter down to " << counter.bottom() << ", bar from y " << bar.y;
  EXPECT_GE(bar.x, 0);
  EXPECT_LE(bar.right(), stage.width);
  EXPECT_GT(sketch.bottom(),
            stage.height - 30);  // the sketch itself has not moved
}

TEST_P(Layout, TheFireCountStandsBesideItsIconClearOfItsRim) {
  auto* s = play();
  ASSERT_NE(s, nullptr);
  s->gathering = true;
  s->requiredFire = 12;
  for (int remaining : {1, 12}) {
    SCOPED_TRACE(remaining);
    s->stepsBar->remaining = remaining;
    s->updateSmallMap();
    const Rectangle icon = tileSeen(*s, *s->target_2);
    const Rectangle count = drawnBounds(game.h(), *s->rqText);
    ASSERT_FALSE(icon.isEmpty());
    ASSERT_FALSE(count.isEmpty());
    EXPECT_FALSE(meet(icon, count)) << "icon to x " << icon.right() << ", count from x " << count.x;
    EXPECT_GE(count.x, icon.right());
    EXPECT_LE(count.x, icon.right() + 20);  // beside it, not far off
    EXPECT_GT(centreY(count), icon.y);
    EXPECT_LT(centreY(count), icon.bottom());
  }
}

// A start cell with a neighbour on every side, each with every exit: the four
// sketches at their fullest, against every line the help line, the line at the
// top and the goal text are written with, in every language.
TEST_P(Layout, EverySketchStandsClearOfEveryText) {
  toTitle({{"difficultyLevel", Com::MEDIUM}, {"visualMode", Com::EASY}});
  auto* s = playLevel(4, 1);
  ASSERT_NE(s, nullptr);
  s->updateSmallMap();
  const double cx = s->app->centerX, cy = s->app->centerY;
  std::map<std::string, std::vector<std::shared_ptr<platform::TileBase>>> sides;
  for (const auto& tile : s->minimapGroup->children()) {
    const char* side = tile->y < cy - 100 ? "upper" : tile->y > cy + 100 ? "lower" : tile->x < cx ? "left" : "right";
    sides[side].push_back(tile);
  }
  ASSERT_EQ(sides.size(), 4u);
  std::map<std::string, Rectangle> sketches;
  for (const auto& [side, tiles] : sides) {
    sketches[side] = drawnBounds(game.h(), [&, &tiles = tiles](bool shown) {
      for (const auto& tile : tiles) tile->visible = shown;
      s->maplayer->render();
    });
    ASSERT_FALSE(sketches[side].isEmpty()) << side;
  }

  auto clear = [&](const std::string& what, TextBox& box) {
    const Rectangle text = drawnBounds(game.h(), box);
    ASSERT_FALSE(text.isEmpty()) << what;
    for (const auto& [side, sketch] : sketches)
      EXPECT_FALSE(meet(text, sketch)) << what << " meets the " << side << " sketch: text from y " << text.y << " to "
                                       << text.bottom() << ", sketch from y " << sketch.y << " to " << sketch.bottom();
  };
  for (const char* lang : {"fr", "de", "en"}) {  // English last, as the other tests expect
    SCOPED_TRACE(lang);
    Language::set(lang);
    for (const char* key : {"tutorial_firstStep", "activate", "activate_pair", "find_pair"}) {
      s->help->write(Language::get(key).value(), s->help->y);
      clear(key, *s->help);
    }
    s->help->write("", s->help->y);
    for (const char* key : {"tutorial_seenMean-1", "tutorial_seenStartActive", "mode_weird", "gallery_add"}) {
      s->state = S::DisplayInfo{Language::get(key).value(), S::ChooseMove{}, 0};
      game.h().step();
      clear(key, *s->timeBox);
    }
    s->timeBox->visible = false;
    for (const bool gathering : {false, true}) {
      s->gathering = gathering;
      s->updateSmallMap();
      clear("the goal text", *s->curTargetText);
      if (gathering) clear("the fire count", *s->rqText);
    }
    s->gathering = false;
  }
}

// Every line the top shows, in every language, stands clear of the goal in the
// corner (its icon, its label and the fire count), at the size it is written or
// near it: a line too wide takes two lines before it takes a smaller size.
TEST_P(Layout, EveryLineAtTheTopStandsClearOfTheGoal) {
  auto* s = play();
  ASSERT_NE(s, nullptr);
  std::vector<std::string> keys = {"gallery_add", "mode_iron", "mode_iron_ok", "mode_weird", "mode_backtostart",
                                   "mode_pause", "mode_pause_timeless", "tutorial_seenStartActive",
                                   "tutorial_seenColorTwin", "tutorial_seenColorOther"};
  for (const char* list : {"tutorial_seenStart", "tutorial_seenColor", "tutorial_seenMean", "tutorial_seenNeutral",
                           "mode_broken"})
    for (size_t i = 1; i <= Language::getArray(list).value_or(std::vector<std::string>{}).size(); ++i)
      keys.push_back(std::string(list) + "-" + std::to_string(i));
  for (const char* lang : {"fr", "de", "en"}) {  // English last, as the other tests expect
    SCOPED_TRACE(lang);
    Language::set(lang);
    for (const bool gathering : {false, true}) {
      s->gathering = gathering;
      s->requiredFire = 12;
      s->stepsBar->remaining = 12;
      s->updateSmallMap();
      const Rectangle icon = tileSeen(*s, gathering ? *s->target_2 : *s->target_1);
      const Rectangle label = drawnBounds(game.h(), *s->curTargetText);
      const Rectangle count = gathering ? drawnBounds(game.h(), *s->rqText) : Rectangle{};
      ASSERT_FALSE(icon.isEmpty());
      ASSERT_FALSE(label.isEmpty());
      for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        s->state = S::DisplayInfo{Language::get(key).value(), S::ChooseMove{}, 0};
        game.h().step();
        const Rectangle line = drawnBounds(game.h(), *s->timeBox);
        ASSERT_FALSE(line.isEmpty());
        EXPECT_FALSE(meet(line, icon)) << "the line from x " << line.x << ", the icon to x " << icon.right();
        EXPECT_FALSE(meet(line, label)) << "the line from x " << line.x << ", the label to x " << label.right();
        if (gathering)
          EXPECT_FALSE(meet(line, count)) << "the line from x " << line.x << ", the count to x " << count.right();
        EXPECT_GE(s->timeBox->scaleX, 0.8) << "too small to read at a glance";
        EXPECT_LE(s->timeBox->txt->numLines(), 3);
      }
    }
    // Back as before the gather phase, which play itself never is.
    s->gathering = false;
    s->target_2->alpha = 0;
    s->updateSmallMap();
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, Layout,
                         ::testing::Values(StageSize{1280, 720}, StageSize{1920, 1080}, StageSize{1280, 700}),
                         testing_support::stageSizeName);

}  // namespace
}  // namespace game_test
