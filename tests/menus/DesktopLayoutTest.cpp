// Every screen but the game screen laid out at each common desktop size, in each
// language: the loading screen and the language chooser, the title with its intro
// texts, every menu behind it and the credits' pages, the start-game menu, the
// replay picker, every mask of the gallery, every line of the ending and the error
// screen. Each is checked from where its pieces stand (ScreenLayout): nothing over
// another text or a picture it does not belong to, nothing off the stage, no
// letters shrunk below a size that reads, and the order and spacing they have at
// 1920 × 1080, the size the layouts were drawn for.
//
// With ORVANEL_SHOTS naming a folder, each screen is also saved there as
// <screen>_<language>_<size>.png:
//
//   ORVANEL_SHOTS=/tmp/shots build/asan/tests/menus_tests --gtest_filter='Desktop*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AppStateChooseLanguage.h"
#include "AppStateCredits.h"
#include "AppStateError.h"
#include "AppStateGallery.h"
#include "AppStateInit.h"
#include "AppStateReplay.h"
#include "AppStateStartGame.h"
#include "AppStateWinGame.h"
#include "CellType.h"
#include "Com.h"
#include "DesktopSizes.h"
#include "Language.h"
#include "Menu.h"
#include "MenuChoice.h"
#include "MenusTestSupport.h"
#include "ScreenLayout.h"
#include "TextBox.h"
#include "platform/Actuate.h"
#include "platform/TileLayer.h"

using namespace menus_test;
using testing_support::DesktopSize;
using testing_support::ScreenLayout;
using json = nlohmann::json;

namespace {

const char* const kLanguages[] = {"en", "fr", "de"};
constexpr DesktopSize kDrawnFor{1920, 1080};

// The layouts of one screen's states, by name, in the order they were taken.
using Scenes = std::vector<std::pair<std::string, ScreenLayout>>;

// Lays screens out on one desktop and keeps what they show.
class Desktop {
public:
  Desktop(DesktopSize size, bool shots) : size_(size), game_(size.width, size.height) {
    const char* dir = std::getenv("ORVANEL_SHOTS");
    if (shots && dir && *dir) {
      shots_ = dir;
      std::filesystem::create_directories(shots_);
    }
  }
  ~Desktop() { game_.stop(); }

  GameHarness& game() { return game_; }
  App& app() { return game_.app(); }

  ScreenLayout layout() const { return ScreenLayout(App::instance->stageWidth, App::instance->stageHeight); }

  // Keeps `scene` under `name` and saves the frame as it stands, on request.
  void take(const std::string& name, const std::string& lang, ScreenLayout scene) {
    if (!shots_.empty()) {
      const std::string path = shots_ + "/" + name + "_" + lang + "_" + testing_support::desktopSizeName(size_) + ".png";
      EXPECT_TRUE(game_.h().savePNG(path)) << path;
    }
    scenes_[lang].emplace_back(name, std::move(scene));
  }
  const Scenes& scenes(const std::string& lang) { return scenes_[lang]; }

  // The game started up to the title screen, the intro seen before.
  void start() {
    game_.start(1);
    Save::settings().set("lang", "en");
    Save::settings().set("hasSeenIntro", true);
    Save::saveSettings();
    ASSERT_TRUE(game_.runUntilAt<AppStateTitle>(60));
  }

  // Switches the game to `lang` and applies `slot` to the save slot.
  static void use(const std::string& lang, const json& slot = json::object()) {
    Language::set(lang);
    Save::settings().set("lang", lang);
    editSlot(slot);
  }

