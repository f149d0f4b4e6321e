// The start-game menu: which choices a save slot offers, the row under the heading,
// stepping, the music, and where each choice leads.
#include <gtest/gtest.h>

#include "AppStateGallery.h"
#include "AppStateGame.h"
#include "AppStateReplay.h"
#include "AppStateStartGame.h"
#include "Chapter.h"
#include "Joystick.h"
#include "Language.h"
#include "Sound.h"
#include "TextBox.h"
#include "MenusTestSupport.h"
#include "StageSizes.h"

using namespace menus_test;
namespace Keys = platform::KeyCode;
using S = StartGameStates;
using json = nlohmann::json;

namespace {

// A player past the ending: five choices, the two labyrinths' labels the longest.
json bothLabyrinthsOpen() {
  // Fifty won levels with both labyrinths opened and done, and one mask in the gallery.
  return {{"levelCount", 50},          {"rainbowLabyrinthAccess", true}, {"rainbowLabyrinthDone", true},
          {"shadowLabyrinthDone", true}, {"maskCount", 1},                 {"maskGallery", {"0"}}};
}

// A choice named by where it leads.
std::string describe(const S& state) {
  // A game launch is named by its chapter file and its flag, for example "shadow(special)" or
  // "chapters(chapters)"; any state not matched here reads "?", which shows up in a failed
  // comparison.
  if (const auto* game = state.get<S::LaunchGame>())
    return game->file + (game->rainbow ? "(special)" : "(chapters)");
  if (state.is<S::LaunchReplay>()) return "replay";
  if (state.is<S::LaunchGallery>()) return "gallery";
  if (state.is<S::Back>()) return "back";
  return "?";
}

// The menu's choices, in row order, each named by the state it leads to.
std::vector<std::string> choices(const AppStateStartGame& menu) {
  std::vector<std::string> out;
  for (const auto& choice : menu.menu) out.push_back(describe(choice->nextState));
  return out;
}

struct OfferCase {
  const char* name;
  json slot;
  std::vector<std::string> expected;
  // Whether the menu is expected to hold a help text.
  bool help;
};

// gtest prints a parameter through PrintTo, so a failure shows the case's name instead of its
// bytes.
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class StartGameOffers : public MenuFixture, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(StartGameOffers, ChoicesFollowTheSaveSlot) {
  const OfferCase& c = GetParam();
  auto* menu = open<AppStateStartGame>(c.slot);
  ASSERT_TRUE(menu);
  EXPECT_EQ(choices(*menu), c.expected);
  EXPECT_EQ(bool(menu->help), c.help);
  // The first choice is highlighted when the menu opens.
  EXPECT_EQ(menu->curEntry, menu->menu.front());
}

// Replay is offered from two won levels on. The help shows with at most two won levels and is gone
// from three. Gallery is offered in the rows that have a mask count. With rainbow access the
// rainbow labyrinth takes the chapter game's place; once it is done, shadow does; with both done,
// both are offered, shadow first.
const OfferCase kOffers[] = {
    {"NewSlot", json::object(), {"chapters(chapters)", "back"}, true},
    {"OneWon", {{"levelCount", 1}}, {"chapters(chapters)", "back"}, true},
    {"TwoWon", {{"levelCount", 2}}, {"chapters(chapters)", "replay", "back"}, true},
    {"ThreeWon", {{"levelCount", 3}}, {"chapters(chapters)", "replay", "back"}, false},
    {"OneMask", {{"maskGallery", {"0"}}, {"maskCount", 1}}, {"chapters(chapters)", "gallery", "back"}, true},
    {"RainbowOpen",
     {{"levelCount", 50}, {"rainbowLabyrinthAccess", true}, {"maskCount", 3}},
     {"rainbow(special)", "replay", "gallery", "back"},
     false},
    {"RainbowDone",
     {{"levelCount", 50}, {"rainbowLabyrinthAccess", true}, {"rainbowLabyrinthDone", true}},
     {"shadow(special)", "replay", "back"},
     false},
    {"BothDone",
     {{"levelCount", 50}, {"rainbowLabyrinthAccess", true}, {"rainbowLabyrinthDone", true},
      {"shadowLabyrinthDone", true}},
     {"shadow(special)", "rainbow(special)", "replay", "back"},
     false},
};

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Slots, StartGameOffers, ::testing::ValuesIn(kOffers),
                         [](const auto& info) { return std::string(info.param.name); });

