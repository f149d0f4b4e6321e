#pragma once

// Runs the real game screen headless on the small chapter file beside this header:
// the game starts, loads and reaches the title, then the test's chapter file and
// save slot are put in place and the game screen is entered, as the start-game
// menu and the replay picker do.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "App.h"
#include "AppStateGame.h"
#include "AppStateTitle.h"
#include "Chapter.h"
#include "GameHarness.h"
#include "HeldScreen.h"
#include "LevelTexts.h"
#include "Save.h"
#include "SharedObject.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Mixer.h"

#include "../sound/RecordingMixer.h"

namespace game_test {

using testing_support::GameHarness;
using testing_support::HeldScreen;
using S = AppStateGame::States;

}  // namespace game_test

// gtest prints states by name.
inline void PrintTo(const AppStateGame::States& s, std::ostream* os) {
  *os << s.name();
  if (const auto* intro = s.get<AppStateGame::States::NewMaskIntro>()) *os << "(" << intro->kind.toString() << ")";
}

namespace game_test {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string trialsChapters() { return readFile(std::string(ORVANEL_SOURCE_DIR) + "/tests/game/data/trials.chap"); }

template <class T = AppStateGame>
T* screen() {
  return testing_support::screen<T>();
}

inline double now() { return platform::Clock::now(); }

inline nlohmann::json savedSlot() {
  Save::awaitFileWork();  // what the game has asked to write is written
  auto text = SharedObject::restore(Save::name);
  if (!text) return nullptr;
  return nlohmann::json::parse(*text);
}

// The states the game screen passes through (DoNothing and VoidState left out),
// each with the time it was entered, from the start of the recording.
struct Timeline {
  std::vector<std::pair<std::string, double>> entries;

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
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.first);
    return out;
  }
};

// Input or checks run this many seconds after the recording starts.
using Script = std::vector<std::pair<double, std::function<void()>>>;

// Runs frames for `seconds` (or until the game screen is gone), playing the script.
inline Timeline record(GameHarness& g, double seconds, Script script = {}) {
  std::stable_sort(script.begin(), script.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Timeline tl;
  const double t0 = now();
  size_t next = 0;
  const AppStateGame::States* lastSeen = nullptr;
  std::string last;
  auto note = [&] {
    auto* s = screen();
    if (!s) return;
    const std::string name = s->state.name();
    if (name != last && name != "DoNothing" && name != "VoidState") tl.entries.emplace_back(name, now() - t0);
    last = name;
  };
  note();
  while (now() - t0 < seconds) {
    while (next < script.size() && now() - t0 >= script[next].first) script[next++].second();
    g.h().step();
    if (!screen()) break;
    note();
  }
  (void)lastSeen;
  return tl;
}

class GameFixture : public ::testing::Test {
protected:
  explicit GameFixture(int width = 1280, int height = 720) : game(width, height) {}

  void SetUp() override {
    platform::Mixer::install(mixer);
    AppStateGame::replay = false;
    AppStateGame::playRainbow = false;
    AppStateGame::levelIdx = 0;
    AppStateGame::random = nullptr;
  }
  void TearDown() override {
    game.stop();
    platform::Mixer::install(nullptr);
    AppStateGame::replay = false;
    AppStateGame::playRainbow = false;
    AppStateGame::levelIdx = 0;
    AppStateGame::random = nullptr;
  }

  // Starts the game and runs it to the title, with English chosen and the given
  // settings saved.
  void toTitle(const nlohmann::json& settings = nlohmann::json::object()) {
    game.start();
    Save::settings().set("lang", "en");
    for (const auto& [key, value] : settings.items()) Save::settings().set(key, value);
    Save::saveSettings();
    ASSERT_TRUE(game.runUntilAt<AppStateTitle>(60));
  }

  // A player past the first play who knows every kind of mask and has seen every
  // start hint: levels open with their texts, number and curtain only.
  static void seasonedPlayer() {
    Save::slot().set("firstPlay", false);
    for (int k = 0; k < CellType::KIND_COUNT; ++k) {
      const auto kind = CellType::Index(k);
      if (kind == CellType::COLOR) Save::addMask(CellType::color("red"));
      else if (kind == CellType::TELEPORT) Save::addMask(CellType::teleport(1));
      else Save::addMask(kind);
    }
    for (const char* hint : {"seenStart", "seenNeutral", "seenColor", "seenMean"}) Save::tutorial().set(hint, 20);
    Save::tutorial().set("firstStep", false);
  }

  // Builds the game screen on level `level` of chapter `chapter` of the trials file,
  // as the next frame would, without running a frame: the screen is in the state its
  // set-up chose. `slot` runs before the slot is saved, to adjust it.
  AppStateGame* enterLevel(int chapter, int level, const std::function<void()>& slot = seasonedPlayer) {
    Chapter::setChapters("chapters", trialsChapters());
    Chapter::use("chapters");
    dropLevelTexts({2, 3});  // the trials' first chapter keeps the shipped texts
    if (slot) slot();
    Save::slot().set("curChapter", chapter);
    Save::slot().set("curLevel", level);
    Save::saveSettings();
    App::instance->setState<AppStateGame>();
    App::instance->enterNextState();
    return screen();
  }

  // Builds the game screen on a special labyrinth ("rainbow" or "shadow") with the
  // slot as it is now (saved first), as the start-game menu launches it.
  AppStateGame* enterLabyrinth(const std::string& file) {
    Save::saveSettings();
    Chapter::use(file);
    AppStateGame::playRainbow = true;
    App::instance->setState<AppStateGame>();
    App::instance->enterNextState();
    return screen();
  }

  // Runs until the screen's state is of kind T, at most `seconds`.
  template <class T>
  bool until(double seconds) {
    return game.h().runUntil(
        [] {
          auto* s = screen();
          return s && s->state.template is<T>();
        },
        seconds);
  }

  // Opens a level and plays its opening with the texts skipped, up to ChooseMove.
  AppStateGame* playLevel(int chapter, int level, const std::function<void()>& slot = seasonedPlayer) {
    enterLevel(chapter, level, slot);
    if (!screen()) return nullptr;
    screen()->bypassTexts = true;
    EXPECT_TRUE(until<S::ChooseMove>(10));
    return screen();
  }

  void key(int code) {
    platform::KeyboardEvent e;
    e.keyCode = code;
    screen()->onKeyDown(e);
  }

  int plays(const std::string& name) const {
    int n = 0;
    for (const auto& p : mixer->plays) n += p.path.find("/" + name + ".ogg") != std::string::npos;
    return n;
  }

  std::shared_ptr<RecordingMixer> mixer = std::make_shared<RecordingMixer>();
  GameHarness game;
};

}  // namespace game_test
