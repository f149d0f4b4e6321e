#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppState.h"
#include "MenuChoice.h"
#include "StartGameStates.h"
#include "platform/Bitmap.h"

class TextBox;

// The start-game menu, between the title and play: a heading, one row of picture
// choices and, for a beginner, a help line. The choices follow the save slot: the
// chapter game with its progress, or the special labyrinth progress has opened (both
// once both are done), the replay picker from two won levels, the gallery from one
// mask, and the way back to the title. Its handlers replace the base ones, so input
// here never changes the input mode.
class AppStateStartGame : public AppState {
public:
  using States = StartGameStates;
  using AppState::AppState;

  // Only for a beginner (fewer than three won levels).
  std::shared_ptr<TextBox> help;
  std::shared_ptr<TextBox> title;
  double totalWidth = 0;
  int index = 0;
  MenuChoicePtr curEntry;
  std::vector<MenuChoicePtr> menu;
  platform::BitmapPtr hide;
  States state = States::DoNothing{};

  void init() override;
  void update() override;
  void dispose() override;
  virtual void setMenu();
  // Builds a choice, puts it on the screen and counts its width; the caller
  // appends it to `menu`.
  virtual MenuChoicePtr addMenuEntry(const std::string& name, States nextState,
                                     const std::optional<std::string>& text = std::nullopt, bool rawText = false);
  // Spaces the pictures of `menu` evenly in a row centred under the heading, moved
  // only as far as keeps a long label at one end on the stage.
  virtual void placeRow();
  // Highlights the choice at `index` with the menu sound and waits for the player.
  virtual void select();

  void onKeyDown(const platform::KeyboardEvent& event) override;
  void onButton(int id) override;
  void onUp() override;
  void onLeft() override;
  void onDown() override;
  void onRight() override;

private:
  // Takes `next` and blocks input until the screen is left or select() runs.
  void take(const States& next);
  void fadeOut(double seconds, std::function<void()> then);
};
