// The game screen as built: the level chosen, the time budget and the fire to
// gather, the layers, the sizes of small stages and the opening sequence.

#include "GameTestSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Button.h"
#include "Com.h"
#include "ColorBar.h"
#include "Flame.h"
#include "Language.h"
#include "LevelTimer.h"
#include "Menu.h"
#include "StepsBar.h"
#include "TextBox.h"

namespace game_test {
namespace {

class SetupTest : public GameFixture {};

struct BudgetCase {
  const char* name;
  int level;  // of chapter 1: level 2 has t="10" m="5", level 3 t="11" m="3"
  int difficulty;
  bool gamepad;
  int seconds;
  int fire;
};

TEST_F(SetupTest, TimeBudgetAndRequiredFireFollowTheLevelTheDeviceAndTheDifficulty) {
  const BudgetCase cases[] = {
      {"t10 medium", 2, Com::MEDIUM, false, 11, 5},
      {"t10 gamepad", 2, Com::MEDIUM, true, 11, 5},
      {"t10 easy", 2, Com::EASY, false, 15, 4},
      {"t10 hard", 2, Com::HARD, false, 11, 5},
      {"t11 medium", 3, Com::MEDIUM, false, 13, 3},
      {"t11 easy keeps 3 fires", 3, Com::EASY, false, 17, 3},
  };
  toTitle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Save::settings().set("difficultyLevel", c.difficulty);
    App::USING_JOYSTICK = c.gamepad;
    auto* s = enterLevel(1, c.level);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->timer->seconds, c.seconds);
    EXPECT_EQ(s->requiredFire, c.fire);
    EXPECT_EQ(s->target_1->tile(), "target_1");
  }
  App::USING_JOYSTICK = false;
}

TEST_F(SetupTest, ALevelWithoutItsOwnValuesTakesTheGridsAndTheFireTargetFollowsIt) {
  toTitle();
  auto* s = enterLevel(2, 4);  // "SS-NN": no time, no fire written
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->requiredFire, s->map->getRequiredFire());
  EXPECT_EQ(s->timer->seconds, int(std::ceil(s->map->getTime() - 1e-9)));
  EXPECT_EQ(s->target_1->tile(), s->requiredFire < 1 ? "target_12" : "target_1");
}

TEST_F(SetupTest, ADamagedLevelsHugeTimeStillGivesTheLongestBudget) {
  toTitle({{"difficultyLevel", Com::EASY}});
  Chapter::setChapters("chapters", R"(<chapters><chapter name="long" key="1"><levels>
    <level key="1" t="2147483647">NN-SS-NN</level></levels></chapter></chapters>)");
  Chapter::use("chapters");
  seasonedPlayer();
  Save::slot().set("curChapter", 1);
  Save::slot().set("curLevel", 1);
  Save::saveSettings();
  App::instance->setState<AppStateGame>();
  App::instance->enterNextState();
  auto* s = screen();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->timer->seconds, INT_MAX);
}

TEST_F(SetupTest, ASpecialLabyrinthHasNoTimeADisabledColourBarAndOffersToAbandon) {
  toTitle({{"difficultyLevel", Com::EASY}});
  App::USING_JOYSTICK = true;
  Save::slot().set("firstPlay", false);
  enterLabyrinth("rainbow");
  App::USING_JOYSTICK = false;
  auto* s = screen();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->timer->seconds, 0);
  EXPECT_FALSE(s->colorBar->enabled);
  EXPECT_EQ(s->map->name, "rainbow");
  ASSERT_EQ(s->escapeMenu->buttons.size(), 3u);
  EXPECT_EQ(s->escapeMenu->buttons[0]->text_key, "escape_continue");
  EXPECT_EQ(s->escapeMenu->buttons[1]->text_key, "escape_abandon");
  EXPECT_EQ(s->escapeMenu->buttons[2]->text_key, "escape_quit");
}

