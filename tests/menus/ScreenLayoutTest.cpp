// The layout rules every screen sweep relies on, checked on a small screen laid out
// by hand: a picture (a clear margin around its seen middle) and a line of text
// under it, over a backdrop. Spoiled on purpose, one way at a time, each fault must
// be found; the screen as drawn must pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScreenLayout.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/PxTextField.h"
#include "platform/Sprite.h"

#include "../widgets/TestFont.h"

namespace {

using testing_support::ScreenLayout;

// Where the pieces stand on a 400 x 300 stage. The picture is 64 x 64, seen only in
// its middle 32 x 32; the line "AAAA" has letters 38 x 10, 1 and 2 pixels in from
// its field's corner.
struct Placement {
  double pictureX = 40, pictureY = 40;  // seen from (56, 56) to (88, 88)
  // Under the picture's seen part by 10 pixels, within its clear margin.
  double textX = 40, textY = 96;
  double textScale = 1;
  double air = 8;  // the least air keepAbove asks under the picture; below 0, none
};

// The pieces are kept alive with the layout read from them.
struct Screen {
  std::shared_ptr<platform::Sprite> root = std::make_shared<platform::Sprite>();
  ScreenLayout layout{400, 300};
};

std::unique_ptr<Screen> layOut(const Placement& p) {
  auto screen = std::make_unique<Screen>();
  auto backdrop =
      std::make_shared<platform::Bitmap>(std::make_shared<platform::BitmapData>(400, 300, true, 0x80203040));
  auto pictureData = std::make_shared<platform::BitmapData>(64, 64, true, 0x00000000);
  pictureData->fillRect({16, 16, 32, 32}, 0xFFFF8000);
  auto picture = std::make_shared<platform::Bitmap>(pictureData);
  picture->x = p.pictureX;
  picture->y = p.pictureY;
  auto holder = std::make_shared<platform::Sprite>();
  holder->x = p.textX;
  holder->y = p.textY;
  holder->scaleX = holder->scaleY = p.textScale;
  auto field = std::make_shared<platform::PxTextField>(widgets_test::testFont());
  field->setText("AAAA");
  holder->addChild(field);
  for (const platform::DisplayObjectPtr& piece : std::vector<platform::DisplayObjectPtr>{backdrop, picture, holder})
    screen->root->addChild(piece);

  screen->layout.picture("backdrop", *backdrop, "", ScreenLayout::Kind::Backdrop);
  screen->layout.picture("picture", *picture);
  screen->layout.text("line", *field);
  if (p.air >= 0) screen->layout.keepAbove("picture", "line", p.air);
  return screen;
}

TEST(ScreenLayoutRules, EachFaultLaidOutOnPurposeIsFoundAndTheScreenAsDrawnPasses) {
  const auto drawn = layOut({});
  EXPECT_EQ(testing_support::describe(drawn->layout.faults()), "");
  EXPECT_EQ(testing_support::describe(drawn->layout.orderFaults(drawn->layout)), "");

  enum class Check { Faults, Order };
  const struct {
    const char* what;
    Placement placement;
    Check check;
    std::string found;  // part of the fault's line
  } cases[] = {
      {"the text over the picture", {.textY = 60, .air = -1}, Check::Faults,
       "picture (56, 56, 32 x 32) lies over line (41, 62, 38 x 10)"},
      {"the picture beyond the right edge", {.pictureX = 370, .textX = 370}, Check::Faults,
       "picture (386, 56, 32 x 32) leaves the stage"},
      {"the text beyond the bottom edge", {.textY = 292, .air = -1}, Check::Faults,
       "line (41, 294, 38 x 10) leaves the stage"},
      {"letters shrunk below the readable scale", {.textScale = 0.5}, Check::Faults, "line is drawn at 0.5"},
      {"less air under the picture than asked", {.textY = 88}, Check::Faults,
       "picture (56, 56, 32 x 32) ends less than 8"},
      {"the text beside the picture, no longer under it", {.textX = 150, .textY = 60, .air = -1}, Check::Order,
       "picture (56, 56, 32 x 32) no longer stands above line (151, 62, 38 x 10)"},
      {"the text brought closer to the picture", {.textY = 89, .air = -1}, Check::Order,
       "no longer stands above line (41, 91, 38 x 10) with 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto spoiled = layOut(c.placement);
    const std::vector<std::string> faults =
        c.check == Check::Faults ? spoiled->layout.faults() : spoiled->layout.orderFaults(drawn->layout);
    const std::string all = testing_support::describe(faults);
    EXPECT_NE(all.find(c.found), std::string::npos) << "found:" << all;
  }
}

}  // namespace
