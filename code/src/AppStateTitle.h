#pragma once

#include "AppState.h"

// The game's home screen: the intro on the first visit of a run, the title picture
// and the main menu with its options, the credits and the way out.
class AppStateTitle : public AppState {
public:
  using AppState::AppState;
};
