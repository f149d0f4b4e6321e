// The credits, entered from the title screen's menu: paging, the loop, the fonts by
// stage height and the way back to the title.
#include <gtest/gtest.h>

#include "AppStateCredits.h"
#include "AppStateInter.h"
#include "EmbeddedTexts.h"
#include "Joystick.h"
#include "TextBox.h"
#include "TitleTestSupport.h"

using namespace title_test;

namespace {

using States = AppStateCredits::States;

class Credits : public TitleFixture {
protected:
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
    if (!game.h().runUntil([&] { return credits->state == state; }, seconds)) return -1;
    return now() - t0;
  }
};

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
  EXPECT_NEAR(until(credits, States::Next), 1.0, slack);  // the cover fades out
  game.h().step();
  const std::string first = lines()[0];
  EXPECT_EQ(credits->what->txt->text(), first.substr(0, first.find('/')));
  EXPECT_EQ(credits->who->txt->text(), first.substr(first.find('/') + 1));
  game.h().runFor(0.5);
  EXPECT_GT(credits->what->txt->alpha, 0.2);
  EXPECT_LT(credits->who->txt->alpha, 1.0);

  EXPECT_NEAR(until(credits, States::Fade), 0.5, slack);
  game.h().runFor(3.0);
  EXPECT_EQ(credits->what->txt->alpha, 1.0);
  EXPECT_EQ(credits->who->txt->alpha, 1.0);
  EXPECT_NEAR(until(credits, States::Next), 1.0, slack);
  EXPECT_NEAR(credits->who->txt->alpha, 0, 1e-9);
  EXPECT_EQ(credits->idx, 1);
}

TEST_F(Credits, AfterTheLastLineComesAnEmptyPageThenTheFirstAgain) {
  auto* credits = openCredits();
  ASSERT_TRUE(credits);
  const auto all = lines();
  ASSERT_EQ(all.back(), "");
  ASSERT_GT(until(credits, States::Fade), 0);
  credits->idx = int(all.size()) - 2;

  std::vector<std::pair<std::string, std::string>> pages;
  for (int i = 0; i < 3; ++i) {
    ASSERT_GT(until(credits, States::Next, 6), 0);
    ASSERT_GT(until(credits, States::Fade), 0);
    pages.emplace_back(credits->what->txt->text(), credits->who->txt->text());
  }
  const std::string& last = all[all.size() - 2];
  const std::string& first = all[0];
  EXPECT_EQ(pages[0].first, last.substr(0, last.find('/')));
  EXPECT_EQ(pages[1], std::make_pair(std::string(), std::string()));
  EXPECT_EQ(pages[2].first, first.substr(0, first.find('/')));
  EXPECT_EQ(credits->idx, 1);
}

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
  game.h().runFor(GetParam().at);
  if (GetParam().gamepad) game.h().button(Joystick::XBOX_B);
  else game.h().keyPress(platform::KeyCode::ESCAPE);
  const double t0 = now();
  bool interlude = false;
  ASSERT_TRUE(game.h().runUntil(
      [&] {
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
  int height;
  const char* big;
  const char* small;
};

class CreditsFonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(CreditsFonts, FollowTheStageHeight) {
  const FontCase& c = GetParam();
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
  ASSERT_NE(font("ubuntu_big"), font("ubuntu_big_lowres"));
  ASSERT_NE(font("ubuntip"), font("ubuntip_lowres"));
  for (const auto& box : {credits->title, credits->what, credits->who})
    EXPECT_EQ(box->font->lineHeight(), font(c.big));
  EXPECT_EQ(credits->version->font->lineHeight(), font(c.small));

  const double sinidx = credits->sinidx;
  game.h().step(1, 20);
  EXPECT_NEAR(credits->sinidx, sinidx + 0.03, 1e-9);
  EXPECT_NEAR(credits->curMask->y, AppStateCredits::MASKY + 0.2 * std::sin(credits->sinidx), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Heights, CreditsFonts,
                         ::testing::Values(FontCase{700, "ubuntu_big_lowres", "ubuntip_lowres"},
                                           FontCase{701, "ubuntu_big", "ubuntip"}),
                         [](const auto& info) { return std::to_string(info.param.height); });

}  // namespace
