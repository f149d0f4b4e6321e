#pragma once

// Playing levels on the real game screen, headless and in virtual time: the game
// started from its entry, the test's own chapter files in place of the shipped ones,
// a save slot set up for the case, and keys pressed as a player would.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "App.h"
#include "AppStateGame.h"
#include "AppStateTitle.h"
#include "Chapter.h"
#include "GameHarness.h"
#include "HeldScreen.h"
#include "LevelTexts.h"
#include "Language.h"
#include "LevelTimer.h"
#include "Save.h"
#include "SharedObject.h"
#include "TextBox.h"
#include "platform/Events.h"
#include "platform/Mixer.h"
#include "platform/PxTextField.h"

#include "../sound/RecordingMixer.h"

namespace gameplay_test {

using testing_support::GameHarness;
using testing_support::HeldScreen;
using S = AppStateGame::States;
using Json = nlohmann::ordered_json;

inline AppStateGame* game() {
  return App::instance ? dynamic_cast<AppStateGame*>(App::instance->state.get()) : nullptr;
}

inline std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ORVANEL_SOURCE_DIR) + "/tests/gameplay/levels/" + name + ".chap");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file's bytes as they stand now ("" when it cannot be read).
inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The slot as the save file holds it.
inline Json savedSlot() {
  Save::awaitFileWork();  // what the game has asked to write is written
  auto text = SharedObject::restore(Save::name);
  return text ? Json::parse(*text) : Json();
}

// Every kind but colours, as the gallery stores them: no new-mask introduction.
inline Json fullGallery() {
  Json gallery = Json::array();
  for (int i = 0; i < CellType::KIND_COUNT; ++i)
    if (i != CellType::COLOR) gallery.push_back(Save::galleryKey(CellType(CellType::Index(i))));
  return gallery;
}

class GameplayFixture : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Mixer::install(mixer);
    g.start();
    Save::settings().set("lang", "en");
    Save::saveSettings();
    ASSERT_TRUE(g.runUntilAt<AppStateTitle>(60));
  }

  void TearDown() override {
    g.stop();
    AppStateGame::replay = false;
    AppStateGame::playRainbow = false;
    AppStateGame::levelIdx = 0;
    AppStateGame::random = {};
    platform::Mixer::install(nullptr);
  }

  // The test's chapter files take the place of the shipped ones; "chapters" is
  // stored last, as the loading screen does, so the level index is its own.
  void useChapters(const std::string& chapters, const std::string& rainbow = "rainbow",
                   const std::string& shadow = "shadow") {
    Chapter::setChapters("rainbow", fixture(rainbow));
    Chapter::setChapters("shadow", fixture(shadow));
    Chapter::setChapters("chapters", fixture(chapters));
    Chapter::use("chapters");
    dropLevelTexts({5, 6, 7});
  }

  // Writes a slot for a seasoned player (past the beginner's texts and hints, every
  // kind in the gallery) at the given place, with `changes` on top, then opens the
  // game screen and runs its opening until play begins.
  AppStateGame* play(int chapter, int level, const Json& changes = Json::object()) {
    Save::slot().set("firstPlay", false);
    Save::slot().set("maskGallery", fullGallery());
    Save::slot().set("maskCount", CellType::KIND_COUNT - 1);
    Save::slot().set("levelCount", 10);
    Save::slot().set("curChapter", chapter);
    Save::slot().set("curLevel", level);
    for (const char* counter : {"seenStart", "seenNeutral", "seenColor", "seenMean"})
      Save::tutorial().set(counter, 30);
    Save::tutorial().set("firstStep", false);
    Save::settings().set("difficultyLevel", 2);  // hard: no overlays to wait for
    for (const auto& [key, value] : changes.items()) {
      if (key == "settings" || key == "curTutorial") {
        for (const auto& [k, v] : value.items()) Save::curSlot[key][k] = v;
      } else {
        Save::curSlot[key] = value;
      }
    }
    Save::saveSettings();
    const auto old = HeldScreen<AppStateGame>::current();
    g.app().setState<AppStateGame>();
    EXPECT_TRUE(untilPlay(old)) << "the level never began";
    return game();
  }

  // Runs a game screen other than `old` until play begins, reading the opening's
  // texts, if any, one by one.
  bool untilPlay(const HeldScreen<AppStateGame>& old, double seconds = 40) {
    return g.h().runUntil(
        [this, &old] {
          if (!game() || old.onStage()) return false;
          if (game()->state.is<S::WaitText>()) g.h().keyPress(platform::KeyCode::SPACE);
          return game()->state.is<S::ChooseMove>();
        },
        seconds);
  }

  // Runs frames until the screen is in state T.
  template <class T>
  bool until(double seconds = 10) {
    return g.h().runUntil([] { return game() && game()->state.is<T>(); }, seconds);
  }
  template <class T>
  bool untilAt(double seconds = 20) {
    return g.runUntilAt<T>(seconds);
  }

  // A key as a player presses it, then frames until play takes input again.
  bool press(int key, double seconds = 10) {
    g.h().keyPress(key);
    g.h().step(2);
    return until<S::ChooseMove>(seconds);
  }
  bool right() { return press(platform::KeyCode::RIGHT); }
  bool left() { return press(platform::KeyCode::LEFT); }
  bool up() { return press(platform::KeyCode::UP); }
  bool down() { return press(platform::KeyCode::DOWN); }
  bool activate(double seconds = 10) { return press(platform::KeyCode::SPACE, seconds); }

  // Skips the text on screen; true once the screen shows one.
  bool skipText() {
    if (!until<S::WaitText>(10)) return false;
    g.h().keyPress(platform::KeyCode::SPACE);
    g.h().step(2);
    return true;
  }

  // The texts shown one by one from now on until the screen is left, each skipped.
  std::vector<std::string> readTexts(double seconds = 20) {
    std::vector<std::string> shown;
    const auto screen = HeldScreen<AppStateGame>::current();
    g.h().runUntil(
        [&] {
          if (!screen.onStage()) return true;
          if (screen->state.is<S::WaitText>()) {
            shown.push_back(screen->textBox->txt->text());
            g.h().keyPress(platform::KeyCode::SPACE);
          }
          return false;
        },
        seconds);
    return shown;
  }

  // The timer's budget is spent: it reports done at its next update.
  void runOutOfTime() { game()->timer->seconds = 0; }

  int plays(const std::string& sound) const {
    int n = 0;
    for (const auto& p : mixer->plays) n += p.path == "assets/sounds/" + sound + ".ogg";
    return n;
  }

  std::string text(const std::string& key) const { return Language::get(key).value_or("?" + key); }

  std::shared_ptr<RecordingMixer> mixer = std::make_shared<RecordingMixer>();
  GameHarness g;
};

}  // namespace gameplay_test
