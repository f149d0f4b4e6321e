#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// The states of the ending. The text steps carry the state that follows them, so
// a state can hold another: `next` is shared, since states are copied freely.
class WinGameStates {
public:
  using Next = std::shared_ptr<const WinGameStates>;

  struct Init {};
  struct DoNothing {};
  // Fade out and leave.
  struct End {};
  // Show the first of `texts`, or go on to `next` when none is left.
  struct NextIntro {
    std::vector<std::string> texts;
    Next next;
  };
  // Put `text` on the stage for `delay` seconds.
  struct ShowText {
    std::string text;
    double delay = 0;
    Next next;
  };
  // A line is shown: wait for its time or the activate key.
  struct WaitText {
    Next next;
  };
  // Take the line away, then `next`.
  struct HideText {
    Next next;
  };

  using Value = std::variant<Init, DoNothing, End, NextIntro, ShowText, WaitText, HideText>;

  template <class T>
    requires std::is_constructible_v<Value, T>
  WinGameStates(T state) : value(std::move(state)) {}

  template <class T>
  bool is() const { return std::holds_alternative<T>(value); }
  template <class T>
  const T* get() const { return std::get_if<T>(&value); }

  static Next share(WinGameStates state) { return std::make_shared<const WinGameStates>(std::move(state)); }

  Value value;
};
