#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "App.h"
#include "AppStateError.h"
#include "AppStateInter.h"
#include "AppStateTitle.h"
#include "GameHarness.h"
#include "HeldScreen.h"
#include "Save.h"
#include "SharedObject.h"
#include "StateClass.h"
#include "platform/Clock.h"
#include "platform/Mixer.h"

#include "../sound/RecordingMixer.h"

namespace menus_test {

using testing_support::GameHarness;

using testing_support::screen;

inline double now() { return platform::Clock::now(); }

// The save slot as the file holds it.
inline nlohmann::json savedSlot() {
  Save::awaitFileWork();  // what the game has asked to write is written
  auto text = SharedObject::restore(Save::name);
  if (!text) return nullptr;
  return nlohmann::json::parse(*text);
}

// Sets each key of `slot` in the save slot (those under "settings" in its
// settings) and saves it.
inline void editSlot(const nlohmann::json& slot) {
  for (const auto& [key, value] : slot.items()) {
    if (key == "settings") {
      for (const auto& [k, v] : value.items()) Save::settings().set(k, v);
    } else {
      Save::slot().set(key, value);
    }
  }
  Save::saveSettings();
}

// The game started in English up to the title screen; each test then edits the
// save slot and opens the screen it tests directly.
class MenuFixture : public ::testing::Test {
protected:
  explicit MenuFixture(int width = 1280, int height = 720) : game{width, height} {}

  void SetUp() override { platform::Mixer::install(mixer); }
  void TearDown() override {
    game.stop();
    platform::Mixer::install(nullptr);
  }

  // Starts the game, applies `slot` (settings under "settings") and opens T.
  template <class T>
  T* open(const nlohmann::json& slot = nlohmann::json::object()) {
    game.start();
    Save::settings().set("lang", "en");
    Save::saveSettings();
    if (!game.runUntilAt<AppStateTitle>(60)) return nullptr;
    edit(slot);
    game.app().setState<T>();
    game.h().step();
    return screen<T>();
  }

  static void edit(const nlohmann::json& slot) { editSlot(slot); }

  // Runs until the interlude starts (or an error screen shows); true when the
  // interlude leads on to T.
  template <class T>
  bool leavesThroughInterludeTo(double seconds) {
    if (!game.h().runUntil([this] { return game.at<AppStateInter>() || game.at<AppStateError>(); }, seconds))
      return false;
    return game.at<AppStateInter>() && AppStateInter::nextState.is<T>();
  }

  // The seconds until `done` answers true, or -1.
  double secondsUntil(const std::function<bool()>& done, double seconds) {
    const double t0 = now();
    if (!game.h().runUntil(done, seconds)) return -1;
    return now() - t0;
  }

  int plays(const std::string& path) const {
    return int(std::count_if(mixer->plays.begin(), mixer->plays.end(),
                             [&](const auto& p) { return p.path == path; }));
  }

  std::shared_ptr<RecordingMixer> mixer = std::make_shared<RecordingMixer>();
  GameHarness game;
};

}  // namespace menus_test