TEST_F(SetupTest, TheLabyrinthPlayedIsTheChosenFileEvenWhenBothAreOpen) {
  toTitle();
  // Both labyrinths won: the shadow flag is set, yet the player chose the rainbow.
  seasonedPlayer();
  Save::slot().set("rainbowLabyrinthDone", true);
  enterLabyrinth("rainbow");
  auto* s = screen();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->map->name, "rainbow");
  const auto* intro = s->state.get<S::NextIntro>();
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->texts, Language::getArray("intro_rainbow"));

  // And the shadow file plays the shadow labyrinth whatever the flags say.
  Save::slot().set("rainbowLabyrinthDone", false);
  s = enterLabyrinth("shadow");
  EXPECT_EQ(s->map->name, "shadow");
  EXPECT_EQ(s->state.get<S::NextIntro>()->texts, Language::getArray("intro_shadow"));
}

TEST_F(SetupTest, AReplayAfterASpecialLabyrinthRunsUnderTheChapterGamesRules) {
  toTitle();
  AppStateGame::playRainbow = true;  // left set by an earlier launch
  AppStateGame::replay = true;
  AppStateGame::levelIdx = 1;  // chapter 1, level 2 of the trials
  auto* s = enterLevel(2, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(AppStateGame::playRainbow);
  EXPECT_EQ(s->curLevel.key, 2);
  EXPECT_EQ(s->chapter.key, 1);
  EXPECT_EQ(s->timer->seconds, 11);
  EXPECT_TRUE(s->colorBar->enabled);
  EXPECT_EQ(s->escapeMenu->buttons[1]->text_key, "escape_back");
  int themes = 0;
  for (const auto& p : mixer->plays) themes += p.path.find("space_kanun") != std::string::npos;
  EXPECT_EQ(themes, 1);
}

// Counted from 1 as players count, in a replay as in the chapter game.
TEST_F(SetupTest, TheLevelNumberIsTheReplayedLevelOrTheNextLevelToWinCountedFromOne) {
  toTitle();
  AppStateGame::replay = true;
  for (const auto& [position, shown] : {std::pair{0, "1"}, std::pair{2, "3"}}) {
    AppStateGame::levelIdx = position;
    auto* s = enterLevel(1, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->levelnumber->txt->text(), shown);
  }

  AppStateGame::replay = false;
  auto* s = enterLevel(1, 1, [] {
    seasonedPlayer();
    Save::slot().set("levelCount", 7);
  });
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->levelnumber->txt->text(), "8");
  EXPECT_EQ(s->levelnumber->alpha, 0);
}

TEST_F(SetupTest, TheOpeningDependsOnFirstPlayNewKindsAndIntroTexts) {
  toTitle();
  const S usual = S::LevelNumber{S::RemoveCurtain{S::Start{}, 1.0}};

  // Every kind known, no intro texts for chapter 2: number, curtain, play.
  auto* s = enterLevel(2, 1);
  EXPECT_EQ(s->state, usual) << s->state.name();

  // Chapter 1 has intro texts; with start hints still to give, one is added.
  s = enterLevel(1, 1);
  const auto intro = Language::getArray("intro/1/1");
  ASSERT_TRUE(intro && !intro->empty());
  EXPECT_EQ(s->state, (S{S::NextIntro{intro, usual}}));
  s = enterLevel(1, 1, [] {
    seasonedPlayer();
    Save::tutorial().set("seenStart", 19);
  });
  const auto* withHint = s->state.get<S::NextIntro>();
  ASSERT_NE(withHint, nullptr);
  EXPECT_EQ(withHint->texts->size(), intro->size() + 1);

  // Kinds the gallery lacks: only the first of them in the grid's order is
  // introduced (iron, start, broken, neutral, weird; the first two are known).
  s = enterLevel(2, 2, [] {
    Save::reset();
    Save::slot().set("firstPlay", false);
    Save::addMask(CellType::IRON);
    Save::addMask(CellType::START);
  });
  EXPECT_EQ(s->state, (S{S::NewMaskIntro{CellType::BROKEN}})) << s->state.name();
}

