#pragma once

#include "AppState.h"

// The start-game menu: the chapter game, the special labyrinths as they open, the
// replay picker, the gallery and the way back to the title.
class AppStateStartGame : public AppState {
public:
  using AppState::AppState;
};
