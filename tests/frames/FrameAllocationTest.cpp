// No frame allocates memory the size of a picture: the whole game is walked
// screen by screen, headless with SDL's software renderer, and every frame is
// drawn while the blocks of 64 KB and more asked of the allocators are counted
// (ours through operator new, SDL's through its memory functions). A picture is
// made the first time it shows and kept; once a screen has come in and stands as
// the player sees it (masks breathing, flames burning, the timer running), its
// frames ask for no such block at all, though SDL's software renderer would make
// one for each stretched or mirrored copy it drew itself.
//
// The walk runs on a desktop of each kind: high-resolution art at its own size, a
// stage drawn twice as large, and a small screen where pictures reach past the
// edges.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "App.h"
#include "AppStateChooseLanguage.h"
#include "AppStateCredits.h"
#include "AppStateError.h"
#include "AppStateGallery.h"
#include "AppStateGame.h"
#include "AppStateInit.h"
#include "AppStateReplay.h"
#include "AppStateStartGame.h"
#include "AppStateTitle.h"
#include "AppStateWinGame.h"
#include "BigBlocks.h"
#include "CellType.h"
#include "Chapter.h"
#include "GameHarness.h"
#include "HeldScreen.h"
#include "Save.h"
#include "platform/Events.h"
#include "platform/Lib.h"
#include "platform/Mixer.h"

#include "../sound/RecordingMixer.h"

namespace frames_test {
namespace {

using platform::KeyCode::DOWN;
using platform::KeyCode::ENTER;
using platform::KeyCode::ESCAPE;
using platform::KeyCode::LEFT;
using platform::KeyCode::RIGHT;
using platform::KeyCode::SPACE;
using testing_support::GameHarness;

using testing_support::screen;

struct Desktop {
  int width, height;
  // Every screen, or the title, the credits, the gallery and the game screen only
  // (a large desktop costs many times more to draw).
  bool everyScreen;
};

void PrintTo(const Desktop& d, std::ostream* os) { *os << d.width << " x " << d.height; }

class FrameAllocations : public ::testing::TestWithParam<Desktop> {
protected:
  void SetUp() override { platform::Mixer::install(std::make_shared<RecordingMixer>()); }
  void TearDown() override {
    game.stop();
    platform::Mixer::install(nullptr);
    AppStateGame::random = nullptr;
  }

  // One frame as the game runs it, its drawing watched.
  void frame() {
    game.h().step();
    watchBigBlocks(true);
    platform::Lib::renderFrame(true);
    watchBigBlocks(false);
    const BigBlocks b = bigBlocks();
    ++frames_;
    if (standing_ && b.made > 0) {
      std::ostringstream s;
      s << part_ << ", frame " << frames_ << ": " << b.made << " block(s) of 64 KB or more made, " << b.givenBack
        << " given back within the frame, the largest " << b.largest << " bytes";
      faults_.push_back(s.str());
    }
  }

  // A part of the walk where pictures are still made as they first show (a
  // picture's pixels are made again for its texture and given back).
  void moving(const std::string& name) {
    part_ = name;
    standing_ = false;
    frames_ = 0;
  }
  // A screen standing as the player sees it: nothing new shows, so nothing is made.
  void standing(double seconds) {
    part_ += " (standing)";
    standing_ = true;
    frames_ = 0;
    runFor(seconds);
    standing_ = false;
  }
  void runFor(double seconds) {
    for (int i = 0; i < int(seconds * 62); ++i) frame();
  }
  bool runUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < int(seconds * 62) && !done(); ++i) frame();
    return done();
  }
  // Opens T, lets its pictures come in, then holds it still.
  template <class T>
  void visit(const std::string& name, double comingIn) {
    game.app().setState<T>();
    moving(name);
    runFor(comingIn);
    standing(kStanding);
  }

  static constexpr double kStanding = 0.5;
  GameHarness game{GetParam().width, GetParam().height};
  std::vector<std::string> faults_;

private:
  std::string part_;
  bool standing_ = false;
  int frames_ = 0;
};