TEST_F(SetupTest, TheVeryFirstPlayShowsTheIntroTextsAndTheNeutralFace) {
  toTitle();
  auto* s = enterLevel(2, 1, [] { Save::slot().set("firstPlay", true); });
  const auto* texts = s->state.get<S::NextIntro>();
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->texts, Language::getArray("it"));
  const auto* face = texts->next->get<S::ShowFace>();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->face, "neutral_mask_hd");
  EXPECT_TRUE(face->done);

  // The face's end marks the first play as done.
  face->done();
  EXPECT_FALSE(savedSlot()["firstPlay"].get<bool>());

  // Without "it" texts the face is skipped and the flag stays.
  Language::langs[*Language::currentLanguage].erase("it");
  s = enterLevel(2, 1, [] { Save::slot().set("firstPlay", true); });
  EXPECT_EQ(s->state, (S{S::LevelNumber{S::RemoveCurtain{S::Start{}, 1.0}}})) << s->state.name();
  EXPECT_TRUE(savedSlot()["firstPlay"].get<bool>());
}

TEST_F(SetupTest, LayersAreStackedInTheirOrderUnderThePaper) {
  toTitle();
  auto* s = enterLevel(2, 1);
  ASSERT_NE(s, nullptr);
  const std::vector<platform::DisplayObjectPtr> expected = {
      s->maplayer->view(), s->flame, s->uilayer->view(), s->stepsBar, s->curTargetText, s->rqText, s->timer,
      s->hide, s->help, s->timeBox, s->textBox, s->blank, s->chaplayer->view(), s->levelnumber, s->escapeMenu};
  const auto& children = s->layer->children();
  ASSERT_GE(children.size(), expected.size() + 1);  // the paper lies on top
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(children[i], expected[i]) << "layer " << i;

  // Hidden at start: the number, the timer, the targets, the fire counter, the info
  // line; the curtain is down.
  EXPECT_EQ(s->timer->alpha, 0);
  EXPECT_EQ(s->target_1->alpha, 0);
  EXPECT_FALSE(s->stepsBar->visible);
  EXPECT_FALSE(s->timeBox->visible);
  EXPECT_EQ(s->hide->alpha, 1);
  EXPECT_EQ(s->blank->alpha, 0);
}

TEST_F(SetupTest, ALevelWithoutAStartCellIsRefused) {
  toTitle();
  Chapter::setChapters("chapters", R"(<chapters><chapter name="x" key="1"><levels>
      <level key="1">NN-NN</level></levels></chapter></chapters>)");
  Chapter::use("chapters");
  seasonedPlayer();
  Save::slot().set("curChapter", 1);
  Save::slot().set("curLevel", 1);
  Save::saveSettings();
  App::instance->setState<AppStateGame>();
  game.h().step(3);
  // The error screen takes over; the message is the written one.
  const std::string log = readFile("errors.log");
  EXPECT_NE(log.find("No Start Cell found !"), std::string::npos) << log;
}

TEST_F(SetupTest, EveryShippedLevelOpensWithItsStartMask) {
  toTitle();
  seasonedPlayer();
  int opened = 0;
  for (const std::string file : {"chapters", "rainbow", "shadow"}) {
    const auto& chapters = Chapter::allChapters.at(file);
    for (const ChapterRecord& chapter : chapters) {
      for (const LevelRecord& level : chapter.levels.value_or(std::vector<LevelRecord>{})) {
        SCOPED_TRACE(file + " " + std::to_string(chapter.key.value_or(-1)) + "/" +
                     std::to_string(level.key.value_or(-1)));
        Chapter::use(file);
        AppStateGame::playRainbow = file != "chapters";
        Save::slot().set("curChapter", chapter.key.value_or(0));
        Save::slot().set("curLevel", level.key.value_or(0));
        Save::saveSettings();
        App::instance->setState<AppStateGame>();
        App::instance->enterNextState();
        auto* s = screen();
        ASSERT_NE(s, nullptr);
        s->bypassTexts = true;
        ASSERT_TRUE(until<S::ChooseMove>(10)) << s->state.name();
        EXPECT_EQ(s->curCell->type.index(), CellType::START);
        EXPECT_EQ(s->curMask->tile(), "start_mask_hd");
        EXPECT_EQ(s->hide->alpha, 0);
        ++opened;
      }
    }
  }
  EXPECT_GT(opened, 3);
}

