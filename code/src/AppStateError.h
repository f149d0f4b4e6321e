#pragma once

#include <memory>

#include "AppState.h"
#include "platform/Bitmap.h"

class TextBox;

// Shown after an unexpected error has been logged: a picture and a short text for
// six seconds, a fade to black, then the start-game menu so that play goes on.
class AppStateError : public AppState {
public:
  enum class States { DoNothing, End, Wait };

  using AppState::AppState;

  platform::BitmapPtr img;
  std::shared_ptr<TextBox> error;
  platform::BitmapPtr hide;
  States state = States::DoNothing;

  void init() override;
  void update() override;
};
