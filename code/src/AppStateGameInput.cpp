// The game screen's input: the volume keys, skipping texts, the escape menu, and in
// play the escape menu, activation and the four directions. None of the handlers
// counts towards the base screen's choice of input device: the mode stays what it
// was when the level's time budget was fixed.

#include "AppStateGame.h"

#include "App.h"
#include "Joystick.h"
#include "Key.h"
#include "LevelTimer.h"
#include "Menu.h"

using S = AppStateGame::States;

namespace {

// The key action named after each direction's arrow key, in the order tested.
constexpr std::pair<MOVE, int> directionKeys[] = {
    {MOVE_LEFT, Key::LEFT}, {MOVE_RIGHT, Key::RIGHT}, {MOVE_UP, Key::UP}, {MOVE_DOWN, Key::DOWN}};

bool isDirectionKey(int code) {
  for (const auto& [direction, arrow] : directionKeys) {
    if (Key::is(Key::nameOfKey(arrow), code)) return true;
  }
  return false;
}

}  // namespace

void AppStateGame::onKeyDown(const platform::KeyboardEvent& event) {
  if (keypressed) return;
  const int k = event.keyCode;
  if (k == Key::PAGE_UP) soundUp();
  if (k == Key::PAGE_DOWN) soundDown();

  if (const auto* waiting = state.get<S::WaitText>()) {
    const S::Next next = waiting->next;
    if (Key::is("activate", k) || isDirectionKey(k)) {
      state = S::HideText{next};
    } else if (k == Key::ESCAPE) {
      bypassTexts = true;
      state = S::HideText{next};
    }
  } else if (state.is<S::WaitExitMenu>()) {
    if (Key::is("previous", k)) escapeMenu->previous();
    else if (Key::is("next", k)) escapeMenu->next();
    else if (Key::is("activate", k)) escapeMenu->action();
  } else if (state.is<S::ChooseMove>()) {
    if (currentlyPlayingAction) return;
    if (k == Key::ESCAPE) {
      state = S::ExitMenu{};
      timer->stop();
      keypressed = true;
      return;
    }
    if (timeUp) return;
    if (Key::is("activate", k)) {
      playAction();
      return;
    }
    for (const auto& [direction, arrow] : directionKeys) {
      if (Key::is(Key::nameOfKey(arrow), k)) {
        directionStep(direction);
        return;
      }
    }
  }
}

void AppStateGame::onButton(int id) {
  if (keypressed) return;
  if (id == Joystick::XBOX_A) {
    if (const auto* waiting = state.get<S::WaitText>()) {
      if (!timeUp) state = S::HideText{waiting->next};
    } else if (state.is<S::WaitExitMenu>()) {
      escapeMenu->action();
    } else if (state.is<S::ChooseMove>()) {
      if (!timeUp && !currentlyPlayingAction) playAction();
    }
  } else if (id == Joystick::XBOX_B) {
    if (state.is<S::ChooseMove>()) {
      if (currentlyPlayingAction) return;
      state = S::ExitMenu{};
      timer->stop();
      keypressed = true;
    } else if (const auto* waiting = state.get<S::WaitText>()) {
      bypassTexts = true;
      state = S::HideText{waiting->next};
    }
  }
}

void AppStateGame::onLeft() { stickStep(MOVE_LEFT); }
void AppStateGame::onRight() { stickStep(MOVE_RIGHT); }
void AppStateGame::onUp() { stickStep(MOVE_UP); }
void AppStateGame::onDown() { stickStep(MOVE_DOWN); }

void AppStateGame::stickStep(MOVE direction) {
  if (state.is<S::ChooseMove>()) {
    if (!timeUp && !currentlyPlayingAction) directionStep(direction);
  } else if (state.is<S::WaitExitMenu>()) {
    // Left and up step back through the menu, right and down forward.
    if (direction == MOVE_LEFT || direction == MOVE_UP) escapeMenu->previous();
    else escapeMenu->next();
  }
}

void AppStateGame::onMouseUp(const platform::MouseEvent&) {}

void AppStateGame::directionStep(MOVE direction) {
  auto moveTo = [this, direction](int target) {
    switch (direction) {
      case MOVE_LEFT: moveLeft(target); break;
      case MOVE_RIGHT: moveRight(target); break;
      case MOVE_UP: moveUp(target); break;
      case MOVE_DOWN: moveDown(target); break;
    }
  };
  if (storedCell) {
    moveTo(0);
    return;
  }
  int n = -1;  // a cell without an entry has no way out
  if (const NeighbourEntry* entry = map->getCell(curCell->idx)) {
    switch (direction) {
      case MOVE_LEFT: n = entry->left; break;
      case MOVE_RIGHT: n = entry->right; break;
      case MOVE_UP: n = entry->up; break;
      case MOVE_DOWN: n = entry->down; break;
    }
  }
  if (n >= 0) {
    moveTo(n);
    return;
  }

  state = S::DoNothing{};
  switch (direction) {
    case MOVE_LEFT:
      vblock->x = curMask->x - curMask->width();
      showBlock(vblock);
      break;
    case MOVE_RIGHT:
      vblock->x = curMask->x + curMask->width();
      showBlock(vblock);
      break;
    case MOVE_UP:
      hblock->y = App::HD ? 100 : curMask->y - curMask->height();
      showBlock(hblock);
      break;
    case MOVE_DOWN:
      hblock->y = App::HD ? app->stageHeight - hblock->height() - 100 : curMask->y + curMask->height();
      showBlock(hblock);
      break;
  }
}
