/*
 * Runs the title screen as a state variant that update() advances each frame, most moves waiting
 * on a tween of the black cover. A first visit plays the logos, then the intro texts, then reveals
 * the mask, the title picture and the subtitle before showing the main menu and starting the
 * music. Once loaded is true, a later visit goes straight to Loaded and fades in to the menu. The
 * six Menu objects stand at one position, and every change of menu hides curMenu before showing
 * the next. Options pass through UseOption to applyOption(), which saves the settings and
 * refreshes the labels.
 */
#include "AppStateTitle.h"

#include <cmath>
#include <iostream>

#include "App.h"
#include "AppStateCredits.h"
#include "AppStateStartGame.h"
#include "Com.h"
#include "Elapsed.h"
#include "Joystick.h"
#include "Key.h"
#include "Language.h"
#include "Locale.h"
#include "Menu.h"
#include "Save.h"
#include "Sound.h"
#include "StringTools.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Actuate.h"

using platform::Actuate;
using platform::Quad;
using platform::Sine;
using S = TitleStates;

// Maps a level constant to the suffix of text keys such as "difficulty_easy"; any other value
// gives an empty suffix.
std::string AppStateTitle::levelName(int level) {
  switch (level) {
    case Com::EASY:
      return "easy";
    case Com::MEDIUM:
      return "medium";
    case Com::HARD:
      return "hard";
    default:
      return "";
  }
}

namespace {

// The gold line under the name in the title picture, in the picture's pixels.
constexpr double UNDERLINE_LEFT = 60;
constexpr double UNDERLINE_RIGHT = 600;
constexpr double UNDERLINE_BOTTOM = 151;
// Where every title menu stands, from the background's corner.
constexpr double MENU_X = 140;
constexpr double MENU_Y = 180;
// Clear pixels above and below the subtitle's letters.
constexpr double SUBTITLE_AIR = 3;

}  // namespace

platform::BitmapPtr AppStateTitle::uiPicture(const std::string& name) const {
  return std::make_shared<platform::Bitmap>(
      nme::quillmere::AssetManager::getBitmapData("media/gfx/ui/" + name + ".png"), true);
}

void AppStateTitle::fitSubtitle() {
  // The subtitle's letters stand in the band between the underline and the first
  // menu entry's highlight, centred in it with air on both sides, and no wider than
  // the line; a text too large for that is drawn smaller.
  const double lineWidth = UNDERLINE_RIGHT - UNDERLINE_LEFT;
  // One pixel below the underline's bottom row, in stage coordinates.
  const double bandTop = ruler->y + UNDERLINE_BOTTOM + 1;
  // With an empty main menu the band ends at the menu's own y.
  const double highlight = buttons->buttons.empty() ? 0 : buttons->buttons.front()->on->y;
  const double bandBottom = ruler->y + MENU_Y + highlight;
  const double advance = subtitle->txt->textWidth();
  const platform::Rectangle letters = subtitle->txt->glyphBounds();
  // Width first: a text advance of 810 on the 540 px line gives a scale of 2/3; the height check
  // after it can only shrink it further.
  double scale = advance > lineWidth ? lineWidth / advance : 1.0;
  const double room = bandBottom - bandTop - 2 * SUBTITLE_AIR;
  // For example, letters 30 px high at 2/3 scale are 20 px, so with 15 px of room the scale drops
  // to 0.5.
  if (letters.height * scale > room) scale = room / letters.height;
  subtitle->scaleX = scale;
  subtitle->scaleY = scale;
  // The text is centred in a field as wide as the line.
  subtitle->x = ruler->x + UNDERLINE_LEFT + lineWidth * (1 - scale) / 2;
  // The letters' middle, taken from the glyph bounds and scaled, is centred in the band and
  // rounded to a whole pixel; with no letters the subtitle stands at the top of the band.
  subtitle->y = letters.isEmpty() ? bandTop
                                  : std::round((bandTop + bandBottom) / 2 - (letters.y + letters.height / 2) * scale);
}

void AppStateTitle::init_addLogo(const std::string& name) {
  auto logo = uiPicture(name);
  logo->x = app->centerAsset(logo->width());
  logo->y = app->centerAsset(logo->height(), false);
  // Each logo stays hidden until NextLogo takes it from the queue.
  logo->visible = false;
  addChild(logo);
  logos.push_back(logo);
}

