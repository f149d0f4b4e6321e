#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Harness.h"

class App;

namespace testing_support {

// The whole game, headless, from its real start: a fresh working directory with the
// built assets and an empty home folder (so no save file unless the test writes
// one), the services reset, then App::main as the game's entry runs it.
//
// Every run is recorded: the seed of the game's random source and each input with
// its frame (InputLog). When a test fails, its log is written to
// <build>/recordings/<suite>.<test>.inputs; ORVANEL_REPLAY=<that file> with the
// Replay.RecordedRun test of the smoke suite plays it again exactly. A log replays
// runs that began in an empty home folder.
class GameHarness {
public:
  GameHarness(int width = 1280, int height = 720);
  ~GameHarness();

  // Starts the game with the random source seeded by `seed` (else by
  // $ORVANEL_SEED, else at random); can be called again (after stop) for a second
  // start in the same home folder.
  void start(std::optional<std::uint64_t> seed = std::nullopt);
  // Ends the running game as the window's close would, keeping the home folder.
  void stop();

  Harness& h() { return *harness_; }
  // What this run has been given so far.
  const InputLog& inputLog() const { return log_; }
  // Runs a recorded game from its start on this harness, which has not started yet:
  // the same size, seeds, inputs at the same frames, restarts, and frame count.
  void replay(const InputLog& log);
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
  InputLog log_;
  bool started_ = false;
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
