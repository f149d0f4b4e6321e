// The escape menu during play (opened with Escape or the gamepad's B, stepped with
// wrap-around, resumed, abandoned or quit) and the states that leave the level or
// move the mask on their own: the automatic move, the flash back to the start, the
// eject cell's restart.

#include "GameTestSupport.h"

#include "AppStateInter.h"
#include "AppStateStartGame.h"
#include "Joystick.h"
#include "Language.h"
#include "LevelTimer.h"
#include "Menu.h"
#include "TextBox.h"

namespace game_test {
namespace {

using platform::KeyCode::DOWN;
using platform::KeyCode::ENTER;
using platform::KeyCode::ESCAPE;
using platform::KeyCode::RIGHT;
using platform::KeyCode::UP;

class EscapeMenuTest : public GameFixture {
protected:
  // A level in play with its timer running, then the menu opened with `open`.
  AppStateGame* menuOpen(const std::function<void()>& open) {
    auto* s = playLevel(2, 1);
    if (!s) return nullptr;
    s->timer->start();
    open();
    game.h().step();
    EXPECT_TRUE(s->keypressed);
    EXPECT_FALSE(s->timer->started);
    EXPECT_TRUE(until<S::WaitExitMenu>(2));
    EXPECT_FALSE(s->keypressed);
    return s;
  }
  // Screens the game went through from now on, by class.
  template <class T>
  bool reaches(double seconds) {
    return game.h().runUntil([this] { return game.at<T>() || AppStateInter::nextState.is<T>(); }, seconds);
  }
};

TEST_F(EscapeMenuTest, EscapeOpensTheMenuWhichWrapsAroundAndResumesTheTimer) {
  toTitle();
  auto* s = menuOpen([&] { game.h().keyPress(ESCAPE); });
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->hide->alpha, 1);
  EXPECT_EQ(s->escapeMenu->button_index, 0);

  // Keys and the stick step it, both ways round.
  const std::pair<std::function<void()>, int> stepsAndIndex[] = {
      {[&] { game.h().keyPress(DOWN); }, 1}, {[&] { game.h().keyPress(RIGHT); }, 2},
      {[&] { s->onDown(); }, 0},             {[&] { game.h().keyPress(UP); }, 2},
      {[&] { s->onLeft(); }, 1},             {[&] { s->onUp(); }, 0}};
  for (const auto& [press, index] : stepsAndIndex) {
    press();
    game.h().step();
    EXPECT_EQ(s->escapeMenu->button_index, index);
  }

