// The replay picker: stepping through the won levels, the recorded results, when
// input is taken, what is saved, and saves that claim more than the chapter file holds.
#include <gtest/gtest.h>

#include "AppStateGame.h"
#include "AppStateReplay.h"
#include "AppStateStartGame.h"
#include "Chapter.h"
#include "Joystick.h"
#include "TextBox.h"
#include "Language.h"
#include "MenusTestSupport.h"
#include "ScreenLayout.h"
#include "StageSizes.h"

using namespace menus_test;
namespace Keys = platform::KeyCode;
using States = AppStateReplay::States;
using json = nlohmann::json;

namespace {

// Fixture for the replay picker; the width and height are passed on to the game harness, so
// NarrowReplay can open the same picker on smaller stages.
class Replay : public MenuFixture {
protected:
  explicit Replay(int width = 1280, int height = 720) : MenuFixture(width, height) {}

  // Opens the picker through open with the given save slot, then waits up to 2 seconds for state
  // Wait, the state in which it answers keys. It returns null only when open fails; a picker that
  // never reaches Wait is still returned, with a non-fatal failure recorded.
  AppStateReplay* openReady(const json& slot) {
    auto* picker = open<AppStateReplay>(slot);
    if (!picker) return nullptr;
    EXPECT_TRUE(game.h().runUntil([&] { return picker->state == States::Wait; }, 2));
    return picker;
  }
  // Presses a key and lets the picker take it.
  void press(int key) {
    game.h().keyPress(key);
    game.h().step(2);
  }
  // Both helpers read the text the picker shows: the level number and the recorded result under
  // it.
  static std::string number(const AppStateReplay& p) { return p.levelnumber->txt->text(); }
  static std::string result(const AppStateReplay& p) { return p.record->txt->text(); }
};

TEST_F(Replay, StepsThroughTheWonLevelsWithWrapAroundShowingEachRecord) {
  auto* picker = openReady({{"levelCount", 2}, {"curChallenge", 0}, {"record", {14, 9}}});
  ASSERT_TRUE(picker);
  EXPECT_EQ(number(*picker), "1");  // players count from 1; the slot from 0
  EXPECT_EQ(result(*picker), "Fewest moves so far: 14");
  // Both texts stand at x 250 on the default 1280 x 720 stage, with the record 150 pixels under
  // the stage's centre line.
  EXPECT_EQ(picker->levelnumber->x, 250);
  EXPECT_EQ(picker->record->x, 250);
  EXPECT_DOUBLE_EQ(picker->record->y, picker->app->centerY + 150);

  // With two won levels the index wraps: RIGHT from 1 gives 2, RIGHT again wraps to 1, LEFT from 1
  // wraps to 2, then UP acts as LEFT (back to 1) and DOWN as RIGHT (on to 2).
  const std::vector<std::pair<int, std::string>> steps = {
      {Keys::RIGHT, "2"}, {Keys::RIGHT, "1"}, {Keys::LEFT, "2"}, {Keys::UP, "1"}, {Keys::DOWN, "2"}};
  for (const auto& [key, expected] : steps) {
    press(key);
    EXPECT_EQ(number(*picker), expected);
    EXPECT_EQ(picker->state, States::Wait);
    // Stepping is not a choice: the flag that marks a taken choice stays false after every step.
    EXPECT_FALSE(picker->keypressed);
  }
  EXPECT_EQ(result(*picker), "Fewest moves so far: 9");
  EXPECT_EQ(plays("assets/sounds/menu.ogg"), 0);  // stepping is silent
}

// Half a second into the opening fade, every key, the B button and the stick are tried, and none
// of them moves the index or takes the picker out of DoNothing.
TEST_F(Replay, InputWaitsForTheOpeningFadeThenEscapeAndBActAlways) {
  auto* picker = open<AppStateReplay>({{"levelCount", 3}});
  ASSERT_TRUE(picker);
  game.h().runFor(0.5);
  for (int key : {Keys::RIGHT, Keys::ENTER, Keys::ESCAPE}) press(key);
  game.h().button(Joystick::XBOX_B);
  game.h().stick(1, 0);
  game.h().step(2);
  // The stick is pushed for two frames, then centred again, so that later frames do not read it as
  // still held.
  game.h().stick(0, 0);
  EXPECT_EQ(picker->curIdx, 0);
  EXPECT_EQ(picker->state, States::DoNothing);

  // Once the picker reaches Wait, the same stick push steps to index 1, and B marks a choice and
  // leads back to the start-game menu through the interlude.
  ASSERT_TRUE(game.h().runUntil([&] { return picker->state == States::Wait; }, 1));
  game.h().stick(1, 0);
  game.h().step(2);
  game.h().stick(0, 0);
  EXPECT_EQ(picker->curIdx, 1);
  game.h().button(Joystick::XBOX_B);
  game.h().step();
  EXPECT_TRUE(picker->keypressed);
  ASSERT_TRUE(leavesThroughInterludeTo<AppStateStartGame>(2));
}

// Leaving with Escape after stepping keeps curChallenge at 0 in the saved file.
TEST_F(Replay, TheChosenLevelIsSavedOnlyWhenLaunched) {
  auto* picker = openReady({{"levelCount", 3}, {"curChallenge", 0}});
  ASSERT_TRUE(picker);
  press(Keys::RIGHT);
  press(Keys::ESCAPE);
  ASSERT_TRUE(leavesThroughInterludeTo<AppStateStartGame>(2));
  EXPECT_EQ(savedSlot()["curChallenge"], 0);

  game.app().setState<AppStateReplay>();
  game.h().step();
  picker = screen<AppStateReplay>();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(game.h().runUntil([&] { return picker->state == States::Wait; }, 2));
  // These globals are set to values a launch must overwrite, so the checks below show that
  // launching wrote them.
  AppStateGame::replay = false;
  AppStateGame::levelIdx = 0;
  Chapter::currentFile = "rainbow";
  // The reopened picker starts at the saved index 0; with three levels LEFT wraps to 2, the level
  // that is then launched.
  press(Keys::LEFT);
  press(Keys::ENTER);
  EXPECT_TRUE(picker->keypressed);
  EXPECT_EQ(savedSlot()["curChallenge"], 0);  // not before the fade ends
  ASSERT_TRUE(leavesThroughInterludeTo<AppStateGame>(2));
  EXPECT_EQ(savedSlot()["curChallenge"], 2);
  EXPECT_TRUE(AppStateGame::replay);
  EXPECT_EQ(AppStateGame::levelIdx, 2);
  EXPECT_EQ(Chapter::currentFile, "chapters");
}

// The wrap is bounded by the chapter file, not by the slot: levelCount and curChallenge are set
// past the level count of "chapters", and the index is held at its last level.
TEST_F(Replay, ASaveClaimingMoreThanTheChapterFileHoldsStaysWithinItsLevels) {
  // Opened once to learn how many levels "chapters" holds.
  ASSERT_TRUE(open<AppStateReplay>({{"levelCount", 2}}));
  ASSERT_TRUE(Chapter::chapIndex);
  const int levels = int(Chapter::chapIndex->size());
  ASSERT_GT(levels, 1);
  // Stopped so that openReady can start the game again with the edited slot.
  game.stop();

  auto* picker = openReady({{"levelCount", levels + 40}, {"curChallenge", levels + 7}, {"record", {5, 6}}});
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->curIdx, levels - 1);
  EXPECT_EQ(number(*picker), std::to_string(levels));
  // The record array has only two entries, so the last level has none and its result is empty.
  EXPECT_EQ(result(*picker), "");  // no record for that level: no figure
  // RIGHT from the last level wraps to 0, whose record is 5; LEFT wraps back to the last level.
  press(Keys::RIGHT);
  EXPECT_EQ(picker->curIdx, 0);
  EXPECT_EQ(result(*picker), "Fewest moves so far: 5");
  press(Keys::LEFT);
  EXPECT_EQ(picker->curIdx, levels - 1);
}

