/*
 * Builds the start-game menu from the save slot and drives it with a state variant. Input handlers
 * only store a state through take(), and update() acts on it on the next frame, fading the black
 * cover and switching screens when the fade completes. setMenu() rebuilds the row, placeRow() lays
 * it out, and select() highlights the entry at index and reopens input. keypressed is the gate:
 * take() sets it and, in this file, only select() clears it.
 */
#include "AppStateStartGame.h"

#include <algorithm>
#include <numeric>

#include "App.h"
#include "AppStateGallery.h"
#include "AppStateGame.h"
#include "AppStateReplay.h"
#include "AppStateTitle.h"
#include "Chapter.h"
#include "Com.h"
#include "Joystick.h"
#include "Key.h"
#include "Language.h"
#include "Save.h"
#include "Sound.h"
#include "TextBox.h"
#include "platform/Actuate.h"

using platform::Actuate;
using platform::Quad;
using S = StartGameStates;

void AppStateStartGame::init() {
  title = std::make_shared<TextBox>("assets/fonts/ubuntu_big.fnt", "assets/fonts/ubuntu_big_0.png");
  title->write(Language::get("play_choice").value_or(""), app->stageHeight / 5);
  addChild(title);

  setMenu();

  if (Save::slot().getInt("levelCount") < 3) {
    help = smallLine(Language::get("play_help").value_or(""), app->stageHeight - 60);
    addChild(help);
  }

  hide = stageCover(0xFF000000, 1);
  addChild(hide);

  // update() starts the music and the fade-in on the first frame.
  state = S::Init{};
}

MenuChoicePtr AppStateStartGame::addMenuEntry(const std::string& name, States nextState,
                                              const std::optional<std::string>& text, bool rawText) {
  auto choice = std::make_shared<MenuChoice>(name, std::move(nextState), text, rawText);
  addChild(choice);
  // totalWidth sums the choices added since setMenu() last reset it.
  totalWidth += choice->width();
  return choice;
}

void AppStateStartGame::setMenu() {
  // The previous row is disposed and removed so setMenu() can run again without stacking choices.
  for (const auto& choice : menu) {
    choice->dispose();
    removeChild(choice);
  }
  menu.clear();
  totalWidth = 0;

  const auto slot = Save::slot();
  const int levelCount = slot.getInt("levelCount");
  // Both special labyrinths done: both are offered; one opened: only that one, chosen by
  // isShadow(); otherwise the chapter game with its progress.
  if (slot.getBool("shadowLabyrinthDone") && slot.getBool("rainbowLabyrinthDone")) {
    menu.push_back(addMenuEntry("shadow", S::LaunchGame{"shadow", true}));
    menu.push_back(addMenuEntry("rainbow", S::LaunchGame{"rainbow", true}));
  } else if (Save::hasRainbowAccess()) {
    if (Save::isShadow()) menu.push_back(addMenuEntry("shadow", S::LaunchGame{"shadow", true}));
    else menu.push_back(addMenuEntry("rainbow", S::LaunchGame{"rainbow", true}));
  } else {
    const std::string difficulty =
        Language::get("difficulty_" + AppStateTitle::levelName(Save::settings().getInt("difficultyLevel")))
            .value_or("");
    // Counted wide: an edited save can hold the largest count there is.
    const std::string progress = " " + std::to_string(static_cast<long long>(levelCount) + 1) + " / " +
                                 std::to_string(Com::LEVELS) + "\n(" + difficulty + ")";
    // The label shows the next level: with 4 won levels it reads " 5 / " and Com::LEVELS, then the
    // difficulty in parentheses on a second line.
    menu.push_back(addMenuEntry("labyrinth", S::LaunchGame{"chapters", false}, progress));
  }
  // Replay needs levelCount above 1, that is, two won levels.
  if (levelCount > 1) menu.push_back(addMenuEntry("replay", S::LaunchReplay{}));
  if (Save::maskGalleryEnabled()) menu.push_back(addMenuEntry("gallery", S::LaunchGallery{}));
  menu.push_back(addMenuEntry("back", S::Back{}));

  placeRow();
  select();
}

void AppStateStartGame::placeRow() {
  if (menu.empty()) return;
  // Each choice takes its pictures' width, or its label's with some air when that
  // is wider. The pictures stand evenly spaced, as far apart as the widest pair of
  // neighbours needs, in a row centred under the heading; only where that would run
  // off the stage does each pair of neighbours stand just as far apart as it needs.
  auto room = [](const MenuChoicePtr& choice) {
    return std::max(choice->picturesWidth(), choice->labelWidth() + MenuChoice::LABEL_AIR);
  };
  std::vector<double> steps;
  // Each step is the distance between the centres of two neighbours, half of each one's room:
  // rooms 200 and 300 give 250.
  for (size_t i = 0; i + 1 < menu.size(); ++i) steps.push_back((room(menu[i]) + room(menu[i + 1])) / 2);
  if (!steps.empty()) {
    const double widest = *std::max_element(steps.begin(), steps.end());
    // Even spacing is kept only when it fits: rooms 200, 300, 200 give steps 250 and 250, and 2 ×
    // 250 + (200 + 200) / 2 = 700 fits on an 800 px stage.
    if (widest * double(steps.size()) + (room(menu.front()) + room(menu.back())) / 2 <= app->stageWidth)
      std::fill(steps.begin(), steps.end(), widest);
  }
  const double span = std::accumulate(steps.begin(), steps.end(), 0.0);
  // centre starts at the first picture's centre, which puts the middle of the row at the stage
  // centre.
  double centre = app->centerX - span / 2;
  // A row with a long label at one end reaches further on that side: where it would
  // leave the stage there, it moves just enough to stay whole, if it can.
  const double left = centre - room(menu.front()) / 2;
  const double right = centre + span + room(menu.back()) / 2;
  // A row wider than the stage is not moved at all; otherwise a left edge at -30 moves the row 30
  // px right.
  if (right - left <= app->stageWidth) {
    if (left < 0) centre -= left;
    else if (right > app->stageWidth) centre -= right - app->stageWidth;
  }
  for (size_t i = 0; i < menu.size(); ++i) {
    // x is the picture's left edge: the centre less half its pictures' width, truncated to a whole
    // pixel.
    menu[i]->x = int(centre - menu[i]->picturesWidth() / 2);
    // Every choice shares one y, 140 px below the heading's y.
    menu[i]->y = title->y + 140;
    if (i < steps.size()) centre += steps[i];
  }
}