class StartGame : public MenuFixture {};

TEST_F(StartGame, TheChapterGameShowsProgressAndDifficultyAndTheRowSitsCentredUnderTheHeading) {
  auto* menu = open<AppStateStartGame>({{"levelCount", 4}, {"maskCount", 1}, {"settings", {{"difficultyLevel", 2}}}});
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->menu.size(), 4u);
  // Four won levels make the fifth the next one; difficultyLevel 2 reads "hard". The third choice,
  // not checked here, is the gallery, offered because of maskCount 1.
  EXPECT_EQ(menu->menu[0]->text->txt->text(), "Labyrinth 5 / 50\n(Difficulty: hard)");
  EXPECT_EQ(menu->menu[1]->text->txt->text(), "Replay");
  EXPECT_EQ(menu->menu[3]->text->txt->text(), "Back");

  // totalWidth is the sum of the choices' widths.
  double total = 0;
  for (const auto& choice : menu->menu) total += choice->width();
  EXPECT_DOUBLE_EQ(menu->totalWidth, total);
  const double pictures = menu->menu[0]->front->width();
  // The step from one choice's x to the next is at least one picture wide, and every choice stands
  // a whole number of steps from the first, within 1 pixel.
  const double step = menu->menu[1]->x - menu->menu[0]->x;
  EXPECT_GE(step, pictures);
  for (size_t i = 0; i < menu->menu.size(); ++i) {
    EXPECT_NEAR(menu->menu[i]->x, menu->menu[0]->x + double(i) * step, 1.0);
    EXPECT_DOUBLE_EQ(menu->menu[i]->y, menu->title->y + 140);
  }
  // The row's middle, from the first picture's left edge to the last one's right edge, stands on
  // the stage's centre.
  EXPECT_NEAR(menu->menu[0]->x + (menu->menu.back()->x + pictures - menu->menu[0]->x) / 2, menu->app->centerX, 1.0);
}

TEST_F(StartGame, AnEditedWinCountAtTheTopOfTheIntegerRangeStillReadsOneMore) {
  auto* menu = open<AppStateStartGame>({{"levelCount", 2147483647}});
  ASSERT_TRUE(menu);
  // The shown number is one more than the saved count, even when the count is the largest int, and
  // with no difficulty setting the label reads "medium".
  EXPECT_EQ(menu->menu[0]->text->txt->text(), "Labyrinth 2147483648 / 50\n(Difficulty: medium)");
}

// The row as the player sees it, in French, where the chapter game's label is wider
// than its picture, at both stage sizes.
class StartGameRow : public MenuFixture, public ::testing::WithParamInterface<testing_support::StageSize> {
protected:
  StartGameRow() : MenuFixture(GetParam().width, GetParam().height) {}
};

