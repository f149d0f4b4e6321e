// The game played through by a player who only presses keys and, for a stretch,
// the gamepad. The short run (the first chapter and the first level with a timer, a
// better replay, the gallery) runs with every test; the whole game runs when
// ORVANEL_FULL_RUN is set:
//   ORVANEL_FULL_RUN=1 build/asan/tests/smoke_tests --gtest_filter='Run.*'
#include "BlockedSave.h"
#include "PlayThrough.h"
#include "SaveNotice.h"
#include "TitleOptions.h"

namespace playthrough {
namespace {

class Run : public PlayThrough {
protected:
  using PlayThrough::PlayThrough;

  // The first chapter and on to the first level with a timer, a level left from the
  // escape menu, a better replay, the whole gallery and the way out.
  void firstChapterABetterReplayAndTheGallery() {
    firstStart();
    titleToStartGame();
    int firstChapter = -1;
    chapterGame(2, [&](const LevelResult& r, int) {
      if (firstChapter < 0) firstChapter = r.chapter;
      return (r.chapter == firstChapter && inSameChapter(savedPlace(), r)) || timedLevels == 0;
    });
    ASSERT_GE(savedSlot()["levelCount"].get<int>(), 2) << "the first chapter is too short for a replay";

    abandon();
    checkClean("the way back to the menu");
    betterReplay();
    wholeGallery();
    backToTitleAndQuit();
  }

  // The chapter game from the start-game menu, level after level, until `more`
  // says stop after a win. Once, after `restartAfter` wins, the game is ended and
  // started again on the saved slot, and the next level is played on the gamepad
  // from the title on.
  template <class More>
  void chapterGame(int restartAfter, More more) {
    launch("chapters");
    bool first = true;
    while (true) {
      const LevelResult r = playChapterLevel(first);
      first = false;
      const int count = savedSlot()["levelCount"].get<int>();
      if (!more(r, count)) return;
      if (count == restartAfter) {
        restartOnTheGamepad();
        const LevelResult pad = playChapterLevel();
        gamepad = false;
        if (!more(pad, savedSlot()["levelCount"].get<int>())) return;
      }
    }
  }

  // The game ended mid-way and started again on its save. The player takes up the
  // gamepad there: the title's menu, the credits (whose stick counts towards the
  // gamepad mode), the start-game menu and the next level are played with it.
  void restartOnTheGamepad() {
    const Json before = savedSlot();
    restart();
    EXPECT_EQ(savedSlot(), before) << "a restart changed the save";
    stick(0, 1);
    run(0.3);
    stick(0, 1);
    run(0.3);
    button(Joystick::XBOX_A);  // the credits
    reach<AppStateCredits>(10);
    run(3);
    for (int i = 0; i < 3; ++i) {
      stick(0, 1);
      run(0.3);
    }
    EXPECT_TRUE(App::USING_JOYSTICK) << "the credits did not switch to the gamepad";
    button(Joystick::XBOX_B);
    reach<AppStateTitle>(10);
    run(3);
    button(Joystick::XBOX_A);  // play
    reach<AppStateStartGame>(10);
    gamepad = true;
    launch("chapters", true);
  }

  // True while the place stored after a win is still in the chapter just played
  // (and the chapter file has more to play).
  static bool inSameChapter(const std::pair<int, int>& place, const LevelResult& r) {
    return place.first == r.chapter && place != std::make_pair(r.chapter, r.level);
  }

