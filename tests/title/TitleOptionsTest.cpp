// The title screen's menus and options, driven with the keyboard: each option is
// written to the save file at once and shown by the options menu.
#include <gtest/gtest.h>

#include "Button.h"
#include "Language.h"
#include "Locale.h"
#include "TextBox.h"
#include "TitleTestSupport.h"

using namespace title_test;

namespace {

// Main menu: play, options, credits, quit. Options: difficulty, visual mode,
// language, reset, back.
constexpr int OPTIONS = 1;
// Each index counts DOWN presses from the top entry of its menu, because choose(n) presses DOWN n
// times and then ENTER; OPTIONS is the second entry of the main menu.
constexpr int DIFFICULTY = 0, VISUAL = 1, LANGUAGE = 2, RESET = 3, BACK = 4;

// Returns the drawn text of every button in menu order, so a comparison checks both the order and
// the translation.
std::vector<std::string> labels(const Menu& menu) {
  std::vector<std::string> out;
  for (const auto& b : menu.buttons) out.push_back(b->txt->text());
  return out;
}

// Looks the key up in the language now in use; a key with no entry gives "?".
std::string text(const std::string& key) { return Language::get(key).value_or("?"); }

class TitleOptions : public TitleFixture {};

// One run: the settings stored before the screen exists, the menu path, the save key to check with
// its expected value, and the two option labels expected afterwards.
struct OptionCase {
  const char* name;
  int difficulty, visualMode;  // stored before the screen is built
  std::vector<int> path;  // entries chosen from the main menu on; the last applies
  const char* setting;
  int value;
  std::vector<std::string> optionKeys;  // the options menu's first two labels afterwards
};

class TitleOption : public TitleFixture, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(TitleOption, IsSavedAtOnceAndShownByTheOptionsMenu) {
  const OptionCase& c = GetParam();
  // Both settings are written to the save before the title is built, so the labels checked next
  // must come from the stored values; names[] maps a stored 0, 1 or 2 to its key suffix.
  auto* title = titleWithMenu({{"difficultyLevel", c.difficulty}, {"visualMode", c.visualMode}});
  ASSERT_TRUE(title);
  const char* names[] = {"easy", "medium", "hard"};
  EXPECT_EQ(title->options->buttons[0]->text_key, std::string("difficulty_") + names[c.difficulty]);
  EXPECT_EQ(title->options->buttons[1]->text_key, std::string("visual_mode_help_") + names[c.visualMode]);

  // Every entry but the last goes through choose, which waits for the next menu. The last is
  // pressed by hand so the save can be read two frames after ENTER, before any wait. Example:
  // {OPTIONS, DIFFICULTY, 1} opens options, opens difficulty, then presses one DOWN and ENTER.
  for (size_t i = 0; i + 1 < c.path.size(); ++i) choose(c.path[i]);
  for (int i = 0; i < c.path.back(); ++i) game.h().keyPress(platform::KeyCode::DOWN);
  game.h().keyPress(platform::KeyCode::ENTER);
  game.h().step(2);
  // savedSlot first waits for queued file writes, so this sees whatever the game asked to write
  // during those two frames.
  EXPECT_EQ(savedSlot()["settings"][c.setting], c.value);