TEST_P(StartGameRow, PicturesAreEvenlySpacedInARowCentredOnTheStage) {
  struct Case {
    const char* name;
    nlohmann::json slot;
    // An empty text keeps the shipped French text.
    std::string difficulty;  // the medium difficulty's text; empty: as shipped
  };
  const Case cases[] = {
      {"new slot", json::object(), ""},
      {"replay offered", {{"levelCount", 2}}, ""},
      {"longer label", {{"levelCount", 2}}, "Difficulté : normale, pour tout le monde"},
      {"four choices", {{"levelCount", 2}, {"maskCount", 1}, {"maskGallery", {"0"}}}, ""},
  };
  auto* menu = open<AppStateStartGame>();
  ASSERT_TRUE(menu);
  game.h().runFor(1);  // the opening fade
  Language::set("fr");
  const std::string shipped = Language::get("difficulty_medium").value_or("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit(c.slot);
    // The French dictionary entry is overwritten in place, so the menu rebuilt below reads the new
    // text.
    Language::langs["fr"]["difficulty_medium"] = c.difficulty.empty() ? shipped : c.difficulty;
    // The menu is rebuilt for the edited slot and language, and one frame is drawn so that
    // drawnBounds measures what is on screen.
    menu->setMenu();
    game.h().step();
    ASSERT_GE(menu->menu.size(), 2u);
    std::vector<platform::Rectangle> frames, labels;
    for (const auto& choice : menu->menu) {
      frames.push_back(testing_support::drawnBounds(game.h(), *choice->front));
      labels.push_back(testing_support::drawnBounds(game.h(), *choice->text));
      ASSERT_FALSE(frames.back().isEmpty());
      ASSERT_FALSE(labels.back().isEmpty());
    }
    // The label wider than its picture that the row has to make room for.
    if (!c.difficulty.empty() || GetParam().width == 1280) EXPECT_GT(labels[0].width, frames[0].width);
    // The gap between the first two pictures is the reference: every later gap matches it within 1
    // pixel, and no two labels touch.
    const double gap = frames[1].x - frames[0].right();
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
      EXPECT_NEAR(frames[i + 1].x - frames[i].right(), gap, 1.0) << "after choice " << i;
      EXPECT_LT(labels[i].right(), labels[i + 1].x) << "labels " << i << " and " << i + 1;
    }
    // Centred on the stage, unless a label at one end would then leave it: the row
    // moves just far enough to keep that label whole.
    const double width = menu->app->stageWidth;
    EXPECT_GE(labels.front().x, 0);
    EXPECT_LE(labels.back().right(), width);
    const double offCentre = (frames.front().x + frames.back().right()) / 2 - menu->app->centerX;
    // When the row's middle is more than 1.5 pixels off the centre, one of its end labels must lie
    // within LABEL_AIR / 2 + 2 pixels of its stage edge, showing that the row was moved no further
    // than needed.
    if (std::abs(offCentre) > 1.5)
      EXPECT_LE(std::min(labels.front().x, width - labels.back().right()), MenuChoice::LABEL_AIR / 2 + 2.0);
  }
  Language::langs["fr"]["difficulty_medium"] = shipped;
}

// Both labyrinths open: five choices, the labyrinths' labels on two lines. The
// labels stay within their pictures, so the row keeps its even spacing and no two
// labels stand closer than their pictures do, in every language.
TEST_P(StartGameRow, WithBothLabyrinthsOpenTheLabelsKeepTheRowEven) {
  auto* menu = open<AppStateStartGame>(bothLabyrinthsOpen());
  ASSERT_TRUE(menu);
  game.h().runFor(1);  // the opening fade
  // English last, so the language is back to English for the tests that follow.
  for (const char* lang : {"de", "fr", "en"}) {
    SCOPED_TRACE(lang);
    Language::set(lang);
    menu->setMenu();
    game.h().step();
    ASSERT_EQ(menu->menu.size(), 5u);
    std::vector<platform::Rectangle> frames, labels;
    for (const auto& choice : menu->menu) {
      frames.push_back(testing_support::drawnBounds(game.h(), *choice->front));
      labels.push_back(testing_support::drawnBounds(game.h(), *choice->text));
    }
    // The two labyrinth labels each wrap onto two lines.
    EXPECT_EQ(menu->menu[0]->text->txt->numLines(), 2);
    EXPECT_EQ(menu->menu[1]->text->txt->numLines(), 2);
    const double gap = frames[1].x - frames[0].right();
    EXPECT_GT(gap, 0);
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_LE(labels[i].width, frames[i].width) << "label " << i;
      if (i + 1 == frames.size()) break;
      EXPECT_NEAR(frames[i + 1].x - frames[i].right(), gap, 1.0) << "after choice " << i;
      // As every label fits within its picture, the space between two labels is at least the space
      // between their pictures.
      EXPECT_GE(labels[i + 1].x - labels[i].right(), gap) << "labels " << i << " and " << i + 1;
    }
  }
}

