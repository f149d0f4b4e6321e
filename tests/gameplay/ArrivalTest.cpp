// Arriving on a cell: the beginner's hints and their counters, the gallery's new
// kinds, and the kinds that act on arrival.
#include <algorithm>

#include "GameplaySupport.h"
#include "SmallMap.h"
#include "Sound.h"

using namespace gameplay_test;
using platform::KeyCode::DOWN;
using platform::KeyCode::LEFT;
using platform::KeyCode::RIGHT;
using platform::KeyCode::SPACE;

namespace {

// Level 1: NN(0) SS(1) red(2) / MM(3) BB(4) WW(5) / BT(6) EJ(7) PP(8).
class Arrival : public GameplayFixture {
protected:
  void SetUp() override {
    GameplayFixture::SetUp();
    useChapters("arrivals");
    // No weird cell takes effect unless a test says so.
    AppStateGame::random = [](int) { return 0; };
  }
  // The gallery with the level's colour too, so no arrival announces a new kind.
  static Json galleryWithRed() {
    Json gallery = fullGallery();
    gallery.push_back(Save::galleryKey(CellType::color("red")));
    return gallery;
  }
  bool walk(const std::vector<int>& keys) {
    for (int key : keys)
      if (!press(key)) return false;
    return true;
  }
  // The info line on its way, if any.
  // The line at the top, its words read across the breaks the screen may add to
  // fit it beside the goal.
  static std::string flat(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
  }
  std::string info() {
    AppStateGame* s = game();
    return s->timeBox->visible ? flat(s->timeBox->txt->text()) : "";
  }
  std::string line(const std::string& key) const { return flat(text(key)); }
  bool oneOf(const std::string& key, const std::string& shown) {
    for (const std::string& t : Language::getArray(key).value_or(std::vector<std::string>{}))
      if (flat(t) == shown) return true;
    return false;
  }
};

struct HintCase {
  const char* name;
  const char* counter;
  const char* texts;  // the hint's text list
  std::vector<int> path;
  bool gathering;
  bool help;  // the "activate" help line comes with it
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

class Hints : public Arrival, public ::testing::WithParamInterface<HintCase> {};

// Shown and saved while the counter was below 20; after that the counter still
// rises, in memory only.
TEST_P(Hints, ShownAndSavedAtNineteenNotAtTwenty) {
  const HintCase& c = GetParam();
  for (int seen : {19, 20}) {
    SCOPED_TRACE(seen);
    AppStateGame* s = play(7, 1, {{"maskGallery", galleryWithRed()}, {"curTutorial", {{c.counter, seen}}}});
    // The opening counts level starts and may show its own hint: let it pass.
    Save::tutorial().set(c.counter, seen);
    g.h().runFor(2);
    s->gathering = c.gathering;
    ASSERT_TRUE(walk(c.path));
    EXPECT_EQ(Save::tutorial().getInt(c.counter), seen + 1);
    if (seen == 19) {
      EXPECT_TRUE(oneOf(c.texts, info())) << info();
      EXPECT_EQ(s->help->txt->text(), c.help ? text("activate") : "");
      EXPECT_EQ(savedSlot()["curTutorial"][c.counter], 20);
    } else {
      EXPECT_EQ(info(), "");
      EXPECT_EQ(s->help->txt->text(), "");
      EXPECT_EQ(savedSlot()["curTutorial"][c.counter], 20);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    , Hints,
    ::testing::Values(HintCase{"Neutral", "seenNeutral", "tutorial_seenNeutral", {LEFT}, false, false},
                      HintCase{"Colour", "seenColor", "tutorial_seenColor", {RIGHT}, false, true},
                      HintCase{"PlacedMean", "seenMean", "tutorial_seenMean", {LEFT, DOWN}, false, true},
                      HintCase{"StartWhileGathering", "seenStart", "tutorial_seenStartActive", {RIGHT, LEFT},
                               true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A colour's hint says what activating it does where the mask stands: with nothing
// lit it starts a pair; on the twin of the lit colour it finishes the pair; on
// another colour it puts the lit one out. The help line under it names the key for
// that same deed.
struct ColourHintCase {
  const char* name;
  std::vector<int> path;  // from the start; the last key arrives on the colour
  const char* texts;      // the top line's text, or list of texts
  const char* help;
  int colourArrivals;  // arrivals on an unlit colour, each counted
};

void PrintTo(const ColourHintCase& c, std::ostream* os) { *os << c.name; }

// Arrivals of a table of cases, each in every language, English again afterwards.
template <class Case>
class InEachLanguage : public Arrival, public ::testing::WithParamInterface<std::tuple<Case, std::string>> {
protected:
  void TearDown() override {
    Language::set("en");
    Arrival::TearDown();
  }
};

using ColourHints = InEachLanguage<ColourHintCase>;

TEST_P(ColourHints, SayWhatActivatingHereDoes) {
  const auto& [c, lang] = GetParam();
  Language::set(lang);
  // Level 5: red(0) SS(1) red(2) / blue(3) hole blue(5); a beginner, whose help line
  // asks for the twin while a colour waits, until a hint says otherwise.
  AppStateGame* s = play(7, 5, {{"levelCount", 2}, {"curTutorial", {{"seenColor", 0}}}});
  ASSERT_TRUE(walk(c.path));
  EXPECT_TRUE(oneOf(c.texts, info())) << info();
  EXPECT_EQ(s->help->txt->text(), text(c.help));
  EXPECT_EQ(Save::tutorial().getInt("seenColor"), c.colourArrivals);
  EXPECT_EQ(savedSlot()["curTutorial"]["seenColor"], c.colourArrivals);
}

INSTANTIATE_TEST_SUITE_P(
    , ColourHints,
    ::testing::Combine(
        ::testing::Values(ColourHintCase{"NothingLit", {LEFT}, "tutorial_seenColor", "activate", 1},
                          ColourHintCase{"OnTheTwin", {LEFT, SPACE, RIGHT, RIGHT}, "tutorial_seenColorTwin",
                                         "activate_pair", 2},
                          ColourHintCase{"OnAnotherColour", {LEFT, SPACE, DOWN}, "tutorial_seenColorOther",
                                         "activate_instead", 2}),
        ::testing::Values(std::string("en"), std::string("fr"), std::string("de"))),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param); });

// The Sun's hint in the gather phase says what activating it does in this level:
// where the level holds fire, it asks for all of it first; where it holds none,
// activating the Sun ends the level at once.
struct SunHintCase {
  const char* name;
  int level;
  bool fire;
  const char* hint;
};

void PrintTo(const SunHintCase& c, std::ostream* os) { *os << c.name; }

using SunHint = InEachLanguage<SunHintCase>;

TEST_P(SunHint, SaysWhatActivatingItDoesInThisLevel) {
  const auto& [c, lang] = GetParam();
  Language::set(lang);
  AppStateGame* s = play(7, c.level, {{"curTutorial", {{"seenStart", 0}}}});
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->requiredFire > 0, c.fire);
  s->gathering = true;
  ASSERT_TRUE(walk({RIGHT, LEFT}));  // a colour, and back to the Sun
  EXPECT_EQ(info(), line(c.hint));
  EXPECT_EQ(s->help->txt->text(), text("activate"));
}

INSTANTIATE_TEST_SUITE_P(
    , SunHint,
    ::testing::Combine(::testing::Values(SunHintCase{"WithFire", 1, true, "tutorial_seenStartActive"},
                                         SunHintCase{"WithoutFire", 5, false, "tutorial_seenStartNoFire"}),
                       ::testing::Values(std::string("en"), std::string("fr"), std::string("de"))),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param); });

TEST_F(Arrival, NoHintOnAStartBeforeGatheringNorOnAMeanCellWhileGathering) {
  AppStateGame* s = play(7, 1, {{"maskGallery", galleryWithRed()},
                                {"curTutorial", {{"seenStart", 25}, {"seenMean", 5}}}});
  const int seenStart = Save::tutorial().getInt("seenStart");
  ASSERT_TRUE(walk({RIGHT, LEFT}));
  EXPECT_EQ(info(), "");
  EXPECT_EQ(Save::tutorial().getInt("seenStart"), seenStart) << "counted only while gathering";

  ASSERT_TRUE(walk({LEFT}));
  s->gathering = true;
  ASSERT_TRUE(walk({DOWN}));  // the placed mean cell
  EXPECT_EQ(info(), "");
  EXPECT_EQ(s->help->txt->text(), "");
  EXPECT_EQ(Save::tutorial().getInt("seenMean"), 6);
  EXPECT_EQ(savedSlot()["curTutorial"]["seenMean"], 5);
}

TEST_F(Arrival, ANewKindIsAnnouncedOnceAndKeptInTheGallery) {
  AppStateGame* s = play(7, 1, {{"maskGallery", galleryWithRed()}});
  Json& gallery = Save::curSlot["maskGallery"];
  const std::string neutral = Save::galleryKey(CellType::NEUTRAL);
  gallery.erase(std::find(gallery.begin(), gallery.end(), Json(neutral)));
  const int flameups = plays("flameup");

  ASSERT_TRUE(walk({LEFT}));
  EXPECT_EQ(info(), line("gallery_add"));
  EXPECT_EQ(plays("flameup"), flameups + 1);
  const Json saved = savedSlot()["maskGallery"];
  EXPECT_NE(std::find(saved.begin(), saved.end(), Json(neutral)), saved.end());

  g.h().runFor(3.5);  // the line has been read and is gone
  ASSERT_TRUE(walk({RIGHT, LEFT}));
  EXPECT_EQ(info(), "");
  EXPECT_EQ(plays("flameup"), flameups + 1);
  EXPECT_EQ(s->state, S(S::ChooseMove{}));
}

TEST_F(Arrival, ABrokenCellWarnsThatItWillBeGone) {
  play(7, 1);
  ASSERT_TRUE(walk({DOWN}));
  EXPECT_TRUE(oneOf("mode_broken", info())) << info();
}

// A weird cell switches the detours on with a draw above 55, for the rest of the
// level; a lower draw does nothing this time.
TEST_F(Arrival, AWeirdCellTakesEffectAboveFiftyFive) {
  AppStateGame* s = play(7, 1, {{"maskGallery", galleryWithRed()}});
  int draw = 55;
  AppStateGame::random = [&](int bound) {
    EXPECT_EQ(bound, 100);
    return draw;
  };
  ASSERT_TRUE(walk({RIGHT, DOWN}));
  EXPECT_FALSE(s->weirdMode);
  EXPECT_FALSE(s->curCell->state.active);
  EXPECT_EQ(info(), "");

  ASSERT_TRUE(walk({platform::KeyCode::UP}));
  draw = 56;
  const int means = plays("mean");
  ASSERT_TRUE(walk({DOWN}));
  EXPECT_TRUE(s->weirdMode);
  EXPECT_TRUE(s->curCell->state.active);
  EXPECT_EQ(info(), line("mode_weird"));
  EXPECT_EQ(plays("mean"), means + 1);
}

TEST_F(Arrival, APauseCellHoldsTheTimer) {
  AppStateGame* s = play(7, 1);
  s->gathering = true;
  s->timer->start();
  ASSERT_TRUE(walk({RIGHT, DOWN, DOWN}));
  const int haikus = plays("haiku");
  EXPECT_EQ(info(), line("mode_pause"));
  ASSERT_TRUE(s->timer->pause.has_value());
  const int ticks = s->timer->doneSoFar;
  g.h().runFor(3);
  EXPECT_EQ(s->timer->doneSoFar, ticks) << "no second passes during the pause";
  g.h().runFor(3);
  EXPECT_FALSE(s->timer->pause.has_value());
  EXPECT_TRUE(s->timer->started);
  EXPECT_GE(haikus, 1);
}

// Where no clock runs (a special labyrinth, a level without quiet masks), the pause
// cell does not claim to hold one.
struct TimelessCase {
  const char* name;
  const char* labyrinth;  // null for the chapter game
  int level;
};

void PrintTo(const TimelessCase& c, std::ostream* os) { *os << c.name; }

class TimelessPause : public Arrival, public ::testing::WithParamInterface<TimelessCase> {};

TEST_P(TimelessPause, SaysNoClockRunsHere) {
  const TimelessCase& c = GetParam();
  if (c.labyrinth) {
    Chapter::use(c.labyrinth);
    AppStateGame::playRainbow = true;
  }
  // The rainbow labyrinth: SS XX / PP. Level 6: SS PP.
  AppStateGame* s = play(c.labyrinth ? 1 : 7, c.level, {{"rainbowLabyrinthAccess", true}});
  ASSERT_TRUE(walk({c.labyrinth ? DOWN : RIGHT}));
  ASSERT_EQ(s->curCell->type.index(), CellType::PAUSE);
  EXPECT_EQ(info(), line("mode_pause_timeless"));
}

INSTANTIATE_TEST_SUITE_P(, TimelessPause,
                         ::testing::Values(TimelessCase{"RainbowLabyrinth", "rainbow", 0},
                                           TimelessCase{"LevelWithoutQuietMasks", nullptr, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// The automatic cell draws among its open sides only; its choice shows in red on
// medium difficulty and in a replay.
struct AutoCase {
  const char* name;
  int difficulty;
  bool replay;
  bool red;
};

void PrintTo(const AutoCase& c, std::ostream* os) { *os << c.name; }

class AutomaticCell : public Arrival, public ::testing::WithParamInterface<AutoCase> {};

TEST_P(AutomaticCell, DrawsAnOpenSideAndMarksItWhereTheModeSays) {
  const AutoCase& c = GetParam();
  AppStateGame::replay = c.replay;
  AppStateGame::levelIdx = 1;
  AppStateGame* s = play(7, 2, {{"settings", {{"difficultyLevel", c.difficulty}}}});
  int bound = -1;
  AppStateGame::random = [&](int b) {
    bound = b;
    return 1;
  };
  g.h().keyPress(RIGHT);
  ASSERT_TRUE(until<S::AutoMove>(2));
  EXPECT_EQ(bound, 2) << "left and down are open";
  EXPECT_EQ(s->state, S(S::AutoMove{MOVE_DOWN, 2}));
  EXPECT_EQ(s->smallMap->block_down_red->visible, c.red);
  ASSERT_TRUE(until<S::ChooseMove>(3));
  EXPECT_EQ(s->curCell->type.index(), CellType::NEUTRAL);
}

INSTANTIATE_TEST_SUITE_P(, AutomaticCell,
                         ::testing::Values(AutoCase{"Hard", 2, false, false}, AutoCase{"Easy", 0, false, false},
                                           AutoCase{"Medium", 1, false, true}, AutoCase{"Replay", 2, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Arrival, AnAutomaticCellCutOffOnEverySideLeavesPlayThere) {
  AppStateGame* s = play(7, 3);  // SS BB AU: the broken cell goes as the mask leaves it
  ASSERT_TRUE(walk({RIGHT, RIGHT}));
  EXPECT_EQ(s->curCell->type.index(), CellType::AUTO);
  EXPECT_EQ(s->state, S(S::ChooseMove{}));
  EXPECT_TRUE(press(LEFT)) << "a bump, and play goes on";
  EXPECT_EQ(s->curCell->type.index(), CellType::AUTO);
}

}  // namespace