  game.h().keyPress(ENTER);
  game.h().step();
  ASSERT_TRUE(until<S::ChooseMove>(3));
  EXPECT_TRUE(s->timer->started);
  EXPECT_EQ(s->hide->alpha, 0);
}

TEST_F(EscapeMenuTest, TheGamepadsBOpensItAndASecondEscapeWhileItFadesInIsIgnored) {
  toTitle();
  auto* s = playLevel(2, 1);
  s->timer->start();
  game.h().button(Joystick::XBOX_B);
  game.h().step();
  EXPECT_TRUE(s->keypressed);
  game.h().runFor(0.2);
  game.h().keyPress(ESCAPE);
  ASSERT_TRUE(until<S::WaitExitMenu>(2));
  game.h().runFor(0.5);
  EXPECT_TRUE(s->state.is<S::WaitExitMenu>());

  // A on the first entry resumes.
  game.h().button(Joystick::XBOX_A);
  game.h().step();
  ASSERT_TRUE(until<S::ChooseMove>(3));
}

TEST_F(EscapeMenuTest, NoMenuWhileAnActivationRunsButOneAfterTheTimeIsUp) {
  toTitle();
  auto* s = playLevel(2, 1);
  s->currentlyPlayingAction = true;
  game.h().keyPress(ESCAPE);
  game.h().button(Joystick::XBOX_B);
  game.h().step(3);
  EXPECT_TRUE(s->state.is<S::ChooseMove>());

  // With the time up, moves and activation are refused but the menu opens.
  s->currentlyPlayingAction = false;
  s->timeUp = true;
  s->launchedTimeUp = true;  // the time-up sequence has run
  game.h().keyPress(RIGHT);
  game.h().step(2);
  EXPECT_TRUE(s->state.is<S::ChooseMove>());
  EXPECT_EQ(s->steps, 0);
  game.h().keyPress(ESCAPE);
  game.h().step();
  EXPECT_TRUE(s->state.is<S::ExitMenu>() || s->state.is<S::DoNothing>()) << s->state.name();
}

TEST_F(EscapeMenuTest, AbandoningLeadsToTheStartGameMenuOrWithAnEmptyGalleryToTheTitle) {
  toTitle();
  AppStateGame::replay = true;
  AppStateGame::levelIdx = 3;
  auto* s = menuOpen([&] { game.h().keyPress(ESCAPE); });
  ASSERT_NE(s, nullptr);
  s->onDown();
  game.h().keyPress(ENTER);
  EXPECT_TRUE(reaches<AppStateStartGame>(4));
  EXPECT_FALSE(AppStateGame::replay);

  toTitle();
  s = menuOpen([&] { game.h().keyPress(ESCAPE); });
  ASSERT_NE(s, nullptr);
  Save::slot().set("maskGallery", nlohmann::ordered_json::array());
  Save::slot().set("maskCount", 0);
  s->onDown();
  game.h().keyPress(ENTER);
  EXPECT_TRUE(reaches<AppStateTitle>(4));
}

TEST_F(EscapeMenuTest, QuittingEndsTheProgramOnTheFrameAfterTheMenuHasFaded) {
  toTitle();
  auto* s = menuOpen([&] { game.h().keyPress(ESCAPE); });
  ASSERT_NE(s, nullptr);
  s->onUp();  // wraps to "escape_quit"
  EXPECT_EQ(s->escapeMenu->button_index, 2);
  game.h().keyPress(ENTER);
  EXPECT_TRUE(game.h().runUntil([&] { return game.h().closed(); }, 3));
  EXPECT_TRUE(s->disposed());
}

TEST_F(EscapeMenuTest, AnAutomaticMoveWaitsSevenTenthsOfASecond) {
  toTitle();
  auto* s = playLevel(2, 1);
  s->state = S::AutoMove{MOVE_RIGHT, 2};
  const double t0 = now();
  game.h().step();
  ASSERT_TRUE(game.h().runUntil([&] { return s->steps == 1; }, 2));
  EXPECT_NEAR(now() - t0, 0.7, 0.05);
  ASSERT_TRUE(until<S::ChooseMove>(2));
  EXPECT_EQ(s->curCell->idx, 2);
}

TEST_F(EscapeMenuTest, BackToStartFlashesWhiteAndRedrawsTheStartCell) {
  toTitle();
  auto* s = playLevel(2, 1);
  game.h().keyPress(RIGHT);
  game.h().step();
  ASSERT_TRUE(until<S::ChooseMove>(3));
  ASSERT_EQ(s->curCell->idx, 2);

  s->state = S::BackToStart{};
  const double t0 = now();
  game.h().runUntil([&] { return s->blank->alpha >= 1; }, 2);
  EXPECT_NEAR(now() - t0, 0.9, 0.05);
  EXPECT_EQ(s->curCell->type.index(), CellType::START);
  ASSERT_TRUE(until<S::ChooseMove>(3));
  EXPECT_NEAR(now() - t0, 0.9 + 1.1, 0.06);
  EXPECT_EQ(s->blank->alpha, 0);
  EXPECT_EQ(s->curMask->tile(), "start_mask_hd");
}

TEST_F(EscapeMenuTest, EjectRestartsTheSameLevelWithNothingSaved) {
  toTitle();
  AppStateGame::replay = true;
  AppStateGame::levelIdx = 3;  // chapter 2, level 1
  auto* s = playLevel(2, 1);
  ASSERT_NE(s, nullptr);
  game.h().keyPress(RIGHT);
  game.h().step();
  ASSERT_TRUE(until<S::ChooseMove>(3));
  const auto before = savedSlot();
  const int haikus = plays("haiku");

  s->bypassTexts = false;  // as if the intro texts had been read one by one
  s->state = S::Eject{};
  game.h().step();
  game.h().runFor(0.31);
  ASSERT_TRUE(until<S::WaitText>(1));
  EXPECT_EQ(s->textBox->txt->text(), Language::get("mode_eject").value());
  EXPECT_EQ(plays("haiku"), haikus);  // the text comes silently
  EXPECT_GE(plays("lose"), 1);
  game.h().keyPress(ENTER);
  // A new game screen, through the interlude (the new one may well take the old
  // one's place in memory).
  EXPECT_TRUE(game.h().runUntil([&] { return game.at<AppStateInter>(); }, 2));
  EXPECT_TRUE(game.runUntilAt<AppStateGame>(2));
  EXPECT_TRUE(AppStateGame::replay);  // the retry keeps the replay
  EXPECT_EQ(savedSlot(), before);
}

}  // namespace
}  // namespace game_test