// The row tests run at each of the common stage sizes.
INSTANTIATE_TEST_SUITE_P(Stages, StartGameRow, testing_support::commonStages(), testing_support::stageSizeName);

// Where a choice is drawn on the stage: its glow and its label's letters.
struct Extent {
  // The choice's left and right edges on the stage, taking the wider of its glow and its label,
  // and the centres of the glow and of the label.
  double left, right, pictureCentre, labelCentre;
};

Extent drawnExtent(const MenuChoice& choice) {
  const auto& field = *choice.text->txt;
  // The letters are centred in their field, so they start half the field's spare width in; for
  // example, a field 200 wide holding text 120 wide starts its letters 40 pixels in.
  const double labelLeft = choice.x + choice.text->x + field.x + (field.fieldWidth() - field.textWidth()) / 2;
  const double labelRight = labelLeft + field.textWidth();
  // The glow's width gives the picture's extent.
  const double glowLeft = choice.x + choice.selected->x;
  const double glowRight = glowLeft + choice.selected->width();
  return {std::min(labelLeft, glowLeft), std::max(labelRight, glowRight), (glowLeft + glowRight) / 2,
          (labelLeft + labelRight) / 2};
}

TEST_F(StartGame, LongLabelsNeitherOverlapTheirNeighboursNorLeaveTheirPictures) {
  // Both labyrinths done: five choices, two with long labels, on a 1280 x 720 stage.
  auto* menu = open<AppStateStartGame>(bothLabyrinthsOpen());
  ASSERT_TRUE(menu);
  // Without setMenu the labels would keep the texts of the previous language.
  for (const char* lang : {"de", "fr", "en"}) {  // English last, as the other tests expect
    SCOPED_TRACE(lang);
    Language::set(lang);
    menu->setMenu();
    ASSERT_EQ(menu->menu.size(), 5u);
    std::vector<Extent> row;
    for (const auto& choice : menu->menu) row.push_back(drawnExtent(*choice));
    for (size_t i = 0; i < row.size(); ++i) {
      // Each label is centred on its glow within 1 pixel, and no choice reaches into the next one.
      EXPECT_NEAR(row[i].labelCentre, row[i].pictureCentre, 1.0) << "choice " << i;
      if (i + 1 < row.size()) EXPECT_LE(row[i].right, row[i + 1].left) << "choices " << i << " and " << i + 1;
    }
    EXPECT_GE(row.front().left, 0);
    EXPECT_LE(row.back().right, menu->app->stageWidth);
  }
}

TEST_F(StartGame, SteppingWrapsBothWaysWithTheMenuSoundAndNeverChangesTheInputMode) {
  // Two won levels give three choices: the chapter game, replay and back.
  auto* menu = open<AppStateStartGame>({{"levelCount", 2}});
  ASSERT_TRUE(menu);
  ASSERT_TRUE(game.h().runUntil([&] { return menu->state.is<S::WaitChoice>(); }, 2));
  // Set before the keys are pressed, to show that the keyboard does not clear it.
  App::USING_JOYSTICK = true;
  const int sounds = plays("assets/sounds/menu.ogg");
  EXPECT_EQ(sounds, 1);  // the first highlight as the screen opened

  auto press = [&](int key) {
    game.h().keyPress(key);
    game.h().step(2);
    return menu->index;
  };
  // LEFT from the first choice wraps to index 2; only the new choice's arrow shows.
  EXPECT_EQ(press(Keys::LEFT), 2);  // from the first to the last
  EXPECT_EQ(menu->curEntry, menu->menu[2]);
  EXPECT_TRUE(menu->curEntry->arrow->visible);
  EXPECT_FALSE(menu->menu[0]->arrow->visible);
  EXPECT_EQ(press(Keys::RIGHT), 0);  // from the last to the first
  EXPECT_EQ(press(Keys::DOWN), 1);
  EXPECT_EQ(press(Keys::UP), 0);
  // Six more RIGHTs go round the three choices twice and end on index 0. With the four steps
  // before them, that is ten steps, each with one menu sound.
  for (int i = 0; i < 6; ++i) press(Keys::RIGHT);
  EXPECT_EQ(plays("assets/sounds/menu.ogg"), sounds + 10);
  EXPECT_TRUE(App::USING_JOYSTICK);
}

