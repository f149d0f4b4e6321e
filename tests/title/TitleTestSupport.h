#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "App.h"
#include "AppStateTitle.h"
#include "GameHarness.h"
#include "HeldScreen.h"
#include "Menu.h"
#include "Save.h"
#include "SharedObject.h"
#include "platform/Clock.h"
#include "platform/Mixer.h"

#include "../sound/RecordingMixer.h"

namespace title_test {

using testing_support::GameHarness;

// The states in declaration order, for readable timelines.
inline const char* stateName(const TitleStates& s) {
  static const char* names[] = {"NextLogo", "WaitHaiku",  "NextHaiku", "DoNothing", "ShowMask",    "ShowTitle",
                                "AddSmoke", "Play",       "AddMenu",   "StartMusic", "Loaded",     "NewGame",
                                "Quit",     "Credits",    "Options",   "ShowOptions", "UseOption", "MoreLanguages"};
  return names[s.value.index()];
}

inline nlohmann::json savedSlot() {
  Save::awaitFileWork();  // what the game has asked to write is written
  auto text = SharedObject::restore(Save::name);
  if (!text) return nullptr;
  return nlohmann::json::parse(*text);
}

using testing_support::screen;

inline double now() { return platform::Clock::now(); }

// Each state the title screen passes through (DoNothing left out) with the time it
// was first seen, measured from the start of the recording.
struct Timeline {
  std::vector<std::pair<std::string, double>> entries;

  // Time of the n-th entry into `state`, or -1.
  double at(const std::string& state, int n = 0) const {
    for (const auto& [name, t] : entries)
      if (name == state && n-- == 0) return t;
    return -1;
  }
  int count(const std::string& state) const {
    int c = 0;
    for (const auto& e : entries) c += e.first == state;
    return c;
  }
};

// A scripted input: run at this many seconds after the recording starts.
using Script = std::vector<std::pair<double, std::function<void()>>>;

// Runs frames for `seconds`, playing the script, and records the title's states.
inline Timeline record(GameHarness& g, double seconds, Script script = {}) {
  std::stable_sort(script.begin(), script.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Timeline tl;
  const double t0 = now();
  size_t next = 0;
  int last = -1;
  while (now() - t0 < seconds) {
    while (next < script.size() && now() - t0 >= script[next].first) script[next++].second();
    g.h().step();
    auto* title = screen<AppStateTitle>();
    if (!title) break;
    const int index = int(title->state.value.index());
    if (index != last && !title->state.is<TitleStates::DoNothing>()) tl.entries.emplace_back(stateName(title->state), now() - t0);
    last = index;
  }
  return tl;
}

// Runs the game until the title's menu takes input.
inline bool untilTitleMenu(GameHarness& g, double seconds) {
  return g.h().runUntil(
      [] {
        auto* t = screen<AppStateTitle>();
        return t && t->state.is<TitleStates::Play>();
      },
      seconds);
}

// A game started with a chosen language (so the chooser is skipped) and the given
// settings, run until the title screen is entered.
class TitleFixture : public ::testing::Test {
protected:
  explicit TitleFixture(int width = 1280, int height = 720) : game(width, height) {}

  void SetUp() override {
    platform::Mixer::install(mixer);
  }
  void TearDown() override {
    game.stop();
    platform::Mixer::install(nullptr);
  }

  AppStateTitle* startAtTitle(const nlohmann::json& settings = nlohmann::json::object()) {
    game.start();
    Save::settings().set("lang", "en");
    for (const auto& [key, value] : settings.items()) Save::settings().set(key, value);
    Save::saveSettings();
    EXPECT_TRUE(game.runUntilAt<AppStateTitle>(60));
    return screen<AppStateTitle>();
  }

  // Runs until the title's menu takes input.
  bool untilPlay(double seconds = 40) {
    return game.h().runUntil(
        [] {
          auto* t = screen<AppStateTitle>();
          return t && t->state.is<TitleStates::Play>();
        },
        seconds);
  }

  // The finished title with its menu, the intro skipped at the first logo.
  AppStateTitle* titleWithMenu(const nlohmann::json& settings = nlohmann::json::object()) {
    nlohmann::json s = settings;
    s["hasSeenIntro"] = true;
    startAtTitle(s);
    game.h().keyPress(platform::KeyCode::ENTER);
    EXPECT_TRUE(untilPlay());
    return screen<AppStateTitle>();
  }

  // Steps the current menu down `downs` times, activates the entry and waits for
  // the next menu to take input.
  void choose(int downs) {
    for (int i = 0; i < downs; ++i) {
      game.h().keyPress(platform::KeyCode::DOWN);
      game.h().step();
    }
    game.h().keyPress(platform::KeyCode::ENTER);
    game.h().step(2);
    ASSERT_TRUE(untilPlay(5));
  }

  std::shared_ptr<RecordingMixer> mixer = std::make_shared<RecordingMixer>();
  GameHarness game;
};

}  // namespace title_test
