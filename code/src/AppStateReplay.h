#pragma once

#include "AppState.h"

// The replay picker: any level won so far, played again.
class AppStateReplay : public AppState {
public:
  using AppState::AppState;
};
