#pragma once

#include <functional>

#include "platform/Events.h"

namespace smoke {

// From the title's main menu through every option menu and back: easy, the hard
// visual mode and the first language listed. `key` presses a key and runs frames
// for the given seconds.
inline void chooseOptions(const std::function<void(int code, double after)>& key) {
  namespace Keys = platform::KeyCode;
  key(Keys::DOWN, 0.3);
  key(Keys::ENTER, 2);  // options
  key(Keys::ENTER, 2);  // difficulty
  key(Keys::ENTER, 2);  // easy, back on the options
  key(Keys::DOWN, 0.3);
  key(Keys::ENTER, 2);  // visual mode
  key(Keys::DOWN, 0.3);
  key(Keys::DOWN, 0.3);
  key(Keys::ENTER, 2);  // hard
  key(Keys::DOWN, 0.3);
  key(Keys::DOWN, 0.3);
  key(Keys::ENTER, 2);  // languages
  key(Keys::ENTER, 2);  // the first one listed
  key(Keys::UP, 0.3);
  key(Keys::ENTER, 2);  // back to the main menu
}

}  // namespace smoke
