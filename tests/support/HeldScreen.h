#pragma once

#include "App.h"
#include "AppState.h"

namespace testing_support {

// A screen as a test took hold of it. The next screen is often built where the old
// one stood (the allocator hands the freed block straight back), so whether the held
// screen is still the current one is read from the count of screens entered, never
// from its address.
template <class T>
class HeldScreen {
public:
  HeldScreen() = default;
  // The current screen, or none when the current screen is no T.
  static HeldScreen current() {
    HeldScreen held;
    if (App::instance) {
      held.screen_ = dynamic_cast<T*>(App::instance->state.get());
      held.entered_ = App::instance->screensEntered;
    }
    return held;
  }
  // Still the current screen: no switch has happened since it was taken.
  bool onStage() const { return screen_ && App::instance && App::instance->screensEntered == entered_; }

  T* get() const { return screen_; }
  T* operator->() const { return screen_; }
  T& operator*() const { return *screen_; }
  explicit operator bool() const { return screen_ != nullptr; }

private:
  T* screen_ = nullptr;
  int entered_ = -1;
};

}  // namespace testing_support
