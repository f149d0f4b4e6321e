#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppState.h"
#include "TitleStates.h"
#include "platform/Bitmap.h"

class Menu;
class TextBox;

// The game's home screen. The first visit of a run plays the intro (two logos, the
// intro texts, then the mask, the title, the by-line and the subtitle appear); later
// visits fade straight onto the finished picture. Its menus start a game, change the
// difficulty, the map guides and the language, reset the save slot, open the credits
// or quit. Escape and gamepad B quit from anywhere; the volume keys always work.
class AppStateTitle : public AppState {
public:
  using AppState::AppState;

  // Set once the title music has started: later title screens of the run take the
  // returning path.
  static inline bool loaded = false;
  static constexpr int MAX_LANG = 3;
  static inline double MASKY = 0;

  platform::BitmapPtr hide;
  std::vector<platform::BitmapPtr> logos;
  // Empty once the intro texts are over.
  std::optional<std::vector<std::string>> haikus;
  std::shared_ptr<TextBox> textBox;
  int curLangIndex = 0;
  std::shared_ptr<Menu> curMenu;
  std::shared_ptr<Menu> reset;
  std::shared_ptr<Menu> languages;
  std::shared_ptr<Menu> options;
  std::shared_ptr<Menu> buttons;
  std::shared_ptr<Menu> visual;
  std::shared_ptr<Menu> difficulty;
  std::shared_ptr<TextBox> subtitle;
  // The background picture; its position is the origin of the whole layout.
  platform::BitmapPtr ruler;
  platform::BitmapPtr byquillmere;
  platform::BitmapPtr title;
  platform::BitmapPtr mask;
  double sinidx = 0;
  // The player asked to skip the rest of the intro.
  bool controlKeyActivated = false;
  TitleStates state = TitleStates::DoNothing{};

  // Re-translates the subtitle and every menu label but the language names.
  virtual void updateLanguage();
  // Fills the language menu once, with at most MAX_LANG languages.
  virtual void setLanguages();
  virtual void refreshMain();
  virtual void init_addButtons();
  virtual void init_addLogo(const std::string& name);

  void onButton(int id) override;
  void onDown() override;
  void onUp() override;
  void onRight() override;
  void onLeft() override;
  void onKeyDown(const platform::KeyboardEvent& event) override;
  void update() override;
  void init() override;

  // "easy", "medium" or "hard" for a difficulty or visual-mode setting; empty for
  // any other value, so its label key names no text.
  static std::string levelName(int level);

private:
  void floatMask();
  void applyOption(const GameOptions& option);
  // The options menu's first two labels, from the current settings.
  void refreshOptionLabels();
  bool playing() const { return state.is<TitleStates::Play>(); }
  platform::BitmapPtr uiPicture(const std::string& name) const;
  // Puts the subtitle between the title's underline and the menu, drawn smaller
  // when it is longer than the line or taller than the room there.
  void fitSubtitle();
};
