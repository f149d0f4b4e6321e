// Moving the mask with the keyboard and the stick: the four directions, the bump at
// the labyrinth's edge, input during a move, the iron cell's wait, the broken cell,
// the weird detour and neutral cells turning mean in the gather phase.

#include "GameTestSupport.h"

#include <algorithm>

#include "Com.h"
#include "Language.h"
#include "TextBox.h"

namespace game_test {
namespace {

using platform::KeyCode::DOWN;
using platform::KeyCode::LEFT;
using platform::KeyCode::RIGHT;
using platform::KeyCode::UP;

// Level 2/1 of the trials:   NN-SS-NN      cells 0 1 2
//                            -NN-            .  3  .
// Level 2/2:                 IR-SS-BB-NN   cells 0 1 2 3
//                            -WW-NN-         .  4  5  .
class MovesTest : public GameFixture {
protected:
  // Presses a key and runs until the screen takes input again.
  void moveBy(int keyCode) {
    game.h().keyPress(keyCode);
    game.h().step();
    ASSERT_TRUE(until<S::ChooseMove>(5)) << screen()->state.name();
  }
  int cellIdx() { return screen()->curCell->idx; }

  // The draws that decide play, handed out in order; 0 once used up.
  std::vector<int> draws;
  void drawsAre(std::vector<int> values) {
    draws = std::move(values);
    AppStateGame::random = [this](int) {
      if (draws.empty()) return 0;
      const int d = draws.front();
      draws.erase(draws.begin());
      return d;
    };
  }
};

TEST_F(MovesTest, EachDirectionSlidesOutAndInAndCountsAMove) {
  toTitle();
  auto* s = playLevel(2, 1);
  ASSERT_NE(s, nullptr);
  struct Step {
    int key;
    int to;
  };
  const Step route[] = {{RIGHT, 2}, {LEFT, 1}, {LEFT, 0}, {RIGHT, 1}, {DOWN, 3}, {UP, 1}};
  int steps = 0;
  for (const auto& [keyCode, to] : route) {
    SCOPED_TRACE(to);
    const double t0 = now();
    game.h().keyPress(keyCode);
    game.h().step();
    EXPECT_TRUE(s->keypressed);
    ASSERT_TRUE(until<S::ChooseMove>(5));
    EXPECT_NEAR(now() - t0, 0.5, 0.06);
    EXPECT_EQ(cellIdx(), to);
    EXPECT_EQ(s->steps, ++steps);
    EXPECT_FALSE(s->keypressed);
    EXPECT_EQ(s->curMask->x, game.app().centerX);
    EXPECT_EQ(s->curMask->y, game.app().centerY);
  }
}

TEST_F(MovesTest, TheMaskLeavesOppositeToTheDirectionAndTheNextComesFromIt) {
  toTitle();
  auto* s = playLevel(2, 1);
  const double w = game.app().stageWidth;
  // Right: out towards the left edge, in from the right.
  game.h().keyPress(RIGHT);
  game.h().runFor(0.2);
  EXPECT_LT(s->curMask->x, game.app().centerX - 100);
  game.h().runFor(0.1);
  EXPECT_GT(s->curMask->x, game.app().centerX + 100);
  EXPECT_LE(s->curMask->x, w + 100);
  ASSERT_TRUE(until<S::ChooseMove>(5));

  // Down from the start: out to the top, in from the bottom.
  game.h().keyPress(LEFT);
  game.h().step();
  ASSERT_TRUE(until<S::ChooseMove>(5));
  game.h().keyPress(DOWN);
  game.h().runFor(0.2);
  EXPECT_LT(s->curMask->y, game.app().centerY - 100);
  game.h().runFor(0.1);
  EXPECT_GT(s->curMask->y, game.app().centerY + 100);
  ASSERT_TRUE(until<S::ChooseMove>(5));
  EXPECT_EQ(cellIdx(), 3);
}

TEST_F(MovesTest, InputIsIgnoredWhileAMoveRuns) {
  toTitle();
  auto* s = playLevel(2, 1);
  game.h().keyPress(RIGHT);
  game.h().runFor(0.15);
  game.h().keyPress(LEFT);
  s->onLeft();  // the stick as well
  ASSERT_TRUE(until<S::ChooseMove>(5));
  game.h().runFor(0.5);
  EXPECT_EQ(cellIdx(), 2);
  EXPECT_EQ(s->steps, 1);
}

TEST_F(MovesTest, ABumpAtTheEdgeCostsNoMoveAndEndsInHalfASecond) {
  toTitle();
  auto* s = playLevel(2, 1);
  // The start cell has no cell above it; cell 3 has none left, right or below.
  auto bump = [&](int keyCode, const platform::TileSpritePtr& block) {
    const double t0 = now();
    game.h().keyPress(keyCode);
    game.h().step();
    EXPECT_TRUE(s->state.is<S::DoNothing>());
    double peak = 0;
    ASSERT_TRUE(game.h().runUntil(
        [&] {
          peak = std::max(peak, block->alpha);
          return s->state.is<S::ChooseMove>();
        },
        2));
    EXPECT_GT(peak, 0.95);
    EXPECT_NEAR(now() - t0, 0.5, 0.06);
    EXPECT_EQ(block->alpha, 0);
  };
  bump(UP, s->hblock);
  EXPECT_EQ(s->hblock->y, s->curMask->y - s->curMask->height());
  EXPECT_EQ(s->hblock->x, s->curMask->x);
  moveBy(DOWN);
  bump(LEFT, s->vblock);
  EXPECT_EQ(s->vblock->x, s->curMask->x - s->curMask->width());
  bump(RIGHT, s->vblock);
  EXPECT_EQ(s->vblock->x, s->curMask->x + s->curMask->width());
  bump(DOWN, s->hblock);
  EXPECT_EQ(s->hblock->y, s->curMask->y + s->curMask->height());
  EXPECT_EQ(s->steps, 1);
  EXPECT_EQ(cellIdx(), 3);
}

TEST_F(MovesTest, AnIronCellHoldsTheMaskTwoSecondsOnEveryVisit) {
  toTitle();
  auto* s = playLevel(2, 2);
  moveBy(LEFT);
  ASSERT_EQ(s->curCell->type.index(), CellType::IRON);
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    const int means = plays("mean");
    const double t0 = now();
    game.h().keyPress(RIGHT);
    game.h().step();
    EXPECT_TRUE(s->state.is<S::WaitIron>()) << s->state.name();
    EXPECT_TRUE(s->curCell->state.active);
    EXPECT_EQ(plays("mean") - means, 1);
    ASSERT_TRUE(until<S::ChooseMove>(5));
    EXPECT_NEAR(now() - t0, 2.0, 0.06);
    EXPECT_EQ(cellIdx(), 0);
    moveBy(RIGHT);
    EXPECT_EQ(cellIdx(), 1);
    EXPECT_EQ(s->steps, 2 + 2 * visit);
    if (visit == 0) moveBy(LEFT);
  }
}

// The iron's "lets go" line comes 2 s after its "holds you" line, which is still
// being read: the newer line takes its place and stands its own time, in every
// language.
TEST_F(MovesTest, TheIronsReleaseLineReplacesItsHoldLine) {
  toTitle();
  // The line as read, whichever lines it was broken into to fit.
  const auto asRead = [](std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
  };
  for (const char* lang : {"fr", "de", "en"}) {  // English last, as the other tests expect
    SCOPED_TRACE(lang);
    Language::set(lang);
    auto* s = playLevel(2, 2);
    moveBy(LEFT);
    const std::string holds = asRead(Language::get("mode_iron").value());
    const std::string letsGo = asRead(Language::get("mode_iron_ok").value());
    const double t0 = now();
    game.h().keyPress(RIGHT);
    game.h().step();
    ASSERT_TRUE(s->state.is<S::WaitIron>());
    auto lineAt = [&](double t) {
      game.h().runUntil([&] { return now() - t0 >= t; }, 10);
      return s->timeBox->visible && s->timeBox->alpha == 1 ? asRead(s->timeBox->txt->text()) : "";
    };
    EXPECT_EQ(lineAt(0.05), holds);
    EXPECT_EQ(lineAt(1.95), holds);
    EXPECT_EQ(lineAt(2.1), letsGo);
    EXPECT_TRUE(s->state.is<S::ChooseMove>());
    // Read from 2 s on: 1.5 s, 50 ms a letter (not a byte: "é" is one) and the
    // release's 0.1 s.
    double letters = 0;
    for (char32_t c : platform::PxBitmapFont::decodeUtf8(Language::get("mode_iron_ok").value())) letters += c != U'\n';
    const double stands = 2 + 1.5 + 0.05 * letters + 0.1;
    EXPECT_EQ(lineAt(stands - 0.1), letsGo);
    EXPECT_EQ(lineAt(stands + 0.5), "");
  }
}

TEST_F(MovesTest, ABrokenCellIsGoneOnceLeftEvenForAFakeCell) {
  toTitle();
  auto* s = playLevel(2, 2);
  moveBy(RIGHT);
  ASSERT_EQ(s->curCell->type.index(), CellType::BROKEN);
  moveBy(RIGHT);
  EXPECT_EQ(s->map->getCell(2), nullptr);
  EXPECT_EQ(s->map->getCell(1)->right, -1);
  EXPECT_EQ(s->map->getCell(3)->left, -1);

  // Leaving a broken cell for a detour removes it as well.
  auto* t = playLevel(2, 2);
  moveBy(RIGHT);
  t->weirdMode = true;
  drawsAre({56});
  moveBy(RIGHT);
  EXPECT_TRUE(t->curCell->state.isFake);
  EXPECT_EQ(t->map->getCell(2), nullptr);
}

TEST_F(MovesTest, TheWeirdDetourGoesToAFakeCellAboveFiftyFiveAndBackToTheRealOne) {
  toTitle();
  auto* s = playLevel(2, 1);
  s->weirdMode = true;

  drawsAre({55});
  moveBy(RIGHT);
  EXPECT_EQ(cellIdx(), 2);
  EXPECT_EQ(s->storedCell, nullptr);

  drawsAre({56});
  const int means = plays("mean");
  moveBy(LEFT);
  EXPECT_TRUE(s->curCell->state.isFake);
  EXPECT_EQ(s->curCell->idx, -1);
  EXPECT_EQ(s->curMask->tile(), "neutral_mask_hd");
  ASSERT_NE(s->storedCell, nullptr);
  EXPECT_EQ(s->storedCell->idx, 1);
  EXPECT_GE(plays("mean") - means, 1);

  // A second detour keeps the first stored cell.
  drawsAre({99});
  moveBy(UP);
  EXPECT_TRUE(s->curCell->state.isFake);
  EXPECT_EQ(s->storedCell->idx, 1);

  // Whatever the way, no detour drawn means the stored cell; the fake cell has no
  // neighbours yet every direction is open.
  drawsAre({0});
  moveBy(DOWN);
  EXPECT_EQ(cellIdx(), 1);
  EXPECT_EQ(s->storedCell, nullptr);
  EXPECT_EQ(s->steps, 4);
}

TEST_F(MovesTest, InTheGatherPhaseOnlyANormalStepTurnsANeutralCellMean) {
  toTitle();
  auto* s = playLevel(2, 1);
  s->gathering = true;

  moveBy(RIGHT);
  EXPECT_EQ(s->curCell->type.index(), CellType::MEAN);
  EXPECT_EQ(s->curCell->particleSystem, "mean");

  // An active neutral cell (its fire taken) stays as it is.
  s->map->getCell(3)->cell->state.active = true;
  moveBy(LEFT);
  moveBy(DOWN);
  EXPECT_EQ(s->curCell->type.index(), CellType::NEUTRAL);

  // A neutral cell reached by coming back from a detour stays neutral.
  moveBy(UP);
  s->weirdMode = true;
  drawsAre({56, 0});
  moveBy(LEFT);
  ASSERT_TRUE(s->curCell->state.isFake);
  moveBy(RIGHT);
  EXPECT_EQ(cellIdx(), 0);
  EXPECT_EQ(s->curCell->type.index(), CellType::NEUTRAL);
}

TEST_F(MovesTest, TheStickMovesLikeTheArrowsAndTheInputModeStaysAsBuilt) {
  toTitle();
  auto* s = playLevel(2, 1);
  ASSERT_FALSE(App::USING_JOYSTICK);
  // Enough gamepad input to switch another screen to gamepad mode.
  for (const double x : {1.0, -1.0, 1.0, -1.0}) {
    game.h().stick(x, 0);
    game.h().runFor(0.3);
    game.h().stick(0, 0);
    ASSERT_TRUE(until<S::ChooseMove>(5));
    game.h().runFor(0.3);
  }
  EXPECT_EQ(s->steps, 4);
  EXPECT_EQ(cellIdx(), 1);
  EXPECT_FALSE(App::USING_JOYSTICK);
}

}  // namespace
}  // namespace game_test
