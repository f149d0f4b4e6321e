#pragma once

#include "App.h"
#include "AppState.h"

namespace testing_support {

// The current screen as a T, or null when there is none or it is another kind.
template <class T>
T* screen() {
  return App::instance ? dynamic_cast<T*>(App::instance->state.get()) : nullptr;
}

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
      held.screen_ = screen<T>();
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
