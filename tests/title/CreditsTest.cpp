// The credits, entered from the title screen's menu: paging, the loop, the fonts by
// stage height and the way back to the title.
#include <gtest/gtest.h>

#include "AppStateCredits.h"
#include "AppStateInter.h"
#include "EmbeddedTexts.h"
#include "Joystick.h"
#include "StageSizes.h"
#include "TextBox.h"
#include "TitleTestSupport.h"

using namespace title_test;

namespace {

using States = AppStateCredits::States;

class Credits : public TitleFixture {
protected:
  explicit Credits(int width = 1280, int height = 720) : TitleFixture(width, height) {}

  // Two DOWNs then ENTER pick the third title-menu entry. Returns nullptr if the menu never
  // appears. EXPECT is used instead of ASSERT because gtest's ASSERT only works in void functions.
  AppStateCredits* openCredits() {
    if (!titleWithMenu()) return nullptr;
    game.h().keyPress(platform::KeyCode::DOWN);
    game.h().keyPress(platform::KeyCode::DOWN);
    game.h().keyPress(platform::KeyCode::ENTER);
    EXPECT_TRUE(game.runUntilAt<AppStateCredits>(5));
    return screen<AppStateCredits>();
  }

  // Runs until the credits reach `state`; the seconds it took, or -1.
  double until(AppStateCredits* credits, States state, double seconds = 8) {
    const double t0 = now();
    // The predicate is checked while the game steps, so the time returned is a whole number of
    // frames.
    if (!game.h().runUntil([&] { return credits->state == state; }, seconds)) return -1;
    return now() - t0;
  }
};

// Splits the embedded credits on '\n'. The piece after the last break is always pushed, so a text
// ending in a line break yields a trailing "", and an empty text yields {""}.
std::vector<std::string> lines() {
  std::vector<std::string> out;
  std::string text = *EmbeddedTexts::get("credits");
  size_t start = 0;
  for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
    out.push_back(text.substr(start, at - start));
  out.push_back(text.substr(start));
  return out;
}

TEST_F(Credits, EachPageFadesInForOneSecondHoldsThreeAndFadesOutForOne) {
  auto* credits = openCredits();
  ASSERT_TRUE(credits);
  EXPECT_EQ(credits->title->txt->text(), "Orvanel");
  EXPECT_EQ(credits->version->txt->text(), "v" + *EmbeddedTexts::get("version"));

  const double slack = 0.07;
  // The cover fade lasts 1 s. The 0.07 slack allows a few late frames.
  EXPECT_NEAR(until(credits, States::Next), 1.0, slack);  // the cover fades out
  // One more step lets the first page's texts be set after the Next state is entered.
  game.h().step();
  const std::string first = lines()[0];
  // The heading is the part before the first '/', and the body is everything after it.
  EXPECT_EQ(credits->what->txt->text(), first.substr(0, first.find('/')));
  EXPECT_EQ(credits->who->txt->text(), first.substr(first.find('/') + 1));
  game.h().runFor(0.5);
  EXPECT_GT(credits->what->txt->alpha, 0.2);
  EXPECT_LT(credits->who->txt->alpha, 1.0);

  // Half a second was already run, so reaching Fade 0.5 s later means a 1 s fade-in.
  EXPECT_NEAR(until(credits, States::Fade), 0.5, slack);
  game.h().runFor(3.0);
  EXPECT_EQ(credits->what->txt->alpha, 1.0);
  EXPECT_EQ(credits->who->txt->alpha, 1.0);
  EXPECT_NEAR(until(credits, States::Next), 1.0, slack);
  EXPECT_NEAR(credits->who->txt->alpha, 0, 1e-9);
  // idx already points at the page that comes next.
  EXPECT_EQ(credits->idx, 1);
}

// The text ends with a line break, and a line may hold only separators: neither
// becomes a page held empty on screen; the last page leads straight to the first.
TEST_F(Credits, PagesLoopWithoutAnEmptyPage) {
  auto* credits = openCredits();
  ASSERT_TRUE(credits);
  const auto all = lines();
  ASSERT_EQ(all.back(), "") << "the text ends with a line break";
  std::vector<std::string> pages;
  for (const auto& line : all)
    if (!line.empty()) pages.push_back(line);
  ASSERT_EQ(credits->texts, pages);

  ASSERT_GT(until(credits, States::Fade), 0);
  // Set while a page is held, so the next Next shows the last page and the one after shows the
  // first. With 5 pages, idx 4 shows page 4, then page 0, leaving idx at 1.
  credits->idx = int(pages.size()) - 1;
  std::vector<std::string> headings;
  for (int i = 0; i < 2; ++i) {
    // A 3 s hold plus a 1 s fade-out needs more than the default.
    ASSERT_GT(until(credits, States::Next, 6), 0);
    ASSERT_GT(until(credits, States::Fade), 0);
    headings.push_back(credits->what->txt->text());
  }
  EXPECT_EQ(headings, (std::vector<std::string>{pages.back().substr(0, pages.back().find('/')),
                                                pages.front().substr(0, pages.front().find('/'))}));
  EXPECT_EQ(credits->idx, 1);
}

struct CreditsStage {
  testing_support::StageSize size;
  bool centred;  // the pages stand centred on the stage
};

void PrintTo(const CreditsStage& c, std::ostream* os) { PrintTo(c.size, os); }

class CreditsBesideTheMask : public Credits, public ::testing::WithParamInterface<CreditsStage> {
protected:
  CreditsBesideTheMask() : Credits(GetParam().size.width, GetParam().size.height) {}
};

// The faint mask rests beside the pages, so no page lies over its eyes and mouth.
// A stage narrower than the layouts are drawn for moves the pages left to keep them
// clear of it, and on the stage.
TEST_P(CreditsBesideTheMask, NoPageLiesOverTheMask) {
  auto* credits = openCredits();
  ASSERT_TRUE(credits);
  // The mask's x is its centre, so its left edge is half its width to the left.
  const double maskLeft = credits->curMask->x - credits->curMask->width() / 2;
  for (size_t i = 0; i < credits->texts.size(); ++i) {
    credits->idx = int(i);
    // Forcing Next and stepping once lays out page i without waiting for the timed loop.
    credits->state = States::Next;
    game.h().step();
    for (const auto& box : {credits->what, credits->who}) {
      // Text is centred in its field. For example, with x 0, field 600 and text 200, the drawn
      // span is 200 to 400.
      const double left = box->x + (box->txt->fieldWidth() - box->txt->textWidth()) / 2;
      const double right = box->x + (box->txt->fieldWidth() + box->txt->textWidth()) / 2;
      EXPECT_LT(right, maskLeft) << credits->texts[i];
      EXPECT_GE(left, 0) << credits->texts[i];
      if (GetParam().centred) EXPECT_EQ(box->x, 0) << credits->texts[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, CreditsBesideTheMask,
                         ::testing::Values(CreditsStage{{1280, 720}, true}, CreditsStage{{800, 600}, false}),
                         [](const auto& info) {
                           // Names the cases "1280x720" and "800x600".
                           return std::to_string(info.param.size.width) + "x" + std::to_string(info.param.size.height);
                         });

TEST_F(Credits, ALineWithSeveralPartsShowsOneBodyLineForEach) {
  auto* credits = openCredits();
  ASSERT_TRUE(credits);
  const auto all = lines();
  int several = -1;
  for (size_t i = 0; i < all.size() && several < 0; ++i)
    if (std::count(all[i].begin(), all[i].end(), '/') >= 2) several = int(i);
  ASSERT_GE(several, 0);
  credits->idx = several;
  ASSERT_GT(until(credits, States::Fade), 0);
  std::string body = all[size_t(several)].substr(all[size_t(several)].find('/') + 1);
  // Every '/' after the first becomes a body line break, so "a/b/c" shows "b\nc".
  std::replace(body.begin(), body.end(), '/', '\n');
  EXPECT_EQ(credits->who->txt->text(), body);
}

struct LeaveCase {
  const char* name;
  double at;
  bool gamepad;
};

class CreditsLeave : public Credits, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(CreditsLeave, GoesBlackForOneSecondThenStraightToTheTitle) {
  auto* credits = openCredits();
  ASSERT_TRUE(credits);
  // How long the credits run before the leaving input.
  game.h().runFor(GetParam().at);
  if (GetParam().gamepad) game.h().button(Joystick::XBOX_B);
  else game.h().keyPress(platform::KeyCode::ESCAPE);
  const double t0 = now();
  bool interlude = false;
  ASSERT_TRUE(game.h().runUntil(
      [&] {
        // Latched on every checked frame, so an interlude seen even once fails the test.
        interlude = interlude || game.at<AppStateInter>();
        return game.at<AppStateTitle>();
      },
      3));
  EXPECT_NEAR(now() - t0, 1.0, 0.07);
  EXPECT_FALSE(interlude);
}

INSTANTIATE_TEST_SUITE_P(Moments, CreditsLeave,
                         ::testing::Values(LeaveCase{"EscapeWhileTheCoverOpens", 0.5, false},
                                           LeaveCase{"EscapeWhileAPageFadesIn", 1.5, false},
                                           LeaveCase{"GamepadBWhileAPageIsHeld", 3.5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fonts by stage height, and the mask bobbing whatever the frame rate.
struct FontCase {
  // 700 expects the low-resolution fonts and 701 the full ones, which checks the boundary on both
  // sides.
  int height;
  const char* big;
  const char* small;
};

class CreditsFonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(CreditsFonts, FollowTheStageHeight) {
  const FontCase& c = GetParam();
  // Its own harness, with the credits state set directly instead of being reached through the
  // menu.
  GameHarness game(1280, c.height);
  game.start();
  Save::settings().set("lang", "en");
  Save::settings().set("hasSeenIntro", true);
  ASSERT_TRUE(game.runUntilAt<AppStateTitle>(60));
  game.app().setState<AppStateCredits>();
  game.h().step();
  auto* credits = screen<AppStateCredits>();
  ASSERT_TRUE(credits);

  auto font = [](const std::string& name) {
    return TextBox::loadFont("assets/fonts/" + name + ".fnt", "assets/fonts/" + name + "_0.png")->lineHeight();
  };
  // Each pair must differ in line height, or the checks below could not tell the fonts apart.
  ASSERT_NE(font("ubuntu_big"), font("ubuntu_big_lowres"));
  ASSERT_NE(font("ubuntip"), font("ubuntip_lowres"));
  for (const auto& box : {credits->title, credits->what, credits->who})
    EXPECT_EQ(box->font->lineHeight(), font(c.big));
  EXPECT_EQ(credits->version->font->lineHeight(), font(c.small));

  const double sinidx = credits->sinidx;
  // Even a step at a rate as low as 20 advances sinidx by exactly 0.03, and the mask's y follows
  // MASKY + 0.2·sin(sinidx).
  game.h().step(1, 20);
  EXPECT_NEAR(credits->sinidx, sinidx + 0.03, 1e-9);
  EXPECT_NEAR(credits->curMask->y, AppStateCredits::MASKY + 0.2 * std::sin(credits->sinidx), 1e-9);
}

// Names the cases by height, "700" and "701".
INSTANTIATE_TEST_SUITE_P(Heights, CreditsFonts,
                         ::testing::Values(FontCase{700, "ubuntu_big_lowres", "ubuntip_lowres"},
                                           FontCase{701, "ubuntu_big", "ubuntip"}),
                         [](const auto& info) { return std::to_string(info.param.height); });

}  // namespace