void AppStateStartGame::select() {
  Sound::menu();
  for (size_t i = 0; i < menu.size(); ++i) {
    // Only the entry at index is highlighted and becomes curEntry, whose nextState activation
    // takes.
    if (int(i) == index) {
      curEntry = menu[i];
      menu[i]->select();
    } else {
      menu[i]->unselect();
    }
  }
  // Reopens input after the initial build and after each move through the menu.
  keypressed = false;
  state = S::WaitChoice{};
}

void AppStateStartGame::fadeOut(double seconds, std::function<void()> then) {
  // then runs on completion, once the cover is fully black.
  Actuate::tween(hide, seconds, {.alpha = 1}).ease(Quad::easeOut).onComplete(std::move(then));
}

void AppStateStartGame::update() {
  if (state.is<S::Init>()) {
    state = S::DoNothing{};
    // The theme starts only when it is not already playing, so music carried over from the title
    // screen goes on without a restart.
    if (!Sound::isPlayinTheme()) {
      Sound::playTheme("space_kanun", 0);
      Sound::fadeInTheme();
    }
    index = 0;
    // index returns to the first choice; input opens with WaitChoice only after the cover has
    // faded out.
    Actuate::tween(hide, 0.7, {.alpha = 0}).ease(Quad::easeOut).onComplete([this] { state = S::WaitChoice{}; });
  } else if (state.is<S::BackToMenu>() || state.is<S::Back>()) {
    state = S::DoNothing{};
    fadeOut(1.0, [this] { next<AppStateTitle>(); });
  } else if (const auto* launch = state.get<S::LaunchGame>()) {
    // Copied first, since launch points into state, which the next line replaces.
    const S::LaunchGame game = *launch;
    state = S::DoNothing{};
    Sound::fadeOutTheme(true, 0.5);
    fadeOut(0.8, [this, game] {
      Chapter::use(game.file);
      AppStateGame::playRainbow = game.rainbow;
      // An interrupted replay must not turn this game into a replay.
      AppStateGame::replay = false;
      next<AppStateGame>();
    });
  } else if (state.is<S::LaunchGallery>()) {
    state = S::DoNothing{};
    fadeOut(1.0, [this] { next<AppStateGallery>(); });
  } else if (state.is<S::LaunchReplay>()) {
    state = S::DoNothing{};
    fadeOut(1.0, [this] { next<AppStateReplay>(); });
  } else if (state.is<S::SelectPrevious>()) {
    state = S::DoNothing{};
    // Wraps around: previous from 0 goes to the last choice, and next from the last goes back to
    // 0.
    index = index <= 0 ? int(menu.size()) - 1 : index - 1;
    select();
  } else if (state.is<S::SelectNext>()) {
    state = S::DoNothing{};
    index = index >= int(menu.size()) - 1 ? 0 : index + 1;
    select();
  }
}

void AppStateStartGame::dispose() {
  // The choices are disposed before the base class disposes the rest of the screen.
  for (const auto& choice : menu) choice->dispose();
  AppState::dispose();
}

void AppStateStartGame::take(const States& next) {
  keypressed = true;
  state = next;
}

void AppStateStartGame::onKeyDown(const platform::KeyboardEvent& event) {
  if (keypressed) return;
  const int code = event.keyCode;
  if (code == Key::ESCAPE) {
    // Escape is accepted in any state while input is open, not only in WaitChoice.
    take(S::BackToMenu{});
    return;
  }
  if (!state.is<S::WaitChoice>()) return;
  // Activation takes the current choice's own state, such as LaunchGame{"chapters", false}.
  if (Key::is("activate", code)) take(curEntry->nextState);
  else if (Key::is("previous", code)) take(S::SelectPrevious{});
  else if (Key::is("next", code)) take(S::SelectNext{});
}

void AppStateStartGame::onButton(int id) {
  if (keypressed || !state.is<S::WaitChoice>()) return;
  if (id == Joystick::XBOX_A) take(curEntry->nextState);
  else if (id == Joystick::XBOX_B) take(S::BackToMenu{});
}

void AppStateStartGame::onUp() {
  // The directional handlers check only keypressed, not the state.
  if (!keypressed) take(S::SelectPrevious{});
}
void AppStateStartGame::onLeft() {
  if (!keypressed) take(S::SelectPrevious{});
}
void AppStateStartGame::onDown() {
  if (!keypressed) take(S::SelectNext{});
}
void AppStateStartGame::onRight() {
  if (!keypressed) take(S::SelectNext{});
}