TEST_F(StartGame, TheArrowBobsTwelvePixelsAboveItsRestWhileHighlighted) {
  auto* menu = open<AppStateStartGame>();
  ASSERT_TRUE(menu);
  auto arrow = menu->curEntry->arrow;
  const double rest = menu->curEntry->arrowRestY();
  // Screen y grows downward, so the lowest point is the largest y and the highest the smallest;
  // over 62 frames the arrow ranges from its rest down to rest and up to 12 pixels above it.
  double lowest = -1e9, highest = 1e9;
  for (int i = 0; i < 62; ++i) {
    game.h().step();
    lowest = std::max(lowest, arrow->y);
    highest = std::min(highest, arrow->y);
  }
  EXPECT_NEAR(lowest, rest, 0.5);
  EXPECT_NEAR(highest, rest - 12, 0.5);

  // Stepping away hides the old choice's arrow and puts it back at its rest.
  game.h().keyPress(Keys::RIGHT);
  game.h().step(2);
  EXPECT_FALSE(arrow->visible);
  EXPECT_DOUBLE_EQ(arrow->y, rest);
}

TEST_F(StartGame, EscapeDuringTheOpeningFadeLeavesToTheTitleWhileGamepadBWaits) {
  auto* menu = open<AppStateStartGame>();
  ASSERT_TRUE(menu);
  game.h().runFor(0.2);
  // Gamepad B during the fade is ignored: the state stays DoNothing and no choice is marked.
  game.h().button(Joystick::XBOX_B);
  game.h().step(2);
  EXPECT_TRUE(menu->state.is<S::DoNothing>());
  EXPECT_FALSE(menu->keypressed);

  game.h().keyPress(Keys::ESCAPE);
  game.h().step();
  // Escape pressed during the fade leads to the title screen, reached through the interlude about
  // 1 second later, within 0.07 seconds.
  const double t0 = now();
  ASSERT_TRUE(leavesThroughInterludeTo<AppStateTitle>(3));
  EXPECT_NEAR(now() - t0, 1.0, 0.07);
}

TEST_F(StartGame, TheStickStepsDuringTheOpeningFade) {
  auto* menu = open<AppStateStartGame>();
  ASSERT_TRUE(menu);
  game.h().runFor(0.2);
  // A stick push during the fade steps at once and brings the menu into WaitChoice while the fade
  // cover is still partly opaque.
  game.h().stick(1, 0);
  game.h().step(2);
  game.h().stick(0, 0);
  EXPECT_EQ(menu->index, 1);
  EXPECT_TRUE(menu->state.is<S::WaitChoice>());
  EXPECT_GT(menu->hide->alpha, 0);  // the fade goes on
}

TEST_F(StartGame, MusicStartsFromSilenceOnlyWhenNoThemePlays) {
  auto* menu = open<AppStateStartGame>();
  ASSERT_TRUE(menu);
  game.h().step();
  // The theme is started once as the menu opens, and it is the last sound played.
  ASSERT_EQ(plays("assets/music/space_kanun.ogg"), 1);
  EXPECT_EQ(mixer->plays.back().path, "assets/music/space_kanun.ogg");

  // Back from the replay picker or the gallery: the theme goes on.
  game.app().setState<AppStateStartGame>();
  game.h().step(2);
  ASSERT_TRUE(game.at<AppStateStartGame>());
  EXPECT_EQ(plays("assets/music/space_kanun.ogg"), 1);
  EXPECT_TRUE(Sound::isPlayinTheme());
}

