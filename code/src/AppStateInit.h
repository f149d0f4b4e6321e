#pragma once

#include "AppState.h"

// The loading screen: lays the paper background, loads one pack or catalogue per
// frame while the title is spelled, then leads to the title screen or, on a first
// run, to the language chooser.
class AppStateInit : public AppState {
public:
  using AppState::AppState;
};