void AppStateTitle::init() {
  ruler = uiPicture("title_back");
  ruler->x = app->centerAsset(ruler->width());
  ruler->y = app->centerAsset(ruler->height(), false);
  addChild(ruler);

  // Starts empty, so only these two logos are queued, in this order.
  logos.clear();
  init_addLogo("vantorlogo");
  init_addLogo("quillmere");

  mask = uiPicture("title_mask");
  // Flush with the background's right edge and top; MASKY keeps this rest y for floatMask() to bob
  // around.
  mask->x = ruler->x + ruler->width() - mask->width();
  mask->y = ruler->y;
  MASKY = ruler->y;
  mask->visible = false;
  addChild(mask);

  title = uiPicture("title");
  title->x = ruler->x;
  title->y = ruler->y;
  // The title, the signature and the subtitle stay transparent until ShowTitle or Loaded.
  title->alpha = 0;
  addChild(title);

  byquillmere = uiPicture("byquillmere");
  byquillmere->x = app->stageWidth - byquillmere->width() - 30;
  byquillmere->y = app->stageHeight - byquillmere->height() - 30;
  byquillmere->alpha = 0;
  addChild(byquillmere);

  init_addButtons();

  // A table without intro texts simply has none to show.
  haikus = Language::getArray("game_intro").value_or(std::vector<std::string>{});

  textBox = std::make_shared<TextBox>("assets/fonts/ubuntu_big.fnt", "assets/fonts/ubuntu_big_0.png");
  textBox->y = app->centerY;
  addChild(textBox);

  subtitle = std::make_shared<TextBox>("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  addChild(subtitle);
  subtitle->alpha = 0;
  // Wrapped at the underline's width, 540 px, before fitSubtitle() scales and places it.
  subtitle->write(Language::get("subtitle").value_or(""), -1, int(UNDERLINE_RIGHT - UNDERLINE_LEFT));
  subtitle->setColor(0xFF6600);
  fitSubtitle();
  subtitle->update();

  hide = stageCover(0xFF000000, 1);
  addChild(hide);

  // loaded is set once the music starts, so a return to this screen skips the logos and intro
  // texts.
  if (loaded) {
    hide->alpha = 1;
    state = S::Loaded{};
  } else {
    state = S::NextLogo{};
  }
}

void AppStateTitle::init_addButtons() {
  buttons = std::make_shared<Menu>();
  options = std::make_shared<Menu>();
  difficulty = std::make_shared<Menu>();
  visual = std::make_shared<Menu>();
  languages = std::make_shared<Menu>();
  reset = std::make_shared<Menu>();
  // Every menu is a child from the start; a menu appears only through show().
  for (const auto& menu : {buttons, options, difficulty, visual, languages, reset}) addChild(menu);

  refreshMain();

  const double x = ruler->x + MENU_X;
  const double y = ruler->y + MENU_Y;
  // Each option callback only stores UseOption, so the option is applied later by update(), not
  // inside the menu's callback.
  auto use = [this](GameOptions option) { return [this, option] { state = S::UseOption{option}; }; };
  // Back goes to the main menu through Options, which first hides whichever menu is current.
  auto backToMain = [this] { state = S::Options{buttons}; };

  difficulty->addEntry("difficulty_easy", use(GameOptions::SET_DIFFICULTY{Com::EASY}));
  difficulty->addEntry("difficulty_medium", use(GameOptions::SET_DIFFICULTY{Com::MEDIUM}));
  difficulty->addEntry("menu_back", backToMain);
  difficulty->setPosition(x, y);

  visual->addEntry("visual_mode_easy", use(GameOptions::SET_VISUAL_MODE{Com::EASY}));
  visual->addEntry("visual_mode_medium", use(GameOptions::SET_VISUAL_MODE{Com::MEDIUM}));
  visual->addEntry("visual_mode_hard", use(GameOptions::SET_VISUAL_MODE{Com::HARD}));
  visual->addEntry("menu_back", backToMain);
  visual->setPosition(x, y);

  const auto settings = Save::settings();
  // The label key carries the current setting, so refreshOptionLabels() has to rewrite it after a
  // change.
  options->addEntry("difficulty_" + levelName(settings.getInt("difficultyLevel")),
                    [this] { state = S::Options{difficulty}; });
  options->addEntry("visual_mode_help_" + levelName(settings.getInt("visualMode")),
                    [this] { state = S::Options{visual}; });
  options->addEntry("option_lang", [this] { state = S::MoreLanguages{}; });
  options->addEntry("menu_reset", [this] { state = S::Options{reset}; });
  options->addEntry("menu_back", backToMain);
  options->setPosition(x, y);

  reset->addEntry("confirm", use(GameOptions::RESET{}));
  reset->addEntry("menu_back", backToMain);
  reset->setPosition(x, y);
}

void AppStateTitle::refreshMain() {
  buttons->dispose();
  // Rebuilt at start and again after each difficulty or visual change.
  buttons->addEntry("menu_play", [this] { state = S::NewGame{}; });
  buttons->addEntry("menu_options", [this] { state = S::Options{options}; });
  buttons->addEntry("menu_credits", [this] { state = S::Credits{}; });
  buttons->addEntry("menu_quit", [this] { state = S::Quit{}; });
  buttons->setPosition(ruler->x + MENU_X, ruler->y + MENU_Y);
}

void AppStateTitle::setLanguages() {
  // A non-zero curLangIndex means the list has already been built and is kept; the back entry
  // resets it to 0, so the next visit builds it afresh.
  if (curLangIndex > 0) return;
  languages->dispose();
  const std::vector<std::string> list = Locale::supported();
  // At most MAX_LANG languages are listed.
  for (size_t i = size_t(curLangIndex); i < list.size() && i < size_t(MAX_LANG); ++i) {
    curLangIndex += 1;
    const std::string& entry = list[i];
    // Entries read as code:name: "xx:name" gives code "xx" and the capitalised label; without a
    // colon the code is the whole entry and the label is empty.
    const size_t colon = entry.find(':');
    const std::string code = entry.substr(0, colon);
    const std::string name = colon == std::string::npos ? "" : entry.substr(colon + 1);
    languages->addEntry(
        StringTools::capitalise(name), [this, code] { state = S::UseOption{GameOptions::SET_LANG{code}}; }, false, true);
  }
  languages->addEntry("menu_back", [this] {
    curLangIndex = 0;
    state = S::Options{buttons};
  });
  languages->setPosition(ruler->x + MENU_X, ruler->y + MENU_Y);
}

void AppStateTitle::updateLanguage() {
  subtitle->setText(Language::get("subtitle").value_or(""));
  fitSubtitle();
  // Each menu relabels its entries from the new language.
  for (const auto& menu : {buttons, options, difficulty, visual, languages, reset}) menu->refreshTexts();
}

void AppStateTitle::refreshOptionLabels() {
  const auto settings = Save::settings();
  // The first two entries of options are the difficulty and visual-mode labels, in the order
  // init_addButtons() adds them.
  if (options->buttons.size() < 2) return;
  options->buttons[0]->refreshText("difficulty_" + levelName(settings.getInt("difficultyLevel")));
  options->buttons[1]->refreshText("visual_mode_help_" + levelName(settings.getInt("visualMode")));
}

void AppStateTitle::applyOption(const GameOptions& option) {
  auto settings = Save::settings();
  if (const auto* lang = option.get<GameOptions::SET_LANG>()) {
    // Select first: a code without a table must never reach the save file, or
    // every later start would fail on it.
    try {
      Language::set(lang->code);
    } catch (const std::exception& e) {
      std::cerr << e.what() << std::endl;
      // On failure the error is printed and state goes to Play, leaving the language list on
      // screen and nothing saved.
      state = S::Play{};
      return;
    }
    settings.set("lang", lang->code);
    Save::saveSettings();
    updateLanguage();
    Sound::menu();
  } else if (const auto* level = option.get<GameOptions::SET_DIFFICULTY>()) {
    settings.set("difficultyLevel", level->level);
    Save::saveSettings();
    Sound::menu();
    // The main menu is rebuilt as well, then the two setting labels.
    refreshMain();
    refreshOptionLabels();
  } else if (const auto* mode = option.get<GameOptions::SET_VISUAL_MODE>()) {
    settings.set("visualMode", mode->mode);
    Save::saveSettings();
    Sound::menu();
    refreshMain();
    refreshOptionLabels();
  } else if (option.is<GameOptions::RESET>()) {
    Sound::flameup();
    // The reset is saved at once; only the option labels need rewriting afterwards.
    Save::reset();
    Save::saveSettings();
    refreshOptionLabels();
  }
  // Each handled option ends back in the options menu through Options, which hides curMenu first.
  state = S::Options{options};
}

void AppStateTitle::floatMask() {
  // Bobs only while the mask is shown and the frame rate is above 50; sinidx grows by 0.03 per
  // frame, a full cycle in about 209 frames.
  if (!mask || !mask->visible || App::FPS <= 50) return;
  sinidx += 0.03;
  mask->y = MASKY + 0.2 * std::sin(sinidx);
  mask->scaleY = 1 + 0.02 * std::sin(sinidx);
  mask->scaleX = 1 + 0.009 * std::cos(sinidx);
}

void AppStateTitle::update() {
  floatMask();

  if (state.is<S::NextLogo>()) {
    state = S::DoNothing{};
    // A control key skips the remaining logos straight to the mask; running out of logos moves on
    // to the intro texts.
    if (controlKeyActivated || logos.empty()) {
      hide->alpha = 0;
      if (controlKeyActivated) {
        controlKeyActivated = false;
        Actuate::tween(hide, 0.3, {.alpha = 1}).ease(Quad::easeIn).onComplete([this] { state = S::ShowMask{}; });
      } else {
        state = S::NextHaiku{};
      }
      return;
    }
    auto logo = logos.front();
    logos.erase(logos.begin());
    logo->visible = true;
    // Each logo fades in over 2 s, holds for 1 s, fades out over 0.5 s, and then the next one is
    // taken.
    Actuate::tween(hide, 2, {.alpha = 0}).ease(Quad::easeOut).onComplete([this, logo] {
      Actuate::tween(hide, 0.5, {.alpha = 1}).ease(Quad::easeIn).delay(1).onComplete([this, logo] {
        removeChild(logo);
        state = S::NextLogo{};
      });
    });
  } else if (state.is<S::WaitHaiku>()) {
    // Each intro text stays for the 3.3 s that NextHaiku starts on Elapsed.
    if (Elapsed::done()) state = S::NextHaiku{};
  } else if (state.is<S::NextHaiku>()) {
    state = S::DoNothing{};
    // A skip, an absent list or an empty one ends the intro texts; reset() marks them as done.
    if (controlKeyActivated || !haikus || haikus->empty()) {
      hide->visible = true;
      controlKeyActivated = false;
      haikus.reset();
      Actuate::tween(hide, 0.8, {.alpha = 1}).ease(Quad::easeIn).onComplete([this] {
        if (textBox) removeChild(textBox);
        textBox.reset();
        state = S::ShowMask{};
      });
      return;
    }
    // While a text shows, the cover is hidden, not faded.
    hide->visible = false;
    const std::string text = haikus->front();
    haikus->erase(haikus->begin());
    textBox->write(text);
    Sound::haiku();
    state = S::WaitHaiku{};
    Elapsed::start(3.3);
  } else if (state.is<S::ShowMask>()) {
    state = S::DoNothing{};
    mask->visible = true;
    // The reveal sounds at full effect volume; the player's volume itself stays as
    // it is, so a volume key pressed meanwhile saves the player's own value.
    if (Sound::currentSoundVolume > 0) Sound::play("ShowMask", Sound::MAX);
    else Sound::showmask();
    Actuate::tween(hide, 3.8, {.alpha = 0}).ease(Sine::easeIn).delay(0.2).onComplete([this] {
      state = S::ShowTitle{};
    });
  } else if (state.is<S::ShowTitle>()) {
    state = S::DoNothing{};
    title->alpha = 1;
    Actuate::tween(byquillmere, 2, {.alpha = 1})
        .ease(Sine::easeIn)
        .delay(0.3)
        .onUpdate([this] {
          subtitle->alpha = byquillmere->alpha;
          subtitle->update();
        })
        .onComplete([this] {
          state = S::AddSmoke{};
          // hasSeenIntro is saved only after the full reveal; until then Enter, Space and A cannot
          // skip the intro.
          Save::settings().set("hasSeenIntro", true);
          Save::saveSettings();
        });
  } else if (state.is<S::AddSmoke>()) {
    if (Elapsed::done()) state = S::AddMenu{};
  } else if (state.is<S::AddMenu>()) {
    curMenu = buttons;
    state = S::DoNothing{};
    // state becomes Play, which opens the menu to input, only after show() finishes and StartMusic
    // runs.
    buttons->show([this] { state = S::StartMusic{}; });
  } else if (state.is<S::StartMusic>()) {
    state = S::Play{};
    Sound::playTheme("space_kanun", 0);
    Sound::fadeInTheme();
    loaded = true;
  } else if (state.is<S::Loaded>()) {
    state = S::DoNothing{};
    byquillmere->alpha = 1;
    mask->visible = true;
    title->alpha = 1;
    subtitle->alpha = 1;
    subtitle->update();
    Actuate::tween(hide, 1.0, {.alpha = 0}).ease(Quad::easeOut).onComplete([this] { state = S::AddMenu{}; });
  } else if (state.is<S::NewGame>()) {
    state = S::DoNothing{};
    Actuate::tween(hide, 1.5, {.alpha = 1}).ease(Quad::easeOut).onComplete([this] { next<AppStateStartGame>(); });
  } else if (state.is<S::Quit>()) {
    state = S::DoNothing{};
    Sound::fadeOutTheme();
    // The cover is swapped to the top so the fade to black covers every other child.
    const auto top = layer->getChildAt(layer->numChildren() - 1);
    if (top != hide) layer->swapChildren(hide, top);
    Actuate::tween(hide, 2, {.alpha = 1}).ease(Quad::easeOut).onComplete([this] {
      disposeScreen();
      app->quit();
    });
  } else if (state.is<S::Credits>()) {
    state = S::DoNothing{};
    Actuate::tween(hide, 1.4, {.alpha = 1}).ease(Quad::easeOut).delay(0.05).onComplete([this] {
      next<AppStateCredits>();
    });
  } else if (const auto* toMenu = state.get<S::Options>()) {
    auto menu = toMenu->menu;
    state = S::DoNothing{};
    // Hides the current menu first; ShowOptions then shows the target and makes it current.
    curMenu->hide([this, menu] { state = S::ShowOptions{menu}; });
  } else if (const auto* show = state.get<S::ShowOptions>()) {
    auto menu = show->menu;
    curMenu = menu;
    state = S::DoNothing{};
    menu->show([this] { state = S::Play{}; });
  } else if (state.is<S::MoreLanguages>()) {
    // setLanguages() builds the list only once per visit to it.
    setLanguages();
    state = S::Options{languages};
  } else if (const auto* chosen = state.get<S::UseOption>()) {
    // Copied before applyOption(), which replaces state.
    const GameOptions option = chosen->option;
    applyOption(option);
  }
}

void AppStateTitle::onKeyDown(const platform::KeyboardEvent& event) {
  if (keypressed) return;
  const int code = event.keyCode;
  // Enter, Space and Escape skip the intro only once it has been seen; any other key cancels a
  // pending skip.
  if (code == Key::ENTER || code == Key::SPACE || code == Key::ESCAPE) {
    if (Save::settings().getBool("hasSeenIntro")) controlKeyActivated = true;
  } else {
    controlKeyActivated = false;
  }
  if (code == Key::PAGE_DOWN) {
    soundDown();
    return;
  }
  if (code == Key::PAGE_UP) {
    soundUp();
    return;
  }
  if (playing()) {
    if (Key::is("previous", code)) curMenu->previous();
    else if (Key::is("next", code)) curMenu->next();
    else if (Key::is("activate", code)) curMenu->action();
  }
  // Escape, after the checks above, also asks to quit, and keypressed then blocks all further
  // input.
  if (code == Key::ESCAPE) {
    keypressed = true;
    state = S::Quit{};
  }
}

void AppStateTitle::onButton(int id) {
  if (keypressed) return;
  if (id == Joystick::XBOX_A) {
    // Before play, A skips the intro as Enter does, once the intro has been seen.
    if (playing()) curMenu->action();
    else if (Save::settings().getBool("hasSeenIntro")) controlKeyActivated = true;
  } else if (id == Joystick::XBOX_B) {
    keypressed = true;
    state = S::Quit{};
  }
}

void AppStateTitle::onUp() {
  if (!keypressed && playing()) curMenu->previous();
}
void AppStateTitle::onLeft() {
  if (!keypressed && playing()) curMenu->previous();
}
void AppStateTitle::onDown() {
  if (!keypressed && playing()) curMenu->next();
}
void AppStateTitle::onRight() {
  if (!keypressed && playing()) curMenu->next();
}
