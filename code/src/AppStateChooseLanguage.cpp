/*
 * Runs the language choice as a small state machine that update() drives. init fills the menu and
 * sets Init; the first frame shows the menu; a menu entry's callback records SetLang; update then
 * applies the choice, saves it and hides the menu before switching to the title screen. Input
 * moves the menu only while the state is ChooseMenu, so presses made during the show and hide
 * animations are ignored.
 */
#include "AppStateChooseLanguage.h"

#include <iostream>

#include "App.h"
#include "AppStateTitle.h"
#include "EmbeddedTexts.h"
#include "Joystick.h"
#include "Key.h"
#include "Language.h"
#include "Menu.h"
#include "Save.h"
#include "Sound.h"
#include "StringTools.h"

void AppStateChooseLanguage::init() {
  menu = std::make_shared<Menu>();
  addChild(menu);
  // Each table line is "code:name", and lines without a colon are skipped; the loop stops two
  // lines before the end, so a three-line table yields only its first line and a shorter table an
  // empty menu.
  auto lines = StringTools::split(EmbeddedTexts::get("locale").value_or(""), '\n');
  for (size_t i = 0; i + 2 < lines.size(); ++i) {
    auto parts = StringTools::split(lines[i], ':');
    if (parts.size() < 2) continue;
    std::string code = parts[0];
    // The callback only records the choice; it is applied in update, outside the menu's own
    // action.
    menu->addEntry(StringTools::capitalise(parts[1]), [this, code] { state = SetLang{code}; }, false, true);
  }
  menu->setPosition(app->centerAsset(menu->width()), app->centerAsset(menu->height(), false));
  state = Init{};
}

void AppStateChooseLanguage::update() {
  if (std::holds_alternative<Init>(state)) {
    // Moving to DoNothing first makes the show start only once; choosing opens only when the
    // show's completion callback runs.
    state = DoNothing{};
    menu->show([this] { state = ChooseMenu{}; });
  } else if (auto* set = std::get_if<SetLang>(&state)) {
    std::string code = set->code;
    state = DoNothing{};
    // Select first: a code without a table must never be saved, or every later
    // start would fail on it. Another language may still be chosen then; a save
    // that cannot be written fails for every choice and goes to the error handler.
    try {
      Language::set(code);
    } catch (const std::exception& e) {
      std::cerr << e.what() << std::endl;
      state = ChooseMenu{};
      return;
    }
    Save::settings().set("lang", code);
    Save::saveSettings();
    Sound::menu();
    // The title screen follows only after the hide finishes, through End on a later frame.
    menu->hide([this] { state = End{}; });
  } else if (std::holds_alternative<End>(state)) {
    state = DoNothing{};
    app->setState<AppStateTitle>();
  }
}

void AppStateChooseLanguage::onKeyDown(const platform::KeyboardEvent& event) {
  if (!choosing()) return;
  if (Key::is("previous", event.keyCode)) menu->previous();
  else if (Key::is("next", event.keyCode)) menu->next();
  else if (Key::is("activate", event.keyCode)) menu->action();
}

void AppStateChooseLanguage::onButton(int id) {
  if (keypressed || !choosing()) return;
  if (id == Joystick::XBOX_A) menu->action();
}

void AppStateChooseLanguage::onUp() {
  if (!keypressed && choosing()) menu->previous();
}
void AppStateChooseLanguage::onLeft() {
  if (!keypressed && choosing()) menu->previous();
}
void AppStateChooseLanguage::onDown() {
  if (!keypressed && choosing()) menu->next();
}
void AppStateChooseLanguage::onRight() {
  if (!keypressed && choosing()) menu->next();
}
