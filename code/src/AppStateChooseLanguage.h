#pragma once

#include <memory>
#include <string>
#include <variant>

#include "AppState.h"

class Menu;

// The first-run screen: a menu of the supported languages, each under its own
// name; the choice is stored and the title screen follows.
class AppStateChooseLanguage : public AppState {
public:
  struct Init {};
  struct DoNothing {};
  struct End {};
  struct ChooseMenu {};
  struct SetLang {
    std::string code;
  };
  using States = std::variant<Init, DoNothing, End, ChooseMenu, SetLang>;

  using AppState::AppState;

  std::shared_ptr<Menu> menu;
  States state = DoNothing{};

  void init() override;
  void update() override;
  void onKeyDown(const platform::KeyboardEvent& event) override;
  void onButton(int id) override;
  void onUp() override;
  void onLeft() override;
  void onDown() override;
  void onRight() override;

private:
  bool choosing() const { return std::holds_alternative<ChooseMenu>(state); }
};