struct LaunchCase {
  const char* name;
  json slot;
  // The number of RIGHT presses before Enter.
  int rights;
  std::string file;  // empty: not a game
  // The playRainbow value the launch is expected to set.
  bool rainbow;
  // The screen the interlude should lead to: "game", "replay", "gallery" or "title".
  std::string screen;
};

void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class StartGameLaunch : public MenuFixture, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(StartGameLaunch, EachChoiceLeadsOn) {
  const LaunchCase& c = GetParam();
  // Both globals start opposite to what the launch should leave, so the checks show that the
  // launch set them.
  AppStateGame::replay = true;  // as an interrupted replay leaves it
  AppStateGame::playRainbow = !c.rainbow;
  auto* menu = open<AppStateStartGame>(c.slot);
  ASSERT_TRUE(menu);
  ASSERT_TRUE(game.h().runUntil([&] { return menu->state.is<S::WaitChoice>(); }, 2));
  for (int i = 0; i < c.rights; ++i) {
    game.h().keyPress(Keys::RIGHT);
    game.h().step(2);
  }
  game.h().keyPress(Keys::ENTER);
  game.h().step();
  EXPECT_TRUE(menu->keypressed);
  // Escape after Enter does not take the menu back to BackToMenu; the choice already made stands.
  game.h().keyPress(Keys::ESCAPE);  // too late: the choice is made
  game.h().step();
  EXPECT_FALSE(menu->state.is<S::BackToMenu>());

  bool reached = false;
  // A screen name that matches none of these leaves reached false, and the test fails.
  if (c.screen == "game") reached = leavesThroughInterludeTo<AppStateGame>(3);
  if (c.screen == "replay") reached = leavesThroughInterludeTo<AppStateReplay>(3);
  if (c.screen == "gallery") reached = leavesThroughInterludeTo<AppStateGallery>(3);
  if (c.screen == "title") reached = leavesThroughInterludeTo<AppStateTitle>(3);
  ASSERT_TRUE(reached) << c.screen;
  if (!c.file.empty()) {
    EXPECT_EQ(Chapter::currentFile, c.file);
    EXPECT_EQ(AppStateGame::playRainbow, c.rainbow);
    EXPECT_FALSE(AppStateGame::replay);
    // A game launch stops the menu theme.
    EXPECT_FALSE(Sound::isPlayinTheme());  // faded out and let go
  }
}

// Without rainbow access but with both labyrinths done, the row opens on shadow, so one RIGHT
// reaches rainbow; an empty slot has two choices, so one RIGHT reaches back.
const LaunchCase kLaunches[] = {
    {"ChapterGame", json::object(), 0, "chapters", false, "game"},
    {"Rainbow", {{"rainbowLabyrinthAccess", true}}, 0, "rainbow", true, "game"},
    {"Shadow", {{"rainbowLabyrinthAccess", true}, {"rainbowLabyrinthDone", true}}, 0, "shadow", true, "game"},
    {"RainbowOnceBothAreDone",
     {{"rainbowLabyrinthDone", true}, {"shadowLabyrinthDone", true}},
     1, "rainbow", true, "game"},
    {"Replay", {{"levelCount", 2}}, 1, "", false, "replay"},
    {"Gallery", {{"maskGallery", {"0"}}, {"maskCount", 1}}, 1, "", false, "gallery"},
    {"Back", json::object(), 1, "", false, "title"},
};

INSTANTIATE_TEST_SUITE_P(Choices, StartGameLaunch, ::testing::ValuesIn(kLaunches),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
