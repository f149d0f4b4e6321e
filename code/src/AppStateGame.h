#pragma once

#include "AppState.h"

// The game screen: one level of the chapter game, a replay, or a special labyrinth.
// Other screens reach it by class after setting its statics.
class AppStateGame : public AppState {
public:
  using AppState::AppState;

  // Play the chapter-game level at levelIdx again.
  inline static bool replay = false;
  // Play the special labyrinth chosen with Chapter::use instead of the chapter game.
  inline static bool playRainbow = false;
  // Position of the replayed level in the level index of "chapters" (from 0).
  inline static int levelIdx = 0;
  inline static int TIMEBOX_Y = 60;
};