// With no won level the picker still shows level 1, RIGHT stays at index 0, and neither Enter nor
// gamepad A leaves Wait or the replay screen within 1.5 seconds.
TEST_F(Replay, WithNoLevelToReplayNothingLaunches) {
  auto* picker = openReady({{"levelCount", 0}, {"curChallenge", 3}});
  ASSERT_TRUE(picker);
  EXPECT_EQ(number(*picker), "1");
  press(Keys::RIGHT);
  EXPECT_EQ(picker->curIdx, 0);
  press(Keys::ENTER);
  game.h().button(Joystick::XBOX_A);
  game.h().runFor(1.5);
  EXPECT_EQ(picker->state, States::Wait);
  EXPECT_TRUE(game.at<AppStateReplay>());
}

TEST_F(Replay, ARecordOfAnotherTypeKeepsThePositionsAfterIt) {
  // The string at position 1 does not shift the entries after it: level 3 still shows 8, and level
  // 2 shows no figure.
  auto* picker = openReady({{"levelCount", 3}, {"curChallenge", 2}, {"record", {4, "x", 8}}});
  ASSERT_TRUE(picker);
  EXPECT_EQ(result(*picker), "Fewest moves so far: 8");
  press(Keys::LEFT);
  EXPECT_EQ(result(*picker), "");
}

