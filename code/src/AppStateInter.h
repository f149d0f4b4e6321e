#pragma once

#include "AppState.h"

// The interlude: nothing but the paper background for a moment, then the screen
// that was asked for.
class AppStateInter : public AppState {
public:
  using AppState::AppState;

  static double time;
  static StateClass nextState;
  bool done = false;

  void init() override;
  void update() override;
};
