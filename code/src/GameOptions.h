#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// An option the title screen's menus apply, with the value chosen; each is written
// to the save slot's settings at once.
class GameOptions {
public:
  struct SET_LANG {
    std::string code;
  };
  struct SET_DIFFICULTY {
    int level = 0;
  };
  struct SET_VISUAL_MODE {
    int mode = 0;
  };
  // The whole slot back to its defaults.
  struct RESET {};

  using Value = std::variant<SET_LANG, SET_DIFFICULTY, SET_VISUAL_MODE, RESET>;

  template <class T>
    requires std::is_constructible_v<Value, T>
  GameOptions(T option) : value(std::move(option)) {}

  template <class T>
  bool is() const { return std::holds_alternative<T>(value); }
  template <class T>
  const T* get() const { return std::get_if<T>(&value); }

  Value value;
};
