#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>

class App;
class AppState;

// A screen class as a value: what App::setState and AppState::next take. It
// names the class (so tests can tell which screen was asked for) and builds it.
struct StateClass {
  std::type_index type = typeid(void);
  std::unique_ptr<AppState> (*create)(App* app) = nullptr;

  template <class T>
  static StateClass of() {
    return {typeid(T), [](App* app) -> std::unique_ptr<AppState> { return std::make_unique<T>(app); }};
  }
  template <class T>
  bool is() const { return type == std::type_index(typeid(T)); }
  explicit operator bool() const { return create != nullptr; }
  bool operator==(const StateClass& o) const { return type == o.type; }
};
