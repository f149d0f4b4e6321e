#pragma once

#include <memory>

#include "AppState.h"
#include "WinGameStates.h"
#include "platform/Bitmap.h"

class TextBox;

// The ending, after the shadow labyrinth is won: on a black stage a floating mask
// fades in and the lines of the ending text follow one another at the top, each for
// 8 seconds or until the activate key; then the music and the picture fade out and
// the start-game menu follows. Escape does not cut it short; the other handlers
// keep the base behaviour.
class AppStateWinGame : public AppState {
public:
  using States = WinGameStates;
  using AppState::AppState;

  // The mask's rest y.
  static inline double MASKY = 0;

  std::shared_ptr<TextBox> textBox;
  platform::BitmapPtr hide;
  platform::BitmapPtr mask;
  States state = States::DoNothing{};
  double sinidx = 0;

  void onKeyDown(const platform::KeyboardEvent& event) override;
  void update() override;
  void init() override;

private:
  void floatMask();
};
