/*
 * Runs the whole game headless for one test and records everything fed to it. start() resets the
 * game's static services, seeds the random source, then builds a Harness whose stage callback runs
 * App::main; the Harness writes each input and frame into the shared InputLog. Later starts on the
 * same object add a Restart entry instead of a fresh header. replay() feeds a saved log back
 * through the same calls at the same frame counts. The destructor stops the game and, if the
 * current test failed, writes the log to disk.
 */
#include "GameHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <typeinfo>

#include "App.h"
#include "AppState.h"
#include "AppStateInter.h"
#include "AppStateTitle.h"
#include "Chapter.h"
#include "Elapsed.h"
#include "Key.h"
#include "Language.h"
#include "RandomSource.h"
#include "Save.h"
#include "Sound.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Actuate.h"

namespace testing_support {

GameHarness::GameHarness(int width, int height) : width_(width), height_(height) {}

GameHarness::~GameHarness() {
  // The game is stopped before the test's result is read, so only a started harness in a failed
  // test keeps its log.
  stop();
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!started_ || !test || !::testing::Test::HasFailure()) return;
  namespace fs = std::filesystem;
  const fs::path path =
      fs::path(ORVANEL_BINARY_DIR) / "recordings" / (std::string(test->test_suite_name()) + "." + test->name() + ".inputs");
  std::error_code ec;
  // An error here is ignored; a failed save is reported just below.
  fs::create_directories(path.parent_path(), ec);
  try {
    log_.save(path.string());
    std::cerr << "The failed run's input log: " << path.string() << "\nReplay it with ORVANEL_REPLAY="
              << path.string() << " smoke_tests --gtest_filter=Replay.RecordedRun\n";
  } catch (const std::exception& e) {
    std::cerr << "The failed run's input log could not be kept: " << e.what() << "\n";
  }
}

void GameHarness::resetServices() {
  // The running app is destroyed before its statics are reset, so nothing left alive reads the
  // fresh values.
  App::destroy();
  App::TMOD = 1.0;
  App::FPS = 60;
  App::HD = false;
  App::loaded = false;
  App::USING_JOYSTICK = false;
  App::exitStatus = 0;
  AppStateInter::time = 0;
  AppStateInter::nextState = {};
  AppStateTitle::loaded = false;
  Elapsed::started = false;
  Elapsed::startTime = Elapsed::maxtime = Elapsed::soFar = 0;
  nme::quillmere::AssetManager::reset();
  Chapter::reset();
  Language::langs.clear();
  Language::currentLanguage.reset();
  Save::curSlot = Save::Json();
  Save::forgetRun();
  Sound::reset();
  Key::shortcuts.reset();
  platform::Actuate::reset();
}

void GameHarness::start(std::optional<std::uint64_t> seed) {
  stop();
  if (!seed) {
    // The seed from the environment is read in base 10.
    if (const char* given = std::getenv("ORVANEL_SEED"); given && *given) seed = std::strtoull(given, nullptr, 10);
    else seed = (std::uint64_t(std::random_device{}()) << 32) | std::random_device{}();
  }
  if (started_) {
    // A repeat start is logged as a Restart at the current frame with its new seed, and the log's
    // header keeps the first seed and size.
    log_.entries.push_back({log_.frames, InputLog::Kind::Restart, 0, 0, *seed});
  } else {
    log_.seed = *seed;
    log_.width = width_;
    log_.height = height_;
    started_ = true;
  }
  resetServices();
  RandomSource::seed(*seed);
  // The harness is built only after the reset and seeding, so the game starts in that state.
  harness_ = std::make_unique<Harness>(width_, height_, [] { App::main(); });
  harness_->recordInto(&log_);
}

void GameHarness::replay(const InputLog& log) {
  if (started_) throw std::logic_error("replay needs a harness that has not started");
  width_ = log.width;
  height_ = log.height;
  // Starting records into log_ again, so log_.frames counts the replayed frames and is compared
  // with each entry's frame.
  start(log.seed);
  double fps = 62.0;
  auto runTo = [&](int frame) {
    while (log_.frames < frame && !harness_->closed()) harness_->step(1, fps);
  };
  for (const InputLog::Entry& e : log.entries) {
    runTo(e.frame);
    switch (e.kind) {
      case InputLog::Kind::KeyDown: harness_->keyDown(int(e.x)); break;
      case InputLog::Kind::KeyUp: harness_->keyUp(int(e.x)); break;
      case InputLog::Kind::ButtonDown: harness_->buttonDown(int(e.x)); break;
      case InputLog::Kind::ButtonUp: harness_->buttonUp(int(e.x)); break;
      case InputLog::Kind::Stick: harness_->stick(e.x, e.y); break;
      case InputLog::Kind::Quit: harness_->quitEvent(); break;
      case InputLog::Kind::Rate: fps = e.x; break;
      case InputLog::Kind::Restart:
        start(e.seed);
        // A restart puts the replay's rate back to the starting 62.
        fps = 62.0;
        break;
    }
  }
  // Runs on to the recorded frame count, so frames after the last input are played too.
  runTo(log.frames);
}

void GameHarness::stop() {
  if (!harness_) return;
  App::destroy();
  harness_.reset();
}

App& GameHarness::app() { return *App::instance; }

bool GameHarness::isCurrent(const std::type_info& type) const {
  // type_info equality admits only the exact class, not one derived from it.
  return App::instance && App::instance->state && typeid(*App::instance->state) == type;
}

}  // namespace testing_support
