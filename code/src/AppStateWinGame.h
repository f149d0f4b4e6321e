#pragma once

#include "AppState.h"

// The ending, after the shadow labyrinth is won.
class AppStateWinGame : public AppState {
public:
  using AppState::AppState;
};
