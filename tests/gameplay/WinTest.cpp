// Winning: what a chapter level, a replay and a special labyrinth store, and where
// each leads.
#include <climits>

#include "AppStateReplay.h"
#include "AppStateStartGame.h"
#include "AppStateWinGame.h"
#include "GameplaySupport.h"
#include "Sound.h"

using namespace gameplay_test;

namespace {

// Each test starts on the "progress" chapter set; a test that needs another set calls useChapters
// again after this SetUp has run.
class Win : public GameplayFixture {
protected:
  void SetUp() override {
    GameplayFixture::SetUp();
    useChapters("progress");
  }
  // "SS-red-red": the pair, back to the start, and the start activated: four moves.
  void winLevel() {
    // The two activations sit on the pair's cells. The 4 that the tests expect to be appended to
    // "record" is the count of the four direction moves.
    ASSERT_TRUE(right());
    ASSERT_TRUE(activate());
    ASSERT_TRUE(right());
    ASSERT_TRUE(activate());
    // Checked before the walk back, so a pair that failed to match stops the test here and not
    // later as a missing Win state.
    ASSERT_TRUE(game()->gathering);
    ASSERT_TRUE(left());
    ASSERT_TRUE(left());
    // Space on the start cell ends the level. until<S::Win>(5) gives the game five of the helper's
    // steps to reach the Win state.
    g.h().keyPress(platform::KeyCode::SPACE);
    ASSERT_TRUE(until<S::Win>(5));
    // One more step after Win is reached, so the win's handling has run before callers read the
    // saved slot or the shown texts.
    g.h().step();
  }
  // True only when the shown string is one entry of the "win" language array. It is also false
  // when that array is missing, because getArray's result is null-checked first.
  bool isWinText(const std::string& shown) {
    const auto texts = Language::getArray("win");
    return texts && std::find(texts->begin(), texts->end(), shown) != texts->end();
  }
};

// One case pairs a starting place and progress with the expectations: the place stored after the
// win, and the unlock text that replaces the usual win text.
struct ChapterWinCase {
  const char* name;
  int chapter, level, levelCount;
  bool rainbowDone;
  int nextChapter, nextLevel;  // the place stored
  const char* unlock;          // the unlock's text, or null for the next level
};

// gtest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const ChapterWinCase& c, std::ostream* os) { *os << c.name; }

class ChapterWin : public Win, public ::testing::WithParamInterface<ChapterWinCase> {};

TEST_P(ChapterWin, StoresTheWinItsMovesAndThePlaceToContinue) {
  const ChapterWinCase& c = GetParam();
  // The slot already holds two record entries of 7, so the append made by the win can be told
  // apart from them.
  play(c.chapter, c.level,
       {{"levelCount", c.levelCount}, {"record", {7, 7}}, {"rainbowLabyrinthDone", c.rainbowDone}});
  winLevel();

  const Json saved = savedSlot();
  // Every chapter win adds one, unlock cases included. For example, 49 becomes 50.
  EXPECT_EQ(saved["levelCount"], c.levelCount + 1);
  EXPECT_EQ(saved["record"], Json({7, 7, 4}));
  EXPECT_EQ(saved["curChapter"], c.nextChapter);
  EXPECT_EQ(saved["curLevel"], c.nextLevel);
  // Access is expected exactly when the case names an unlock text, and that includes the
  // "access_shadow" case.
  EXPECT_EQ(saved["rainbowLabyrinthAccess"], c.unlock != nullptr);

  const std::vector<std::string> shown = readTexts();
  // With an unlock, the unlock's text is the only one shown, and play goes back to
  // AppStateStartGame instead of into the stored place.
  if (c.unlock) {
    EXPECT_EQ(shown, std::vector<std::string>{text(c.unlock)});
    EXPECT_TRUE(untilAt<AppStateStartGame>());
    return;
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(isWinText(shown[0])) << shown[0];
  // The next screen plays the stored place.
  ASSERT_TRUE(until<S::ChooseMove>(20));
  EXPECT_EQ(game()->chapter.key, c.nextChapter);
  EXPECT_EQ(game()->curLevel.key, c.nextLevel);
  // The slot is read again once the next level is playing. It still shows +1, so starting that
  // level counts nothing a second time.
  EXPECT_EQ(savedSlot()["levelCount"], c.levelCount + 1) << "counted once";
}

// As these cases read the "progress" set: 5-1 leads to 5-2, 5-2 leads to 6-1, and 6-1 stores
// itself again. The INT_MAX key also stores itself, so nothing steps past it. At levelCount 49 the
// win makes 50 and unlocks the rainbow; with the rainbow already won, the unlock is the shadow. At
// 50 the win makes 51, still shows access_rainbow, and leaves the place at 5-1.
INSTANTIATE_TEST_SUITE_P(
    , ChapterWin,
    ::testing::Values(ChapterWinCase{"SameChapter", 5, 1, 10, false, 5, 2, nullptr},
                      ChapterWinCase{"NextChapter", 5, 2, 10, false, 6, 1, nullptr},
                      ChapterWinCase{"AfterTheLastLevel", 6, 1, 10, false, 6, 1, nullptr},
                      ChapterWinCase{"AfterTheLargestChapterKey", INT_MAX, 1, 10, false, INT_MAX, 1, nullptr},
                      ChapterWinCase{"Fiftieth", 5, 1, 49, false, 5, 2, "access_rainbow"},
                      ChapterWinCase{"FiftiethAtTheLastLevel", 6, 1, 49, false, 6, 1, "access_rainbow"},
                      ChapterWinCase{"FiftiethWithTheRainbowWon", 5, 2, 49, true, 6, 1, "access_shadow"},
                      ChapterWinCase{"FiftyFirstStoresNoPlace", 5, 1, 50, false, 5, 1, "access_rainbow"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win, AVolumeKeyDuringTheClosingTextsChangesOnlyTheVolume) {
  play(5, 1, {{"levelCount", 10}, {"record", Json::array()}});
  winLevel();
  ASSERT_TRUE(until<S::WaitText>(5));
  const Json won = savedSlot();
  // PAGE_UP is pressed while a closing text waits, then two steps run. The text must still be
  // waiting afterwards.
  g.h().keyPress(platform::KeyCode::PAGE_UP);
  g.h().step(2);
  EXPECT_TRUE(game()->state.is<S::WaitText>()) << "the volume key skips no text";

  Json saved = savedSlot();
  // The music volume must have risen above the value saved at the win.
  EXPECT_GT(saved["settings"]["vol_music"].get<double>(), won["settings"]["vol_music"].get<double>());
  // Both volumes are copied back from the snapshot so that the equality compares every other saved
  // field. Only the music volume's direction is checked.
  saved["settings"]["vol_music"] = won["settings"]["vol_music"];
  saved["settings"]["vol_sound"] = won["settings"]["vol_sound"];
  EXPECT_EQ(saved, won);
  // The next place, 2, is already saved while the closing texts are still on screen.
  EXPECT_EQ(saved["curLevel"], 2);

  readTexts();
  ASSERT_TRUE(until<S::ChooseMove>(20));
  EXPECT_EQ(game()->curLevel.key, 2);
  EXPECT_EQ(savedSlot()["levelCount"], 11);
  // The record started as an empty array, so the single win leaves exactly {4}.
  EXPECT_EQ(savedSlot()["record"], Json({4}));
}

// A replay compares its moves (four) with the best stored at its position in the
// level index; a missing or 0 entry is no record yet. Nothing else changes.
struct ReplayCase {
  const char* name;
  int levelIdx;
  Json record;
  // The record expected in the slot after the replay.
  Json stored;
  // Language key of the single text shown after the replay.
  const char* textKey;
  int n;  // the figure in the text, -1 for none
};

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

class ReplayWin : public Win, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(ReplayWin, ComparesWithTheRecordAndLeadsToThePicker) {
  const ReplayCase& c = GetParam();
  // These are static members that outlive a test. The checks at the end require the win to reset
  // replay to false and levelIdx to -1.
  AppStateGame::replay = true;
  AppStateGame::levelIdx = c.levelIdx;
  play(6, 1, {{"levelCount", 10}, {"record", c.record}});
  winLevel();
  const std::vector<std::string> shown = readTexts();
  // A case with no figure compares against the raw text. Otherwise the "n" placeholder is filled
  // through Language::format.
  const std::string expected =
      c.n < 0 ? text(c.textKey)
              : Language::format(text(c.textKey), Language::Values{{"n", std::to_string(c.n)}});
  EXPECT_EQ(shown, std::vector<std::string>{expected});
  EXPECT_TRUE(untilAt<AppStateReplay>());

  const Json saved = savedSlot();
  EXPECT_EQ(saved["record"], c.stored);
  // A replay stores neither a count nor a place: levelCount stays 10 and the place stays 6-1.
  EXPECT_EQ(saved["levelCount"], 10);
  EXPECT_EQ(saved["curChapter"], 6);
  EXPECT_EQ(saved["curLevel"], 1);
  EXPECT_FALSE(AppStateGame::replay);
  EXPECT_EQ(AppStateGame::levelIdx, -1);
}

// At index 1, Better has 6 stored; the replay's 4 replaces it and the text shows 6 - 4 = 2. Worse
// has 3 stored; it is kept and the text shows 4 - 3 = 1. NoEntryYet's index 2 lies past {9}, so
// the record is padded with 0 and becomes {9, 0, 4}. ZeroEntry's 0 counts as no record and becomes
// 4.
INSTANTIATE_TEST_SUITE_P(
    , ReplayWin,
    ::testing::Values(ReplayCase{"Better", 1, {9, 6}, {9, 4}, "performance_better", 2},
                      ReplayCase{"Same", 1, {9, 4}, {9, 4}, "performance_same", -1},
                      ReplayCase{"Worse", 1, {9, 3}, {9, 3}, "performance_worse", 1},
                      ReplayCase{"NoEntryYet", 2, {9}, {9, 0, 4}, "performance_current", 4},
                      ReplayCase{"ZeroEntry", 1, {9, 0}, {9, 4}, "performance_current", 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The special labyrinths: the exit wins, whatever the progress flags say the file
// in use decides where the win leads.
struct LabyrinthCase {
  const char* name;
  const char* file;
  bool rainbowDone, shadowDone;
  // Key of the language array whose entries, in order, are all the texts shown after the exit.
  const char* outro;
  // True when the win should end at AppStateWinGame rather than AppStateStartGame.
  bool toEnding;
};

void PrintTo(const LabyrinthCase& c, std::ostream* os) { *os << c.name; }

class LabyrinthWin : public Win, public ::testing::WithParamInterface<LabyrinthCase> {};

TEST_P(LabyrinthWin, TheExitWinsAndLeadsOn) {
  const LabyrinthCase& c = GetParam();
  // All three sets are loaded first. Chapter::use then picks the one played, and that choice alone
  // decides where the win leads.
  useChapters("progress", "rainbow", "shadow");
  Chapter::use(c.file);
  AppStateGame::playRainbow = true;
  // Level 0 of chapter 1 in the chosen labyrinth file, with access already granted and a count
  // past 50.
  play(1, 0, {{"levelCount", 51}, {"rainbowLabyrinthAccess", true}, {"rainbowLabyrinthDone", c.rainbowDone},
              {"shadowLabyrinthDone", c.shadowDone}});
  // One move right reaches the exit, and Space there wins.
  ASSERT_TRUE(right());
  g.h().keyPress(platform::KeyCode::SPACE);
  ASSERT_TRUE(until<S::Win>(5));
  EXPECT_EQ(readTexts(), *Language::getArray(c.outro));
  // The shadow labyrinth leads to the ending and sets shadowLabyrinthDone. The rainbow labyrinth
  // returns to the start screen and sets rainbowLabyrinthDone. The both-done cases show the flags
  // change neither route.
  if (c.toEnding) {
    EXPECT_TRUE(untilAt<AppStateWinGame>());
    EXPECT_EQ(savedSlot()["shadowLabyrinthDone"], true);
  } else {
    EXPECT_TRUE(untilAt<AppStateStartGame>());
    EXPECT_EQ(savedSlot()["rainbowLabyrinthDone"], true);
  }
  // Winning a labyrinth adds nothing to levelCount.
  EXPECT_EQ(savedSlot()["levelCount"], 51);
}

INSTANTIATE_TEST_SUITE_P(
    , LabyrinthWin,
    ::testing::Values(LabyrinthCase{"Rainbow", "rainbow", false, false, "outro_rainbow", false},
                      LabyrinthCase{"Shadow", "shadow", true, false, "outro_shadow", true},
                      LabyrinthCase{"RainbowWithBothDone", "rainbow", true, true, "outro_rainbow", false},
                      LabyrinthCase{"ShadowWithBothDone", "shadow", true, true, "outro_shadow", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Level 7-4 of the "arrivals" set is played as an ordinary chapter level. Two rounds of moving
// right and pressing Space must leave the state at ChooseMove with no action running.
TEST_F(Win, TheLabyrinthsExitsDoNothingInTheChapterGame) {
  useChapters("arrivals");
  AppStateGame* s = play(7, 4);
  for (int exit = 0; exit < 2; ++exit) {
    ASSERT_TRUE(right());
    g.h().keyPress(platform::KeyCode::SPACE);
    // Three steps give a Space press time to start anything before the state is checked.
    g.h().step(3);
    EXPECT_EQ(s->state, S(S::ChooseMove{}));
    EXPECT_FALSE(s->currentlyPlayingAction);
  }
}

}  // namespace

namespace {

// The first shipped level, as a new player meets it after the first-play opening:
// its texts, the pair, the way home, the closing texts and the second level.
TEST_F(GameplayFixture, AShippedLevelIsPlayedFromItsTextsToTheNextLevel) {
  Chapter::use("chapters");
  // A zero levelCount and zeroed tutorial counters give the state of a new player.
  play(1, 1, {{"levelCount", 0}, {"curTutorial", {{"seenColor", 0}, {"seenStart", 0}}}});
  // The first Space after left, activate, right, right brings up the "backtostart" text instead of
  // a win. One more left and Space then win. The four direction moves give the {4} record.
  ASSERT_TRUE(left());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(right());
  ASSERT_TRUE(right());
  g.h().keyPress(platform::KeyCode::SPACE);
  ASSERT_TRUE(until<S::WaitText>(5));
  EXPECT_EQ(game()->textBox->txt->text(), text("backtostart"));
  g.h().keyPress(platform::KeyCode::SPACE);
  g.h().step(2);
  ASSERT_TRUE(until<S::ChooseMove>(5));
  ASSERT_TRUE(left());
  g.h().keyPress(platform::KeyCode::SPACE);
  ASSERT_TRUE(until<S::Win>(5));

  const std::vector<std::string> shown = readTexts();
  // Two closing texts are expected; the first is the first entry of "outro/1/1".
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], Language::getArray("outro/1/1")->front());
  // The next level's screen comes after the interlude (and may take the won one's
  // place in memory).
  ASSERT_TRUE(g.h().runUntil([this] { return !game(); }, 20));
  ASSERT_TRUE(untilPlay(nullptr));
  EXPECT_EQ(game()->chapter.key, 1);
  EXPECT_EQ(game()->curLevel.key, 2);
  // The count goes from 0 to 1.
  EXPECT_EQ(savedSlot()["levelCount"], 1);
  EXPECT_EQ(savedSlot()["record"], Json({4}));
}

}  // namespace