  void backToTitleAndQuit() {
    key(Keys::ESCAPE);
    reach<AppStateTitle>(10);
    run(3);
    g.h().keyPress(Keys::ESCAPE);
    ASSERT_TRUE(until([this] { return g.h().closed(); }, 10)) << "the program did not end";
    EXPECT_EQ(App::exitStatus, 0);
    checkClean("quitting");
  }
};

TEST_F(Run, FirstChapterABetterReplayAndTheGallery) { firstChapterABetterReplayAndTheGallery(); }

// Screens smaller than the common desktop sizes: the game draws at its own size,
// cut at the edges, and still plays through the same run.
class SmallScreen : public Run, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
  SmallScreen() : Run(GetParam().first, GetParam().second) {}
};

TEST_P(SmallScreen, StillPlaysTheFirstChapterAReplayAndTheGallery) { firstChapterABetterReplayAndTheGallery(); }

INSTANTIATE_TEST_SUITE_P(BelowTheCommonSizes, SmallScreen, ::testing::Values(std::pair{800, 600}, std::pair{640, 480}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

TEST_F(Run, TheWholeGame) {
  if (!std::getenv("ORVANEL_FULL_RUN")) GTEST_SKIP() << "the whole game runs when ORVANEL_FULL_RUN is set";
  firstStart();
  titleToStartGame();

  // Every level of the chapter game in the file's order (the last one again while
  // the file holds fewer than the game counts), up to the win that opens the
  // rainbow labyrinth.
  chapterGame(Com::RAINBOW_COST / 2, [](const LevelResult&, int count) { return count < Com::RAINBOW_COST; });
  reach<AppStateStartGame>(20);
  Json slot = savedSlot();
  EXPECT_EQ(slot["levelCount"], Com::RAINBOW_COST);
  EXPECT_EQ(slot["rainbowLabyrinthAccess"], true);
  EXPECT_NE(slot["rainbowLabyrinthDone"], true);

  launch("rainbow");
  ASSERT_TRUE(playLevel().won) << "the rainbow labyrinth";
  reach<AppStateStartGame>(20);
  slot = savedSlot();
  EXPECT_EQ(slot["rainbowLabyrinthDone"], true);
  EXPECT_NE(slot["shadowLabyrinthDone"], true);
  checkClean("the rainbow labyrinth");

  launch("shadow");
  ASSERT_TRUE(playLevel().won) << "the shadow labyrinth";
  reach<AppStateWinGame>(20);
  // The ending's texts, read one by one, lead back to the start-game menu.
  ASSERT_TRUE(until(
      [this] {
        if (auto* end = dynamic_cast<AppStateWinGame*>(g.app().state.get());
            end && end->state.is<WinGameStates::WaitText>())
          g.h().keyPress(Keys::SPACE);
        return g.at<AppStateStartGame>();
      },
      300));
  slot = savedSlot();
  EXPECT_EQ(slot["shadowLabyrinthDone"], true);
  EXPECT_EQ(slot["rainbowLabyrinthDone"], true);
  EXPECT_EQ(slot["levelCount"], Com::RAINBOW_COST);
  checkClean("the ending");

  // Both labyrinths stay open.
  AppStateStartGame* menu = startGame();
  ASSERT_TRUE(menu);
  ASSERT_GE(menu->menu.size(), 2u);
  const auto* first = menu->menu[0]->nextState.get<StartGameStates::LaunchGame>();
  const auto* second = menu->menu[1]->nextState.get<StartGameStates::LaunchGame>();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->file, "shadow");
  EXPECT_EQ(second->file, "rainbow");

  betterReplay();
  wholeGallery();

  // The options from the title: difficulty, visual mode and language.
  key(Keys::ESCAPE);
  reach<AppStateTitle>(10);
  run(3);
  smoke::chooseOptions([this](int code, double after) { key(code, after); });
  slot = savedSlot();
  EXPECT_EQ(slot["settings"]["difficultyLevel"], Com::EASY);
  EXPECT_EQ(slot["settings"]["visualMode"], Com::HARD);
  EXPECT_EQ(slot["settings"]["lang"], Language::currentLanguage);
  EXPECT_EQ(slot["levelCount"], Com::RAINBOW_COST) << "the options touched the progress";
  checkClean("the options");

  run(3);
  g.h().keyPress(Keys::ESCAPE);
  ASSERT_TRUE(until([this] { return g.h().closed(); }, 10)) << "the program did not end";
  EXPECT_EQ(App::exitStatus, 0);
  checkClean("quitting");
}

// A first start whose save folder refuses every save plays as any other: the
// language chooser, the intro, the title and the first level, with the player told
// once; the progress reaches the file as soon as the way is clear.
TEST_F(Run, AFirstStartWithTheSaveFolderBlocked) {
  namespace fs = std::filesystem;
  const std::string file = SharedObject::getFilePath(Save::name);
  fs::create_directories(fs::path(file).parent_path());
  testing_support::BlockedSave blocked(testing_support::Blockage::FolderInTheWay);

  startAndChooseEnglish();
  ASSERT_TRUE(until([] { return App::instance->saveNotice != nullptr; }, 10)) << "the player was not told";
  EXPECT_EQ(App::instance->saveNotice->message(), SaveNotice::text(Save::WriteTrouble::InTheWay));
  run(45);
  titleToStartGame();
  launch("chapters");
  const LevelResult r = playLevel();
  ASSERT_TRUE(r.won);
  ASSERT_TRUE(until([] { return game() != nullptr; }, 20));
  EXPECT_EQ(game()->curLevel.key, placeAfter(r.chapter, r.level, {r.chapter, r.level}).second);
  EXPECT_FALSE(fs::exists(file)) << "a blocked save wrote its file";
  EXPECT_EQ(Save::takeWriteNotice(), std::nullopt) << "told once";

  blocked.clear();
  key(Keys::PAGE_UP);
  const Json slot = savedSlot();
  EXPECT_EQ(slot["levelCount"], 1);
  EXPECT_EQ(slot["record"], Json({r.steps}));
  EXPECT_EQ(slot["settings"]["lang"], "en");
  EXPECT_EQ(slot["settings"]["hasSeenIntro"], true);
}

}  // namespace
}  // namespace playthrough
