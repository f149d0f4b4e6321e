// Screenshots for a reader to look at, taken only on request: with ORVANEL_SHOTS set
// to a folder, the start-game menu with both labyrinths open and each special
// labyrinth's goal label are saved there at three screen sizes in every language.
//
//   ORVANEL_SHOTS=/tmp/shots build/asan/tests/menus_tests --gtest_filter='Screenshots*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppStateGame.h"
#include "AppStateStartGame.h"
#include "Chapter.h"
#include "Language.h"
#include "MenuChoice.h"
#include "MenusTestSupport.h"
#include "StageSizes.h"

using namespace menus_test;
using json = nlohmann::json;

namespace {

// Parameterised on the stage size; each test saves one picture per language, and for the goal
// labels one per labyrinth, at that size.
class Screenshots : public MenuFixture, public ::testing::WithParamInterface<testing_support::StageSize> {
protected:
  Screenshots() : MenuFixture(GetParam().width, GetParam().height) {}

  void SetUp() override {
    MenuFixture::SetUp();
    const char* dir = std::getenv("ORVANEL_SHOTS");
    // A skip in SetUp means the test body never runs, so nothing is drawn or saved unless the
    // variable names a folder.
    if (!dir || !*dir) GTEST_SKIP() << "screenshots are taken when ORVANEL_SHOTS names a folder";
    folder = dir;
    // Nested folders in the path are created too.
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // GoalLabelOfEachSpecialLabyrinth sets playRainbow to true; it is cleared here so later tests
    // start without it.
    AppStateGame::playRainbow = false;
    MenuFixture::TearDown();
  }

  // The game started in `lang` up to the title, with both labyrinths done and every
  // kind of mask in the gallery.
  void start(const std::string& lang) {
    // The game from the previous language, or from the fixture, is stopped before it is started
    // again with a fresh save.
    game.stop();
    game.start(1);
    // The language is saved in the settings before the title is reached; Language::set then also
    // switches the texts already loaded.
    Save::settings().set("lang", lang);
    Save::saveSettings();
    ASSERT_TRUE(game.runUntilAt<AppStateTitle>(60));
    Language::set(lang);
    edit({{"levelCount", 50},
          {"firstPlay", false},
          {"rainbowLabyrinthAccess", true},
          {"rainbowLabyrinthDone", true},
          {"shadowLabyrinthDone", true}});
    // One mask of every kind goes into the gallery; COLOR and TELEPORT masks need a value, so they
    // get red and 1.
    for (int k = 0; k < CellType::KIND_COUNT; ++k) {
      const auto kind = CellType::Index(k);
      Save::addMask(kind == CellType::COLOR      ? CellType::color("red")
                    : kind == CellType::TELEPORT ? CellType::teleport(1)
                                                 : CellType(kind));
    }
  }

  // The file name joins the picture name, the language and the stage size, for example
  // startgame_both_fr_1920x1080.png.
  void save(const std::string& name, const std::string& lang) {
    const std::string size = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    const std::string path = folder + "/" + name + "_" + lang + "_" + size + ".png";
    EXPECT_TRUE(game.h().savePNG(path)) << path;
  }

  std::string folder;
};

TEST_P(Screenshots, StartGameMenuWithBothLabyrinthsOpen) {
  for (const char* lang : {"en", "fr", "de"}) {
    start(lang);
    game.app().setState<AppStateStartGame>();
    game.h().step();
    auto* menu = screen<AppStateStartGame>();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(game.h().runUntil([&] { return menu->state.is<StartGameStates::WaitChoice>(); }, 2));
    // The arrow is held at its rest height so that the shot never catches it mid-bob; the step
    // after draws it there.
    menu->curEntry->arrow->y = menu->curEntry->arrowRestY();
    game.h().step();
    save("startgame_both", lang);
  }
}

TEST_P(Screenshots, GoalLabelOfEachSpecialLabyrinth) {
  for (const char* lang : {"en", "fr", "de"}) {
    for (const char* labyrinth : {"rainbow", "shadow"}) {
      start(lang);
      // rainbowLabyrinthDone is true only for the shadow shot.
      Save::slot().set("rainbowLabyrinthDone", std::string(labyrinth) == "shadow");
      Save::saveSettings();
      Chapter::use(labyrinth);
      AppStateGame::replay = false;
      AppStateGame::playRainbow = true;
      game.app().setState<AppStateGame>();
      // enterNextState makes the game screen current at once, so screen can find it on the next
      // line.
      game.app().enterNextState();
      auto* s = screen<AppStateGame>();
      ASSERT_TRUE(s);
      s->bypassTexts = true;
      // Up to 10 seconds for the board to reach ChooseMove, then half a second more before the
      // shot is saved.
      ASSERT_TRUE(game.h().runUntil([&] { return s->state.is<AppStateGame::States::ChooseMove>(); }, 10));
      game.h().runFor(0.5);
      save(std::string("goal_") + labyrinth, lang);
    }
  }
}

using testing_support::StageSize;
// The three sizes each shot is saved at.
INSTANTIATE_TEST_SUITE_P(Sizes, Screenshots,
                         ::testing::Values(StageSize{1280, 720}, StageSize{1920, 1080}, StageSize{3840, 2160}),
                         testing_support::stageSizeName);

}  // namespace
