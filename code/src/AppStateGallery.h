#pragma once

#include "AppState.h"

// The mask gallery: the collected masks one at a time.
class AppStateGallery : public AppState {
public:
  using AppState::AppState;
};
