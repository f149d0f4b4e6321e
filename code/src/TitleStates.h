#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "GameOptions.h"

class Menu;

// The states of the title screen: the intro's steps, the menu taking input, moving
// between menus, applying an option, and the three ways to leave.
class TitleStates {
public:
  struct NextLogo {};
  struct WaitHaiku {};
  struct NextHaiku {};
  struct DoNothing {};
  struct ShowMask {};
  struct ShowTitle {};
  struct AddSmoke {};
  struct Play {};
  struct AddMenu {};
  struct StartMusic {};
  struct Loaded {};
  struct NewGame {};
  struct Quit {};
  struct Credits {};
  // Hide the current menu, then show `menu`.
  struct Options {
    std::shared_ptr<Menu> menu;
  };
  struct ShowOptions {
    std::shared_ptr<Menu> menu;
  };
  struct UseOption {
    GameOptions option;
  };
  struct MoreLanguages {};

  using Value = std::variant<NextLogo, WaitHaiku, NextHaiku, DoNothing, ShowMask, ShowTitle, AddSmoke, Play, AddMenu,
                             StartMusic, Loaded, NewGame, Quit, Credits, Options, ShowOptions, UseOption,
                             MoreLanguages>;

  template <class T>
    requires std::is_constructible_v<Value, T>
  TitleStates(T state) : value(std::move(state)) {}

  template <class T>
  bool is() const { return std::holds_alternative<T>(value); }
  template <class T>
  const T* get() const { return std::get_if<T>(&value); }

  Value value;
};
