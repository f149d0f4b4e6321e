// Golden images of the start-game menu, the replay picker, the gallery and the
// ending at 1920 x 1080, each caught at a settled moment with its floating parts
// held still.
#include <gtest/gtest.h>

#include <cstdint>

#include "ASMacros.h"
#include "AppStateGallery.h"
#include "AppStateReplay.h"
#include "AppStateStartGame.h"
#include "AppStateWinGame.h"
#include "TextBox.h"
#include "MenusTestSupport.h"

using namespace menus_test;
using json = nlohmann::json;

namespace {

class MenusGolden : public MenuFixture {
protected:
  void SetUp() override {
    MenuFixture::SetUp();
    // The gallery's effects draw random numbers: the same ones on every run.
    ASMacros::setRandomSource([state = uint32_t(12345)]() mutable {
      state = state * 1664525u + 1013904223u;
      return double(state >> 8) / double(1u << 24);
    });
  }
  void TearDown() override {
    ASMacros::setRandomSource(nullptr);
    MenuFixture::TearDown();
  }
  GameHarness big{1920, 1080};
  template <class T>
  T* openBig(const json& slot, GameHarness& on) {
    on.start();
    Save::settings().set("lang", "en");
    Save::saveSettings();
    if (!on.runUntilAt<AppStateTitle>(60)) return nullptr;
    edit(slot);
    on.app().setState<T>();
    on.h().step();
    return screen<T>();
  }
  template <class T>
  T* openBig(const json& slot) {
    return openBig<T>(slot, big);
  }
};

TEST_F(MenusGolden, StartGameMenu) {
  auto* menu = openBig<AppStateStartGame>({{"levelCount", 2}, {"maskCount", 1}, {"maskGallery", {"0"}}});
  ASSERT_TRUE(menu);
  ASSERT_TRUE(big.h().runUntil([&] { return menu->state.is<StartGameStates::WaitChoice>(); }, 2));
  menu->curEntry->arrow->y = menu->curEntry->arrowRestY();
  EXPECT_TRUE(matchesGolden(big.h(), "menus_startgame_1920x1080"));
}

TEST_F(MenusGolden, ReplayPicker) {
  auto* picker = openBig<AppStateReplay>({{"levelCount", 3}, {"curChallenge", 1}, {"record", {12, 7, 30}}});
  ASSERT_TRUE(picker);
  ASSERT_TRUE(big.h().runUntil([&] { return picker->state == AppStateReplay::States::Wait; }, 2));
  picker->curMask->y = AppStateReplay::MASKY;
  picker->curMask->scaleX = picker->curMask->scaleY = 1;
  picker->uilayer->render();
  EXPECT_TRUE(matchesGolden(big.h(), "menus_replay_1920x1080"));
}

TEST_F(MenusGolden, Gallery) {
  auto* gallery = openBig<AppStateGallery>({{"maskCount", 2}, {"maskGallery", {"2:blue", "7"}}});
  ASSERT_TRUE(gallery);
  ASSERT_TRUE(big.h().runUntil([&] { return gallery->state == AppStateGallery::States::WaitChoice; }, 2));
  EXPECT_TRUE(matchesGolden(big.h(), "menus_gallery_1920x1080", 3, 0.005));
}

// On a 3840 x 2160 screen the game takes a 1920 x 1080 stage in high resolution and
// draws it twice as large: the gallery, with its paper, texts and effects, is its
// 1920 x 1080 picture with every pixel made 2 x 2.
TEST_F(MenusGolden, GalleryOnAScreenTwiceAsLarge) {
  GameHarness huge{3840, 2160};
  auto* gallery = openBig<AppStateGallery>({{"maskCount", 2}, {"maskGallery", {"2:blue", "7"}}}, huge);
  ASSERT_TRUE(gallery);
  EXPECT_EQ(huge.app().stageWidth, 1920);
  EXPECT_EQ(huge.app().stageHeight, 1080);
  EXPECT_TRUE(App::HD);
  ASSERT_TRUE(huge.h().runUntil([&] { return gallery->state == AppStateGallery::States::WaitChoice; }, 2));
  std::vector<uint32_t> golden, frame;
  int width = 0, height = 0;
  ASSERT_TRUE(testing_support::loadPNG(std::string(ORVANEL_GOLDEN_DIR) + "/menus_gallery_1920x1080.png", golden,
                                       width, height));
  frame = huge.h().pixels(&width, &height);
  ASSERT_EQ(width, 3840);
  ASSERT_EQ(height, 2160);
  for (auto& p : frame) p |= 0xFF000000u;
  EXPECT_TRUE(testing_support::imagesClose(testing_support::enlarged(golden, 1920, 1080, 2), frame, 3, 0.005));
  huge.stop();
}

TEST_F(MenusGolden, Ending) {
  auto* ending = openBig<AppStateWinGame>(json::object());
  ASSERT_TRUE(ending);
  ASSERT_TRUE(big.h().runUntil([&] { return ending->state.is<WinGameStates::WaitText>(); }, 3));
  ending->mask->y = AppStateWinGame::MASKY;
  ending->mask->scaleX = ending->mask->scaleY = 1;
  EXPECT_TRUE(matchesGolden(big.h(), "menus_ending_1920x1080"));
}

}  // namespace