  // After the choice the options menu must take input again within 5 seconds.
  ASSERT_TRUE(untilPlay(5));
  ASSERT_EQ(title->curMenu, title->options);
  // Both the key and the drawn text are compared, so the label has to be rebuilt, not just given a
  // new key.
  EXPECT_EQ(title->options->buttons[0]->text_key, c.optionKeys[0]);
  EXPECT_EQ(title->options->buttons[1]->text_key, c.optionKeys[1]);
  EXPECT_EQ(title->options->buttons[0]->txt->text(), text(c.optionKeys[0]));
  EXPECT_EQ(title->options->buttons[1]->txt->text(), text(c.optionKeys[1]));
}

// The lambda turns each case's name into its test name. In DifficultyMediumFromAStoredHard,
// difficulty 2 and visual mode 1 are stored, entry 1 is chosen, the save must hold difficultyLevel
// 1, and the visual label stays at medium.
INSTANTIATE_TEST_SUITE_P(
    Options, TitleOption,
    ::testing::Values(OptionCase{"DifficultyEasy", 1, 2, {OPTIONS, DIFFICULTY, 0}, "difficultyLevel", 0,
                                 {"difficulty_easy", "visual_mode_help_hard"}},
                      OptionCase{"DifficultyMediumFromAStoredHard", 2, 1, {OPTIONS, DIFFICULTY, 1}, "difficultyLevel",
                                 1, {"difficulty_medium", "visual_mode_help_medium"}},
                      OptionCase{"VisualModeHard", 1, 0, {OPTIONS, VISUAL, 2}, "visualMode", 2,
                                 {"difficulty_medium", "visual_mode_help_hard"}},
                      OptionCase{"VisualModeEasy", 0, 1, {OPTIONS, VISUAL, 0}, "visualMode", 0,
                                 {"difficulty_easy", "visual_mode_help_easy"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The last entry of each path is the one whose choice must lead back to the main menu.
struct BackCase {
  const char* name;
  std::vector<int> path;
};

class TitleBack : public TitleFixture, public ::testing::WithParamInterface<BackCase> {};

TEST_P(TitleBack, LeadsToTheMainMenu) {
  auto* title = titleWithMenu();
  ASSERT_TRUE(title);
  for (int entry : GetParam().path) choose(entry);
  // Coming back must also put the main menu's selection on its first entry.
  EXPECT_EQ(title->curMenu, title->buttons);
  EXPECT_EQ(title->curMenu->button_index, 0);
}

INSTANTIATE_TEST_SUITE_P(Menus, TitleBack,
                         ::testing::Values(BackCase{"Options", {OPTIONS, BACK}},
                                           BackCase{"Difficulty", {OPTIONS, DIFFICULTY, 2}},
                                           BackCase{"Visual", {OPTIONS, VISUAL, 3}},
                                           BackCase{"Reset", {OPTIONS, RESET, 1}},
                                           BackCase{"Languages", {OPTIONS, LANGUAGE, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleOptions, ChoosingALanguageTranslatesTheScreenButNotTheLanguageNames) {
  auto* title = titleWithMenu();
  ASSERT_TRUE(title);
  choose(OPTIONS);
  choose(LANGUAGE);
  // The language names are shown as written, not translated; only Back comes from the table.
  EXPECT_EQ(labels(*title->languages), (std::vector<std::string>{"Deutsch", "English", "Français", "Back"}));

  // Deutsch is the first entry, so only ENTER is pressed.
  choose(0);  // Deutsch
  EXPECT_EQ(savedSlot()["settings"]["lang"], "de");
  // The choice is saved, made current and returns to options. The subtitle and every main-menu
  // label must then be redrawn from the new table.
  EXPECT_EQ(Language::currentLanguage, "de");
  EXPECT_EQ(title->curMenu, title->options);
  EXPECT_EQ(title->subtitle->txt->text(), text("subtitle"));
  EXPECT_EQ(labels(*title->buttons),
            (std::vector<std::string>{text("menu_play"), text("menu_options"), text("menu_credits"), text("menu_quit")}));
  EXPECT_EQ(labels(*title->options)[2], text("option_lang"));
  // The German entry must differ from the English word, otherwise the checks above would also pass
  // with the English table.
  EXPECT_NE(text("menu_play"), "Play");

  // Opened again, then left and opened once more: the same list, each name once.
  choose(LANGUAGE);
  // Back is now drawn from the German table, while the names stay the same.
  EXPECT_EQ(labels(*title->languages),
            (std::vector<std::string>{"Deutsch", "English", "Français", text("menu_back")}));
  // Back is the fourth entry; the menu is then reopened to check the list is rebuilt with no name
  // added twice.
  choose(3);
  choose(OPTIONS);
  choose(LANGUAGE);
  EXPECT_EQ(labels(*title->languages),
            (std::vector<std::string>{"Deutsch", "English", "Français", text("menu_back")}));
}

TEST_F(TitleOptions, ALanguageWithoutATableIsNeitherSelectedNorSaved) {
  // Listed first; and with four languages the last one is never offered.
  Locale::supportedLangs["aa"] = "afar";
  // The destructor removes the added code when the test ends, even after a failed ASSERT returns
  // early, so later tests see the usual languages.
  struct Unlist {
    ~Unlist() { Locale::supportedLangs.erase("aa"); }
  } unlist;
  auto* title = titleWithMenu();
  ASSERT_TRUE(title);
  choose(OPTIONS);
  choose(LANGUAGE);
  // The code is listed first and drawn capitalised. With four languages and Back, only three
  // language entries appear, so Français drops out.
  EXPECT_EQ(labels(*title->languages), (std::vector<std::string>{"Afar", "Deutsch", "English", text("menu_back")}));

  // Choosing it must leave English current and saved, and keep the language menu open.
  choose(0);
  EXPECT_EQ(Language::currentLanguage, "en");
  EXPECT_EQ(savedSlot()["settings"]["lang"], "en");
  EXPECT_EQ(title->curMenu, title->languages);
}

TEST_F(TitleOptions, ResetBringsEveryDefaultBackInTheSaveFile) {
  // Every stored setting differs from its default. hasSeenIntro is set to true by titleWithMenu.
  auto* title = titleWithMenu({{"difficultyLevel", 0}, {"visualMode", 2}, {"vol_sound", 0.2}, {"key_up", 90}});
  ASSERT_TRUE(title);
  // Progress data is stored in the slot too, so the reset must clear more than settings.
  Save::slot().set("levelCount", 7);
  Save::slot().set("maskGallery", nlohmann::ordered_json::array({"1"}));
  Save::saveSettings();

  choose(OPTIONS);
  choose(RESET);
  // Confirm is the first entry of the reset menu.
  choose(0);  // confirm

  // The game's file is read before Save::reset() builds a default slot here. Comparing the two
  // shows every key, progress included, returned to its default.
  const nlohmann::json saved = savedSlot();
  Save::reset();
  EXPECT_EQ(saved, nlohmann::json::parse(Save::stored(Save::curSlot)));
  // hasSeenIntro also goes back to false, although it was stored as true.
  EXPECT_EQ(saved["settings"]["hasSeenIntro"], false);
  // The screen stays in its language; the options menu shows the defaults.
  EXPECT_EQ(Language::currentLanguage, "en");
  EXPECT_EQ(title->curMenu, title->options);
  // The labels show the defaults: medium difficulty and medium visual mode.
  EXPECT_EQ(title->options->buttons[0]->text_key, "difficulty_medium");
  EXPECT_EQ(title->options->buttons[1]->text_key, "visual_mode_help_medium");
}

}  // namespace