// The game stores 0 for a level without a result; neither it nor a count below one
// move is a figure to show.
TEST_F(Replay, OnlyACountOfOneMoveOrMoreShowsAFigure) {
  // Six levels, one per case; the picker opens on index 0, and each RIGHT after a check moves on
  // to the next case. Only the whole counts 7 and 1 show a figure; 0, -3, 0.5 and -0.0 show
  // nothing.
  const std::vector<std::pair<json, std::string>> cases = {
      {0, ""}, {7, "Fewest moves so far: 7"}, {-3, ""}, {0.5, ""}, {1, "Fewest moves so far: 1"}, {-0.0, ""}};
  json records = json::array();
  for (const auto& c : cases) records.push_back(c.first);
  auto* picker = openReady({{"levelCount", int(cases.size())}, {"curChallenge", 0}, {"record", records}});
  ASSERT_TRUE(picker);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first.dump());
    EXPECT_EQ(picker->curIdx, int(i));
    EXPECT_EQ(result(*picker), cases[i].second);
    press(Keys::RIGHT);
  }
}

TEST_F(Replay, TheMaskBobsOnlyAboveFiftyFramesASecond) {
  auto* picker = openReady({{"levelCount", 2}});
  ASSERT_TRUE(picker);
  // The mask is put at its rest height so that the expected height can be worked out from a known
  // start.
  picker->curMask->y = AppStateReplay::MASKY;
  const double phase = picker->sinidx;
  // At 50 frames a second update leaves both the phase and the mask's height as they were.
  App::FPS = 50;
  picker->update();
  EXPECT_EQ(picker->sinidx, phase);
  EXPECT_EQ(picker->curMask->y, AppStateReplay::MASKY);
  // At 51 the phase advances by 0.03 and the mask stands at MASKY plus 0.2 times the sine of the
  // new phase; from a phase of 0, for instance, that is about 0.006 pixels below MASKY.
  App::FPS = 51;
  picker->update();
  EXPECT_NEAR(picker->sinidx, phase + 0.03, 1e-12);
  EXPECT_NEAR(picker->curMask->y, AppStateReplay::MASKY + 0.2 * std::sin(phase + 0.03), 1e-9);
}

// Below the sizes the layouts are drawn for, the level's number and the record
// under it move left as far as they must to stand whole on the stage, in every
// language and with the widest counts; the record never stands right of the number.
class NarrowReplay : public Replay, public ::testing::WithParamInterface<testing_support::StageSize> {
protected:
  NarrowReplay() : Replay(GetParam().width, GetParam().height) {}
  // The test switches languages and ends in German; English is set again so that later tests read
  // English texts.
  void TearDown() override {
    Language::set("en");
    Replay::TearDown();
  }
};

TEST_P(NarrowReplay, TheNumberAndTheRecordStandWholeOnTheStage) {
  // Fifty levels with the last one current gives the two-digit number "50", and 88888 on every
  // level gives the widest record figure.
  auto* picker = openReady({{"levelCount", 50}, {"curChallenge", 49}, {"record", json(std::vector<int>(50, 88888))}});
  ASSERT_TRUE(picker);
  for (const char* lang : {"en", "fr", "de"}) {
    SCOPED_TRACE(lang);
    Language::set(lang);
    // LEFT and then RIGHT returns to level 50, so both texts are set again in the language just
    // chosen before they are measured.
    press(Keys::LEFT);
    press(Keys::RIGHT);
    ASSERT_EQ(number(*picker), "50");
    ASSERT_NE(result(*picker).find("88888"), std::string::npos);
    testing_support::ScreenLayout scene(picker->app->stageWidth, picker->app->stageHeight);
    scene.text("number", *picker->levelnumber);
    scene.text("record", *picker->record);
    EXPECT_TRUE(scene.faults().empty()) << testing_support::describe(scene.faults());
    EXPECT_LE(picker->record->x, picker->levelnumber->x);
  }
}

// Two stage sizes, both smaller than the 1280 x 720 default.
INSTANTIATE_TEST_SUITE_P(, NarrowReplay,
                         ::testing::Values(testing_support::StageSize{800, 600}, testing_support::StageSize{640, 480}),
                         testing_support::stageSizeName);

}  // namespace
