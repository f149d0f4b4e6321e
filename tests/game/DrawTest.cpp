// What the game screen draws: the mask of each kind with its flame, in both
// resolutions, and the map overlays by difficulty and visual mode, kept as golden
// frames.

#include "GameTestSupport.h"

#include <set>

#include "Com.h"
#include "Flame.h"
#include "Language.h"
#include "ParticleSystem.h"
#include "SmallMap.h"
#include "StepsBar.h"
#include "TextBox.h"

namespace game_test {
namespace {

using testing_support::matchesGolden;

// Remembers the effect files it was asked to show.
class RecordingFlame : public Flame {
public:
  std::vector<std::string> files;
  void on(const std::string& file) override {
    files.push_back(file);
    Flame::on(file);
  }
};

class DrawTest : public GameFixture {};

TEST_F(DrawTest, EveryKindShowsItsMaskAndFlameInBothResolutions) {
  for (const bool hd : {false, true}) {
    SCOPED_TRACE(hd ? "HD" : "SD");
    toTitle();
    App::HD = hd;
    auto* s = enterLevel(3, 1);
    ASSERT_NE(s, nullptr);
    auto flame = std::make_shared<RecordingFlame>();
    s->flame = flame;

    for (const CellRecord* cell : s->map->getCells()) {
      if (!cell) continue;
      for (const bool gathering : {false, true}) {
        SCOPED_TRACE(cell->type.toString() + (gathering ? " gathering" : ""));
        s->gathering = gathering;
        s->curCell = const_cast<CellRecord*>(cell);
        s->removeCurrentFlame();
        flame->files.clear();
        s->drawCell();

        const bool colour = cell->type == CellType::COLOR;
        const std::string icon = colour ? "happy" : Com::getTypeIcon(cell->type);
        EXPECT_EQ(s->curMask->tile(), hd ? "HD_" + icon + "_mask" : icon + "_mask_hd");
        EXPECT_EQ(s->curMask->x, game.app().centerX);
        EXPECT_EQ(s->curMask->y, game.app().centerY);

        const auto rec = ParticleSystem::get(cell->particleSystem);
        if (cell->type == CellType::START && !gathering) {
          EXPECT_TRUE(flame->files.empty());
          continue;
        }
        ASSERT_EQ(flame->files.size(), 1u);
        if (colour) EXPECT_EQ(flame->files[0], cell->pic + (hd ? "HD.plist" : ".plist"));
        else EXPECT_EQ(flame->files[0], rec->file);
        EXPECT_EQ(flame->y, s->curMask->y + rec->y.value_or(0));
        EXPECT_EQ(flame->x, s->curMask->x);
      }
    }
    // An active colour cell's flame burns at its active height.
    for (CellRecord* cell : s->map->getCells()) {
      if (!cell || cell->type != CellType::COLOR) continue;
      cell->state.active = true;
      s->curCell = cell;
      s->removeCurrentFlame();
      s->drawCell(300, 200);
      EXPECT_EQ(s->curMask->x, 300);
      EXPECT_EQ(flame->y, 200 + ParticleSystem::get(cell->particleSystem)->activeY.value_or(0));
      break;
    }
    // A position with a zero coordinate centres the mask.
    s->drawCell(300, 0, false);
    EXPECT_EQ(s->curMask->x, game.app().centerX);
    game.stop();
    App::HD = false;
  }
}

TEST_F(DrawTest, TheGoalIndicatorTellsWhatToDoNext) {
  toTitle();
  auto* s = playLevel(1, 2);  // 5 fires to gather
  ASSERT_NE(s, nullptr);
  const std::string firstLine = [] {
    const std::string gather = Language::get("gather").value_or("");
    return gather.substr(0, gather.find('\n'));
  }();

  s->gathering = true;
  s->updateSmallMap();
  EXPECT_EQ(s->target_1->alpha, 0);
  EXPECT_EQ(s->target_2->alpha, 1);
  EXPECT_EQ(s->rqText->txt->text(), "5");
  EXPECT_EQ(s->curTargetText->txt->text(), firstLine);

  s->stepsBar->remaining = 0;  // every fire found: back to a start cell
  s->updateSmallMap();
  EXPECT_EQ(s->target_2->alpha, 0);
  EXPECT_EQ(s->target_3->alpha, 1);
  EXPECT_EQ(s->curTargetText->txt->text(), Language::get("backtostart").value());

  s->target_3->alpha = 0;
  s->requiredFire = 0;
  s->updateSmallMap();
  EXPECT_EQ(s->target_22->alpha, 1);
  EXPECT_EQ(s->curTargetText->txt->text(), Language::get("backtostart").value());
}

// Before the colours are paired the label under the goal icon is one instruction,
// the same after every move, in every language.
TEST_F(DrawTest, TheGoalLabelKeepsItsWordingFromMoveToMove) {
  toTitle();
  auto* s = playLevel(2, 3);  // a colour pair
  ASSERT_NE(s, nullptr);
  ASSERT_FALSE(s->gathering);
  for (const char* code : {"en", "fr", "de"}) {
    SCOPED_TRACE(code);
    Language::set(code);
    std::set<std::string> wordings;
    for (int move = 0; move < 12; ++move) {
      s->updateSmallMap();
      wordings.insert(s->curTargetText->txt->text());
    }
    EXPECT_EQ(wordings, std::set<std::string>{Language::get("tutorial_seenStart-1").value_or("?")});
  }
  Language::set("en");
}

// The special labyrinths hold no colours: the icon shows the mask that ends each,
// in the box of the colour rings it stands for, and the label names it.
TEST_F(DrawTest, TheGoalOfASpecialLabyrinthShowsAndNamesItsOwnMask) {
  toTitle();
  seasonedPlayer();
  for (const char* labyrinth : {"rainbow", "shadow"}) {
    SCOPED_TRACE(labyrinth);
    Save::slot().set("rainbowLabyrinthDone", std::string(labyrinth) == "shadow");
    auto* s = enterLabyrinth(labyrinth);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->target_1->tile(), std::string("goal_") + labyrinth);
    const platform::TileSprite rings(*s->maplayer, "target_1");
    EXPECT_EQ(s->target_1->width(), rings.width());
    EXPECT_EQ(s->target_1->height(), rings.height());
    for (const char* code : {"en", "fr", "de"}) {
      SCOPED_TRACE(code);
      Language::set(code);
      const auto goal = Language::get(std::string("goal_") + labyrinth);
      ASSERT_TRUE(goal && !goal->empty());
      s->updateSmallMap();
      EXPECT_EQ(s->target_1->alpha, 1);
      EXPECT_EQ(s->curTargetText->txt->text(), *goal);
    }
    Language::set("en");
  }
}

TEST_F(DrawTest, TheIronCellsWaitTurnsTheEdgeDotsRed) {
  toTitle({{"difficultyLevel", Com::MEDIUM}, {"visualMode", Com::MEDIUM}});
  auto* s = playLevel(2, 2);
  game.h().keyPress(platform::KeyCode::LEFT);
  game.h().step();
  ASSERT_TRUE(until<S::ChooseMove>(3));
  ASSERT_EQ(s->curCell->type.index(), CellType::IRON);
  EXPECT_TRUE(s->smallMap->block_right->visible);

  game.h().keyPress(platform::KeyCode::RIGHT);
  game.h().step();
  ASSERT_TRUE(s->state.is<S::WaitIron>());
  EXPECT_TRUE(s->smallMap->block_right_red->visible);
  EXPECT_FALSE(s->smallMap->block_right->visible);
  ASSERT_TRUE(until<S::ChooseMove>(3));
  EXPECT_FALSE(s->smallMap->block_right_red->visible);
  EXPECT_TRUE(s->smallMap->block_right->visible);
}

struct OverlayCase {
  const char* golden;
  int difficulty;
  int visualMode;
  bool red;
};

class OverlayTest : public GameFixture, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(OverlayTest, TheOverlaysFollowTheDifficultyAndTheVisualMode) {
  const OverlayCase& c = GetParam();
  toTitle({{"difficultyLevel", c.difficulty}, {"visualMode", c.visualMode}});
  // One start hint only, so the goal's text is always the same.
  Language::langs[*Language::currentLanguage]["tutorial_seenStart"] = "1";
  auto* s = playLevel(2, 1);  // the start has neighbours left, right and down
  ASSERT_NE(s, nullptr);
  game.h().runFor(2.5);  // past the info lines
  if (c.red) s->updateSmallMap(true);
  game.h().step();

  const int sketchTiles = s->minimapGroup->numChildren();
  if (c.difficulty == Com::HARD || c.visualMode == Com::MEDIUM) EXPECT_EQ(sketchTiles, 0);
  else EXPECT_GT(sketchTiles, 0);
  EXPECT_EQ(s->target_1->alpha, 1);
  EXPECT_TRUE(matchesGolden(game.h(), c.golden));
}

INSTANTIATE_TEST_SUITE_P(Frames, OverlayTest,
                         ::testing::Values(OverlayCase{"game_overlay_hard", Com::HARD, Com::MEDIUM, false},
                                           OverlayCase{"game_overlay_dots", Com::MEDIUM, Com::MEDIUM, false},
                                           OverlayCase{"game_overlay_dots_red", Com::MEDIUM, Com::MEDIUM, true},
                                           OverlayCase{"game_overlay_sketches", Com::EASY, Com::EASY, false},
                                           OverlayCase{"game_overlay_sketches_red", Com::MEDIUM, Com::HARD, true}),
                         [](const auto& info) { return std::string(info.param.golden); });

}  // namespace
}  // namespace game_test
