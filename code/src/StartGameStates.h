#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// The states of the start-game menu: its opening, waiting for a choice, moving the
// highlight, and each way on (a chapter file played, the replay picker, the gallery,
// the title).
class StartGameStates {
public:
  struct Init {};
  struct DoNothing {};
  // Escape or gamepad B.
  struct BackToMenu {};
  // Play on the chapter file `file`; `rainbow` for a special labyrinth.
  struct LaunchGame {
    std::string file;
    bool rainbow = false;
    bool operator==(const LaunchGame&) const = default;
  };
  struct WaitChoice {};
  struct LaunchGallery {};
  struct LaunchReplay {};
  // The "back" choice.
  struct Back {};
  struct SelectPrevious {};
  struct SelectNext {};

  using Value = std::variant<Init, DoNothing, BackToMenu, LaunchGame, WaitChoice, LaunchGallery, LaunchReplay, Back,
                             SelectPrevious, SelectNext>;

  template <class T>
    requires std::is_constructible_v<Value, T>
  StartGameStates(T state) : value(std::move(state)) {}

  template <class T>
  bool is() const { return std::holds_alternative<T>(value); }
  template <class T>
  const T* get() const { return std::get_if<T>(&value); }

  Value value;
};