TEST_P(FrameAllocations, NoFrameOnAnyScreenAsksForAPicturesWorthOfMemory) {
  const bool everyScreen = GetParam().everyScreen;
  game.start(1);
  if (everyScreen) {
    moving("loading");
    ASSERT_TRUE(runUntil([] { return screen<AppStateChooseLanguage>() != nullptr; }, 60));
    moving("language chooser");
    runFor(1);
    standing(kStanding);
    game.h().keyPress(ENTER);
    moving("title's intro");
    runFor(3);
  } else {
    Save::settings().set("lang", "en");
    Save::saveSettings();
    ASSERT_TRUE(game.runUntilAt<AppStateTitle>(60));
  }
  // The title as it comes back from another screen: its menu after a short fade.
  AppStateTitle::loaded = true;
  game.app().setState<AppStateTitle>();
  moving("title");
  ASSERT_TRUE(runUntil([] { return screen<AppStateTitle>() && screen<AppStateTitle>()->state.is<TitleStates::Play>(); },
                       10));
  runFor(0.5);
  standing(kStanding);
  if (everyScreen) {
    game.h().keyPress(DOWN);
    game.h().keyPress(ENTER);
    moving("title's options");
    runFor(1.5);
    standing(kStanding);
  }

  visit<AppStateCredits>("credits", 1.5);
  Save::slot().set("maskCount", 2);
  Save::slot().set("maskGallery", {"2:blue", "7"});
  visit<AppStateGallery>("gallery", 1.5);
  if (everyScreen) {
    visit<AppStateStartGame>("start-game menu", 1.5);
    Save::slot().set("levelCount", 3);
    Save::slot().set("record", {12, 7, 30});
    visit<AppStateReplay>("replay picker", 1.5);
    visit<AppStateWinGame>("ending", 1.5);
    visit<AppStateError>("error screen", 1);
  }

  // A player who has met every mask and read every hint, on a level with a timed
  // gather phase: its overlays, flames, timer and fire counter.
  Save::slot().set("firstPlay", false);
  Save::slot().set("levelCount", 100);
  for (int k = 0; k < CellType::KIND_COUNT; ++k) {
    const auto kind = CellType::Index(k);
    Save::addMask(kind == CellType::COLOR      ? CellType::color("red")
                  : kind == CellType::TELEPORT ? CellType::teleport(1)
                                               : CellType(kind));
  }
  Save::tutorial().set("seenStart", 20);
  Save::tutorial().set("firstStep", false);
  AppStateGame::random = [](int) { return 0; };
  Chapter::use("chapters");
  Save::slot().set("curChapter", 2);
  Save::slot().set("curLevel", 1);
  Save::saveSettings();  // the game screen reads the save file
  game.app().setState<AppStateGame>();
  moving("game screen");
  ASSERT_TRUE(runUntil([] { return screen<AppStateGame>() != nullptr; }, 2));
  screen<AppStateGame>()->bypassTexts = true;
  // Runs until the player may move, a text that waits to be read passed.
  auto toNextMove = [this] {
    return runUntil(
        [this] {
          if (screen<AppStateGame>()->state.is<AppStateGame::States::WaitText>()) game.h().keyPress(SPACE);
          return screen<AppStateGame>()->state.is<AppStateGame::States::ChooseMove>() &&
                 !screen<AppStateGame>()->currentlyPlayingAction;
        },
        20);
  };
  ASSERT_TRUE(toNextMove()) << screen<AppStateGame>()->state.name();
  // The two reds paired, which opens the gather phase; a step and a fire taken.
  for (int key : {DOWN, SPACE, DOWN, SPACE, LEFT, SPACE, RIGHT}) {
    game.h().keyPress(key);
    runFor(0.1);
    ASSERT_TRUE(toNextMove()) << screen<AppStateGame>()->state.name();
  }
  ASSERT_TRUE(screen<AppStateGame>()->gathering);
  runFor(0.5);
  standing(kStanding);
  game.h().keyPress(ESCAPE);
  moving("escape menu");
  ASSERT_TRUE(runUntil([] { return screen<AppStateGame>()->state.is<AppStateGame::States::WaitExitMenu>(); }, 3));
  runFor(0.5);
  standing(kStanding);

  std::ostringstream all;
  for (size_t i = 0; i < faults_.size() && i < 12; ++i) all << "\n  " << faults_[i];
  if (faults_.size() > 12) all << "\n  ...";
  EXPECT_TRUE(faults_.empty()) << faults_.size() << " frame(s) asked for a picture's worth of memory:" << all.str();
}

INSTANTIATE_TEST_SUITE_P(Desktops, FrameAllocations,
                         ::testing::Values(Desktop{1920, 1080, true}, Desktop{3840, 2160, false}, Desktop{800, 600, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace frames_test
