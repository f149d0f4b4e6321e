#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "platform/Bitmap.h"

class TextBox;

// The loading screen: lays the paper background, then loads one pack or catalogue
// per frame while the title is spelled letter by letter, each step followed by a
// blocking pause; before the last step it waits (a few seconds at most, drawing on)
// for the save file's first read. It ends on the title screen or, on a first run, on
// the language chooser; Escape ends the program after the running step.
class AppStateInit : public AppState {
public:
  enum class States { FirstFrame, SecondFrame, Init, DoNothing, End, LaunchGame, Next, Abort };

  using AppState::AppState;

  platform::BitmapPtr hide;
  std::string word;
  int letterIdx = 0;
  int nextFuncidx = 0;
  std::vector<std::function<void()>> nextFunc;
  bool abort = false;
  std::shared_ptr<TextBox> mloading;
  std::shared_ptr<TextBox> loading;
  std::shared_ptr<TextBox> version;
  States state = States::DoNothing;

  static inline const std::string TITLE = "Orvanel";
  static constexpr double STEP_PAUSE = 0.7;
  static constexpr double LETTER_PAUSE = 1.0;

  void init() override;
  void update() override;
  void showNext();
  void onKeyDown(const platform::KeyboardEvent& event) override;

private:
  void addLoadingMessage();
};