  // Opens T at once, without the interlude; its first frame has run.
  template <class T>
  T* open() {
    app().setState<T>();
    game_.h().step();
    return screen<T>();
  }

private:
  DesktopSize size_;
  GameHarness game_;
  std::string shots_;
  std::map<std::string, Scenes> scenes_;
};

// The screen's black cover lifted at once, its fade dropped.
void uncover(const platform::BitmapPtr& hide) {
  platform::Actuate::cancel(hide.get());
  hide->alpha = 0;
}

// A text box as it stands once faded in.
void shown(TextBox& box) {
  box.alpha = 1;
  box.visible = true;
  box.update();
}

// A title menu as it stands shown, its first entry highlighted, or gone.
void showMenu(Menu& menu, bool on) {
  for (const auto& b : menu.buttons) {
    b->alpha = on ? 1 : 0;
    b->update();
    b->toff();
  }
  if (!menu.buttons.empty()) menu.buttons.front()->ton();
}

// The loading screen once the whole name is spelled, in each language (the game
// restarted with it saved), and the first-run language chooser.
void layOutStartup(Desktop& d) {
  d.game().start(1);
  auto* chooser = [&]() -> AppStateChooseLanguage* {
    if (!d.game().runUntilAt<AppStateChooseLanguage>(60)) return nullptr;
    return screen<AppStateChooseLanguage>();
  }();
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(d.game().h().runUntil(
      [&] { return std::holds_alternative<AppStateChooseLanguage::ChooseMenu>(chooser->state); }, 5));
  for (const char* lang : kLanguages) {
    ScreenLayout scene = d.layout();
    scene.menu("languages", *chooser->menu);
    d.take("chooser", lang, std::move(scene));
  }
  for (const char* lang : kLanguages) {
    // Saved by the running game; the next start reads it.
    Save::settings().set("lang", lang);
    Save::saveSettings();
    d.game().start(1);
    auto* loading = screen<AppStateInit>();
    ASSERT_TRUE(loading);
    ASSERT_TRUE(d.game().h().runUntil(
        [&] { return loading->letterIdx >= int(loading->word.size()) && loading->version->alpha == 1; }, 60));
    ScreenLayout scene = d.layout();
    scene.text("message", *loading->mloading);
    scene.text("name", *loading->loading);
    scene.text("version", *loading->version);
    d.take("loading", lang, std::move(scene));
  }
}

// The title with each of its menus, each intro text and logo, and each page of the
// credits.
void layOutTitle(Desktop& d) {
  d.start();
  for (const char* lang : kLanguages) {
    // The longest labels the options menu can carry.
    Desktop::use(lang, {{"settings", {{"difficultyLevel", Com::HARD}, {"visualMode", Com::HARD}}}});
    // Built as on coming back to it, with no intro.
    AppStateTitle::loaded = true;
    auto* title = d.open<AppStateTitle>();
    ASSERT_TRUE(title);
    title->setLanguages();
    uncover(title->hide);
    title->byquillmere->alpha = 1;
    title->title->alpha = 1;
    title->mask->visible = true;
    shown(*title->subtitle);
    title->subtitle->setColor(0xFF6600);

    auto picture = [&](ScreenLayout& scene) {
      scene.picture("background", *title->ruler, "", ScreenLayout::Kind::Backdrop);
      scene.picture("title", *title->title);
      scene.picture("mask", *title->mask);
      scene.picture("by-line", *title->byquillmere);
      scene.text("subtitle", *title->subtitle);
    };
    const std::pair<const char*, MenuPtr> menus[] = {{"main", title->buttons},       {"options", title->options},
                                                     {"difficulty", title->difficulty}, {"visual", title->visual},
                                                     {"languages", title->languages}, {"reset", title->reset}};
    for (const auto& [name, menu] : menus) {
      for (const auto& [other, m] : menus) showMenu(*m, m == menu);
      ScreenLayout scene = d.layout();
      picture(scene);
      scene.menu(name, *menu);
      // The subtitle has the underline above it and the first highlight below it.
      scene.keepAbove("title", "subtitle", 3);
      scene.keepAbove("subtitle", std::string(name) + "[0].highlight", 3);
      d.take(std::string("title_") + name, lang, std::move(scene));
    }
    for (const auto& [other, m] : menus) showMenu(*m, false);

    // The intro: each text alone on the background, then each logo.
    title->title->alpha = 0;
    title->byquillmere->alpha = 0;
    title->mask->visible = false;
    title->subtitle->alpha = 0;
    title->subtitle->update();
    const auto intro = Language::getArray("game_intro").value_or(std::vector<std::string>{});
    for (size_t i = 0; i < intro.size(); ++i) {
      title->textBox->write(intro[i]);
      shown(*title->textBox);
      ScreenLayout scene = d.layout();
      scene.picture("background", *title->ruler, "", ScreenLayout::Kind::Backdrop);
      scene.text("intro text", *title->textBox);
      d.take("title_intro" + std::to_string(i + 1), lang, std::move(scene));
    }
    title->textBox->visible = false;
    for (size_t i = 0; i < title->logos.size(); ++i) {
      title->logos[i]->visible = true;
      ScreenLayout scene = d.layout();
      scene.picture("logo", *title->logos[i]);
      d.take("title_logo" + std::to_string(i + 1), lang, std::move(scene));
      title->logos[i]->visible = false;
    }

    auto* credits = d.open<AppStateCredits>();
    ASSERT_TRUE(credits);
    uncover(credits->hide);
    for (size_t page = 0; page < credits->texts.size(); ++page) {
      credits->idx = int(page);
      credits->state = AppStateCredits::States::Next;
      d.game().h().step();
      shown(*credits->what);
      shown(*credits->who);
      ScreenLayout scene = d.layout();
      scene.text("title", *credits->title);
      scene.text("version", *credits->version);
      scene.text("heading", *credits->what);
      scene.text("names", *credits->who);
      scene.tile("mask", *credits->curMask);
      d.take("credits_page" + std::to_string(page + 1), lang, std::move(scene));
    }
  }
}

// A start-game choice's pictures, label and arrow at the top of its bob.
void addChoice(ScreenLayout& scene, const MenuChoice& choice, const std::string& name) {
  scene.picture(name + ".frame", *choice.front, name);
  scene.picture(name + ".picture", *choice.picture, name);
  if (choice.selected->visible) scene.picture(name + ".glow", *choice.selected, name);
  if (choice.gray->visible) scene.picture(name + ".plate", *choice.gray, name);
  if (choice.arrow->visible) scene.picture(name + ".arrow", *choice.arrow, name);
  scene.text(name + ".label", *choice.text, name);
}

// Every mask kind in the gallery.
void collectEveryMask() {
  for (int k = 0; k < CellType::KIND_COUNT; ++k) {
    const auto kind = CellType::Index(k);
    Save::addMask(kind == CellType::COLOR      ? CellType::color("red")
                  : kind == CellType::TELEPORT ? CellType::teleport(1)
                                               : CellType(kind));
  }
}

// The start-game menu for a beginner and with both labyrinths open, the replay
// picker on its widest number, every mask of the gallery, every line of the
// ending and the error screen.
void layOutMenus(Desktop& d) {
  d.start();
  for (const char* lang : kLanguages) {
    const json beginner = {{"levelCount", 2},
                           {"maskGallery", {"0"}},
                           {"maskCount", 1},
                           {"rainbowLabyrinthAccess", false},
                           {"rainbowLabyrinthDone", false},
                           {"shadowLabyrinthDone", false}};
    const json everything = {{"levelCount", 50},
                             {"firstPlay", false},
                             {"rainbowLabyrinthAccess", true},
                             {"rainbowLabyrinthDone", true},
                             {"shadowLabyrinthDone", true},
                             {"curChallenge", 49},
                             {"record", json(std::vector<int>(50, 88888))}};
    Desktop::use(lang);
    for (const auto& [name, slot] : {std::pair{"startgame_beginner", beginner}, std::pair{"startgame_both", everything}}) {
      editSlot(slot);
      if (slot == everything) collectEveryMask();
      auto* menu = d.open<AppStateStartGame>();
      ASSERT_TRUE(menu);
      uncover(menu->hide);
      ScreenLayout scene = d.layout();
      scene.text("heading", *menu->title);
      if (menu->help) scene.text("help", *menu->help);
      for (size_t i = 0; i < menu->menu.size(); ++i) {
        auto& choice = *menu->menu[i];
        // Every choice as it stands highlighted, its arrow at the top of its bob.
        choice.select();
        platform::Actuate::cancel(choice.arrow.get());
        choice.arrow->y = choice.selected->y - choice.arrow->height() - 15;
        addChoice(scene, choice, "choice" + std::to_string(i + 1));
      }
      // Seen as the player first sees it.
      for (size_t i = 0; i < menu->menu.size(); ++i)
        if (int(i) != menu->index) menu->menu[i]->unselect();
      menu->curEntry->arrow->y = menu->curEntry->arrowRestY();
      d.take(name, lang, std::move(scene));
    }

    auto* replay = d.open<AppStateReplay>();
    ASSERT_TRUE(replay);
    uncover(replay->hide);
    {
      ScreenLayout scene = d.layout();
      scene.text("heading", *replay->title);
      scene.text("help", *replay->help);
      scene.tile("mask", *replay->curMask);
      scene.text("number", *replay->levelnumber);
      scene.text("record", *replay->record);
      d.take("replay", lang, std::move(scene));
    }

    auto* gallery = d.open<AppStateGallery>();
    ASSERT_TRUE(gallery);
    d.game().h().step();
    uncover(gallery->hide);
    for (size_t i = 0; i < gallery->entries.size(); ++i) {
      gallery->index = int(i);
      gallery->drawMask(gallery->getCurrentMaskType());
      shown(*gallery->maskName);
      shown(*gallery->maskDesc);
      d.game().h().step();
      ScreenLayout scene = d.layout();
      scene.tile("mask", *gallery->curMask);
      scene.text("name", *gallery->maskName);
      scene.text("description", *gallery->maskDesc);
      d.take("gallery_" + gallery->entries[i], lang, std::move(scene));
    }

    auto* ending = d.open<AppStateWinGame>();
    ASSERT_TRUE(ending);
    uncover(ending->hide);
    const auto lines = Language::getArray("end").value_or(std::vector<std::string>{});
    for (size_t i = 0; i < lines.size(); ++i) {
      ending->state = WinGameStates::ShowText{lines[i], 8, WinGameStates::share(WinGameStates::DoNothing{})};
      d.game().h().step();
      ScreenLayout scene = d.layout();
      scene.picture("mask", *ending->mask);
      scene.text("line", *ending->textBox);
      d.take("ending" + std::to_string(i + 1), lang, std::move(scene));
    }

    auto* error = d.open<AppStateError>();
    ASSERT_TRUE(error);
    ScreenLayout scene = d.layout();
    scene.picture("picture", *error->img);
    scene.text("message", *error->error);
    d.take("error", lang, std::move(scene));
  }
}

class DesktopLayout : public ::testing::TestWithParam<DesktopSize> {
protected:
  void SetUp() override { platform::Mixer::install(std::make_shared<RecordingMixer>()); }
  void TearDown() override { platform::Mixer::install(nullptr); }

