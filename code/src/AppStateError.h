#pragma once

#include "AppState.h"

// Shown after an unexpected error: a picture and a short text, then the
// start-game menu.
class AppStateError : public AppState {
public:
  using AppState::AppState;
};
