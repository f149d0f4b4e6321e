#pragma once

#include <memory>
#include <string>

#include "Harness.h"

class App;

namespace testing_support {

// The whole game, headless, from its real start: a fresh working directory with the
// built assets and an empty home folder (so no save file unless the test writes
// one), the services reset, then App::main as the game's entry runs it.
class GameHarness {
public:
  GameHarness(int width = 1280, int height = 720);
  ~GameHarness();

  // Starts the game; can be called again (after stop) for a second start in the
  // same home folder.
  void start();
  // Ends the running game as the window's close would, keeping the home folder.
  void stop();

  Harness& h() { return *harness_; }
  App& app();
  const TempWorkDir& dir() const { return dir_; }
  // The current screen is of class T.
  template <class T>
  bool at() const;
  // Runs frames until the current screen is of class T (or time runs out).
  template <class T>
  bool runUntilAt(double maxSeconds, double fps = 62.0);

  // Puts every service back to its state at program start.
  static void resetServices();

private:
  bool isCurrent(const std::type_info& type) const;
  int width_;
  int height_;
  TempWorkDir dir_;
  std::unique_ptr<Harness> harness_;
};

template <class T>
bool GameHarness::at() const {
  return isCurrent(typeid(T));
}

template <class T>
bool GameHarness::runUntilAt(double maxSeconds, double fps) {
  return harness_->runUntil([this] { return at<T>(); }, maxSeconds, fps);
}

}  // namespace testing_support
