// The mask gallery: one mask or several, sliding with wrap-around, colour masks,
// kinds without an effect, entries of the save that name no mask, and the ways out.
#include <gtest/gtest.h>

#include "AppStateGallery.h"
#include "AppStateStartGame.h"
#include "Joystick.h"
#include "ParticleSystem.h"
#include "TextBox.h"
#include "MenusTestSupport.h"

using namespace menus_test;
namespace Keys = platform::KeyCode;
using States = AppStateGallery::States;
using json = nlohmann::json;

namespace {

// The slot fields the gallery reads: the mask keys and a count equal to their number.
json galleryOf(const std::vector<std::string>& keys) {
  return {{"maskGallery", keys}, {"maskCount", int(keys.size())}};
}

class Gallery : public MenuFixture {
protected:
  // Runs until the opening fade is over and the gallery waits for a choice, within a limit of 2.
  AppStateGallery* openReady(const std::vector<std::string>& keys) {
    auto* gallery = open<AppStateGallery>(galleryOf(keys));
    if (!gallery) return nullptr;
    EXPECT_TRUE(game.h().runUntil([&] { return gallery->state == States::WaitChoice; }, 2));
    return gallery;
  }
  static std::string tile(const AppStateGallery& g) { return g.curMask->tile(); }
  static std::string name(const AppStateGallery& g) { return g.maskName->txt->text(); }
};

TEST_F(Gallery, OneMaskIsShownWithItsTextsAndTakesNoStepping) {
  auto* gallery = openReady({"7"});
  ASSERT_TRUE(gallery);
  EXPECT_EQ(gallery->galleryLength, 1);
  EXPECT_EQ(tile(*gallery), "iron_mask_hd");
  EXPECT_EQ(gallery->curMask->x, gallery->app->centerX);
  EXPECT_EQ(gallery->curMask->y, gallery->app->centerY - 50);
  EXPECT_EQ(name(*gallery), "The Iron Mask");
  EXPECT_EQ(gallery->maskDesc->txt->text(), "Riveted and heavy.\nIt lets you go only when it is ready.");
  EXPECT_TRUE(gallery->maskName->visible && gallery->maskDesc->visible);
  // The shown mask's particle effect is the one child of the flame layer.
  EXPECT_EQ(gallery->flame->numChildren(), 1);

  // With one mask, left, right and enter change nothing: no slide starts, no key press is noted
  // and the menu sound never plays.
  for (int key : {Keys::RIGHT, Keys::LEFT, Keys::ENTER}) game.h().keyPress(key);
  game.h().step(3);
  EXPECT_EQ(gallery->state, States::WaitChoice);
  EXPECT_FALSE(gallery->keypressed);
  EXPECT_EQ(plays("assets/sounds/menu.ogg"), 0);

  game.h().button(Joystick::XBOX_B);
  game.h().step();
  const double t0 = now();
  ASSERT_TRUE(leavesThroughInterludeTo<AppStateStartGame>(3));
  EXPECT_NEAR(now() - t0, 1.1, 0.07);  // 0.1 s, then the 1.0 s fade
}

TEST_F(Gallery, ThreeMasksWrapBothWaysEnteringFromTheSideTheyComeFrom) {
  auto* gallery = openReady({"0", "7", "1"});
  ASSERT_TRUE(gallery);
  const double centre = gallery->app->centerX;
  // Steps once and follows the slide: where the new mask enters, and the names
  // hidden until it has arrived.
  auto slide = [&](int key, const std::string& expectedTile) {
    game.h().keyPress(key);
    game.h().step();
    EXPECT_TRUE(gallery->keypressed);
    EXPECT_FALSE(gallery->maskName->visible);
    game.h().keyPress(key);  // ignored during the slide, as is leaving
    game.h().keyPress(Keys::ESCAPE);
    game.h().button(Joystick::XBOX_B);
    double entry = 0;
    const bool arrived = game.h().runUntil(
        [&] {
          // Takes x on the first frame the new tile shows, which is where the mask enters the
          // stage.
          if (entry == 0 && tile(*gallery) == expectedTile) entry = gallery->curMask->x;
          return gallery->state == States::WaitChoice;
        },
        2);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(tile(*gallery), expectedTile);
    EXPECT_EQ(gallery->curMask->x, centre);
    EXPECT_EQ(gallery->flame->x, centre);
    EXPECT_TRUE(gallery->maskName->visible && gallery->maskDesc->visible);
    return entry;
  };
  EXPECT_LT(slide(Keys::LEFT, "neutral_mask_hd"), centre - 300);  // first to third, from the left
  EXPECT_EQ(gallery->index, 2);
  EXPECT_EQ(name(*gallery), "The Quiet One");
  EXPECT_GT(slide(Keys::RIGHT, "start_mask_hd"), centre + 300);  // third to first, from the right
  EXPECT_EQ(gallery->index, 0);
  // Down steps forward like right, from index 0 to 1, entering from the right.
  EXPECT_GT(slide(Keys::DOWN, "iron_mask_hd"), centre + 300);
  EXPECT_EQ(gallery->index, 1);
  // One menu sound per slide; the extra presses during each slide played none.
  EXPECT_EQ(plays("assets/sounds/menu.ogg"), 3);
  EXPECT_EQ(gallery->flame->numChildren(), 1);  // the old effect went with its mask
}

TEST_F(Gallery, EscapeDuringTheOpeningFadeLeaves) {
  auto* gallery = open<AppStateGallery>(galleryOf({"0", "1"}));
  ASSERT_TRUE(gallery);
  game.h().runFor(0.3);
  game.h().keyPress(Keys::RIGHT);  // stepping waits for the fade
  game.h().step();
  // While the fade runs the state is DoNothing and right is not taken, yet escape is, leaving at
  // once.
  EXPECT_EQ(gallery->state, States::DoNothing);
  game.h().keyPress(Keys::ESCAPE);
  game.h().step();
  EXPECT_TRUE(gallery->keypressed);
  ASSERT_TRUE(leavesThroughInterludeTo<AppStateStartGame>(3));
}

TEST_F(Gallery, AColourMaskShowsTheHappyFaceWithItsColoursOwnEffect) {
  auto* gallery = openReady({"2:red"});
  ASSERT_TRUE(gallery);
  EXPECT_EQ(tile(*gallery), "happy_mask_hd");
  EXPECT_EQ(name(*gallery), "The Red Smile");
  const auto record = ParticleSystem::get("color");
  ASSERT_TRUE(record && record->y);
  EXPECT_EQ(gallery->flame->numChildren(), 1);
  // The colour's effect is placed at the mask's y plus the record's y offset.
  EXPECT_EQ(gallery->flame->y, gallery->curMask->y + *record->y);

  // Without a "color" record the colour still has its effect, at no offset.
  ParticleSystem::systems->erase("color");
  gallery->drawMask(CellType::color("red"));
  EXPECT_EQ(gallery->flame->numChildren(), 1);
  EXPECT_EQ(gallery->flame->y, gallery->curMask->y);
}

TEST_F(Gallery, AKindWithoutAnEffectRecordShowsItsPictureAndTextsOnly) {
  auto* gallery = openReady({"7"});
  ASSERT_TRUE(gallery);
  // With the record gone, drawing the mask adds no effect but still sets tile and name.
  ParticleSystem::systems->erase("iron");
  gallery->drawMask(CellType::IRON);
  EXPECT_EQ(gallery->flame->numChildren(), 0);
  EXPECT_EQ(tile(*gallery), "iron_mask_hd");
  EXPECT_EQ(name(*gallery), "The Iron Mask");
}

struct EntriesCase {
  const char* name;
  std::vector<std::string> keys;
  std::vector<std::string> shown;  // empty: straight to the title
};

// Names each case by its name in gtest's output.
void PrintTo(const EntriesCase& c, std::ostream* os) { *os << c.name; }

class GalleryEntries : public MenuFixture, public ::testing::WithParamInterface<EntriesCase> {};

TEST_P(GalleryEntries, OnlyKeysThatNameAShowableMaskAreShown) {
  const EntriesCase& c = GetParam();
  auto* gallery = open<AppStateGallery>(galleryOf(c.keys));
  ASSERT_TRUE(gallery);
  if (c.shown.empty()) {
    ASSERT_TRUE(leavesThroughInterludeTo<AppStateTitle>(1));
    return;
  }
  // Only keys that read as a mask are kept, in save order: of the listed keys only "7" and "3:4"
  // pass.
  EXPECT_EQ(gallery->entries, c.shown);
  EXPECT_EQ(gallery->galleryLength, int(c.shown.size()));
  // 1.2 covers the opening fade, after which the gallery still stands and waits for a choice.
  game.h().runFor(1.2);
  EXPECT_TRUE(game.at<AppStateGallery>());
  EXPECT_EQ(gallery->state, States::WaitChoice);
}

// Empty and NothingReadable have no mask to show and leave straight for the title.
const EntriesCase kEntries[] = {
    {"Empty", {}, {}},
    {"UnreadableKeysLeftOut", {"99", "7:1", "2", "7", "-1", "2:magenta", "3:4"}, {"7", "3:4"}},
    {"NothingReadable", {"99", "2:magenta"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Saves, GalleryEntries, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Gallery, NoGalleryInTheSlotGoesStraightToTheTitle) {
  // A null maskGallery is handled like an empty gallery: straight to the title.
  ASSERT_TRUE(open<AppStateGallery>({{"maskGallery", nullptr}}));
  ASSERT_TRUE(leavesThroughInterludeTo<AppStateTitle>(1));
}

}  // namespace