  // Lays the screens out here and, for their order, at the size they were drawn
  // for, and checks every scene in every language.
  void check(void (*layOut)(Desktop&)) {
    Desktop here(GetParam(), true);
    layOut(here);
    if (HasFatalFailure()) return;
    const bool drawnSize = GetParam().width == kDrawnFor.width && GetParam().height == kDrawnFor.height;
    std::unique_ptr<Desktop> reference;
    if (!drawnSize) {
      here.game().stop();
      reference = std::make_unique<Desktop>(kDrawnFor, false);
      layOut(*reference);
      if (HasFatalFailure()) return;
    }
    for (const char* lang : kLanguages) {
      const Scenes& scenes = here.scenes(lang);
      const Scenes& drawn = reference ? reference->scenes(lang) : scenes;
      EXPECT_FALSE(scenes.empty());
      for (const auto& [name, scene] : scenes) {
        SCOPED_TRACE(name + " in " + lang);
        const auto faults = scene.faults();
        EXPECT_TRUE(faults.empty()) << testing_support::describe(faults);
        for (const auto& [drawnName, drawnScene] : drawn) {
          if (drawnName != name) continue;
          const auto moved = scene.orderFaults(drawnScene);
          EXPECT_TRUE(moved.empty()) << testing_support::describe(moved);
        }
      }
    }
  }
};

TEST_P(DesktopLayout, LoadingScreenAndLanguageChooser) { check(layOutStartup); }
TEST_P(DesktopLayout, TitleWithItsMenusIntroAndCredits) { check(layOutTitle); }
TEST_P(DesktopLayout, StartGameReplayGalleryEndingAndErrorScreens) { check(layOutMenus); }

INSTANTIATE_TEST_SUITE_P(Sizes, DesktopLayout, ::testing::ValuesIn(testing_support::kDesktopSizes),
                         [](const auto& info) { return testing_support::desktopSizeName(info.param); });

}  // namespace