TEST(SmallStage, FontsChangeOnA1280x700Stage) {
  platform::Mixer::install(std::make_shared<RecordingMixer>());
  struct Built {
    int helpLine, textLine;
  };
  auto build = [](int w, int h) {
    GameHarness g(w, h);
    g.start();
    Save::settings().set("lang", "en");
    Save::saveSettings();
    EXPECT_TRUE(g.runUntilAt<AppStateTitle>(60));
    Chapter::setChapters("chapters", trialsChapters());
    Chapter::use("chapters");
    Save::slot().set("curChapter", 2);
    Save::slot().set("curLevel", 1);
    Save::slot().set("firstPlay", false);
    Save::saveSettings();
    App::instance->setState<AppStateGame>();
    g.h().step();
    auto* s = screen();
    Built b{s->help->font->lineHeight(), s->textBox->font->lineHeight()};
    g.stop();
    return b;
  };
  auto lineHeight = [](const std::string& font) {
    return TextBox::loadFont("assets/fonts/" + font + ".fnt", "assets/fonts/" + font + "_0.png")->lineHeight();
  };

  // Where the fire counter and the timer bar stand on these stages: see LayoutTest.
  const Built small = build(1280, 700);
  const Built large = build(1400, 720);

  GameHarness fonts;  // the loose fonts need a working directory with the assets
  fonts.start();
  ASSERT_NE(lineHeight("ubuntip_lowres"), lineHeight("ubuntip"));
  ASSERT_NE(lineHeight("ubuntu_big_lowres"), lineHeight("ubuntu_big"));
  EXPECT_EQ(small.helpLine, lineHeight("ubuntip_lowres"));
  EXPECT_EQ(small.textLine, lineHeight("ubuntu_big_lowres"));
  EXPECT_EQ(large.helpLine, lineHeight("ubuntip"));
  EXPECT_EQ(large.textLine, lineHeight("ubuntu_big"));
  fonts.stop();
  platform::Mixer::install(nullptr);
}

// In the gather phase the fire counter stands above the timer bar, which takes its
// height from the colour bar's tiles: on no stage may the bar cover the counter.
TEST(SmallStage, TheFireCounterStaysClearOfTheTimerBar) {
  platform::Mixer::install(std::make_shared<RecordingMixer>());
  struct Stage {
    int w, h;
    bool hd;
  };
  for (const Stage& stage : {Stage{1920, 1080, true}, Stage{1280, 720, false}, Stage{1280, 700, false}}) {
    SCOPED_TRACE(std::to_string(stage.w) + "x" + std::to_string(stage.h));
    GameHarness g(stage.w, stage.h);
    g.start();
    Save::settings().set("lang", "en");
    Save::saveSettings();
    ASSERT_TRUE(g.runUntilAt<AppStateTitle>(60));
    App::HD = stage.hd;
    Chapter::use("chapters");  // the shipped levels and art
    Save::slot().set("curChapter", 1);
    Save::slot().set("curLevel", 3);
    Save::slot().set("firstPlay", false);
    Save::saveSettings();
    App::instance->setState<AppStateGame>();
    g.h().step();
    auto* s = screen();
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(s->map->getColors().empty());
    const double counterBottom = s->stepsBar->y + s->stepsBar->height();
    const double barTop = s->timer->y + std::min({s->timer->whiteborder->y, s->timer->back->y, 0.0});
    EXPECT_LE(counterBottom, barTop);
    g.stop();
  }
  App::HD = false;
  platform::Mixer::install(nullptr);
}

}  // namespace
}  // namespace game_test
