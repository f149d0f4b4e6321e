// The game's start as a player meets it, headless in virtual time: loading, the
// first-run language chooser, the title; errors logged and shown.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "App.h"
#include "AppStateChooseLanguage.h"
#include "AppStateError.h"
#include "AppStateInit.h"
#include "AppStateStartGame.h"
#include "AppStateTitle.h"
#include "GameError.h"
#include "GameHarness.h"
#include "Save.h"
#include "SharedObject.h"
#include "platform/Clock.h"
#include "platform/Events.h"

using testing_support::GameHarness;
using platform::KeyCode::DOWN;
using platform::KeyCode::ENTER;
using platform::KeyCode::ESCAPE;

namespace {

nlohmann::json savedSlot() {
  auto text = SharedObject::restore(Save::name);
  if (!text) return nullptr;
  return nlohmann::json::parse(*text);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs the loading screen to its end (at most a minute of virtual time).
bool finishLoading(GameHarness& g) {
  return g.h().runUntil([] { return App::loaded && !App::instance->nextState && !dynamic_cast<AppStateInit*>(App::instance->state.get()); }, 60);
}

TEST(Startup, FirstRunChoosesALanguageThenTheTitleAndASecondRunGoesStraightThere) {
  GameHarness g;
  g.start();
  ASSERT_TRUE(g.at<AppStateInit>());
  const double t0 = platform::Clock::now();
  ASSERT_TRUE(g.runUntilAt<AppStateChooseLanguage>(60));
  // Ten steps each followed by 0.7 s, the cover's 1.2 s and the texts' 1.7 s.
  EXPECT_GE(platform::Clock::now() - t0, 10 * 0.7 + 1.2 + 1.7);
  EXPECT_TRUE(App::loaded);

  g.h().runFor(1.0);  // the menu fades in
  g.h().keyPress(DOWN);
  g.h().step();
  g.h().keyPress(ENTER);
  g.h().step(2);
  // Stored before the menu fades out.
  EXPECT_TRUE(g.at<AppStateChooseLanguage>());
  EXPECT_EQ(savedSlot()["settings"]["lang"], "de");
  ASSERT_TRUE(g.runUntilAt<AppStateTitle>(5));

  g.stop();
  g.start();
  ASSERT_TRUE(g.runUntilAt<AppStateTitle>(60));
}

TEST(Startup, EscapeDuringTheStepsEndsTheProgramAfterTheRunningStep) {
  GameHarness g;
  g.start();
  auto* init = dynamic_cast<AppStateInit*>(g.app().state.get());
  ASSERT_TRUE(init);
  ASSERT_TRUE(g.h().runUntil([&] { return init->nextFuncidx >= 3; }, 30));
  g.h().keyPress(ESCAPE);
  g.h().keyPress(ESCAPE);
  g.h().step();
  const int stepsDone = init->nextFuncidx;
  EXPECT_LE(stepsDone, 4);
  g.h().runFor(1.0);
  EXPECT_TRUE(g.h().closed());
  EXPECT_EQ(App::exitStatus, 0);
  EXPECT_FALSE(App::loaded);
}

TEST(Startup, HighResolutionFollowsTheSavedSetting) {
  struct Case { int w, h; bool savedHd; bool hd; };
  for (Case c : {Case{1920, 1080, true, true}, Case{1920, 1080, false, false}, Case{1280, 800, true, false}}) {
    GameHarness g(c.w, c.h);
    g.start();
    ASSERT_TRUE(finishLoading(g));
    Save::settings().set("hd", c.savedHd);
    Save::saveSettings();
    g.stop();
    g.start();
    ASSERT_TRUE(finishLoading(g));
    EXPECT_EQ(App::HD, c.hd) << c.w << "x" << c.h << " hd " << c.savedHd;
  }
}

// A screen that throws from update, once or twice in the same frame.
struct Thrower : AppState {
  using AppState::AppState;
  static inline int throws = 0;
  void update() override {
    if (throws > 0) {
      --throws;
      if (throws > 0) app->handleError(GameError("first error"));
      throw GameError("unknown chapter");
    }
  }
};

class ErrorHandling : public ::testing::Test {
protected:
  void SetUp() override {
    g.start();
    ASSERT_TRUE(finishLoading(g));
    g.app().setState<Thrower>();
    g.h().step();
    ASSERT_TRUE(g.at<Thrower>());
  }
  GameHarness g;
};

TEST_F(ErrorHandling, LogEntryLayoutIsExact) {
  std::tm when{};
  when.tm_year = 2014 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 1;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  when.tm_isdst = -1;
  platform::Clock::set(double(std::mktime(&when)) - 1.0 / 62 + 0.001);
  Thrower::throws = 1;
  g.h().step();
  const std::string log = readFile("errors.log");
  const std::string head = "--------------- 2014-03-01 09:05:07-----------------\nunknown chapter\n";
  ASSERT_EQ(log.substr(0, head.size()), head);
  ASSERT_GE(log.size(), head.size() + 2);
  EXPECT_EQ(log.substr(log.size() - 2), "\n\n");
  // Between them: one "\nCalled from ..." line per frame of the call stack.
  std::string stack = log.substr(head.size(), log.size() - head.size() - 2);
  ASSERT_FALSE(stack.empty());
  size_t lines = 0;
  for (size_t at = 0; at < stack.size();) {
    ASSERT_EQ(stack.compare(at, 13, "\nCalled from "), 0) << stack.substr(at, 40);
    ++lines;
    size_t next = stack.find('\n', at + 1);
    at = next == std::string::npos ? stack.size() : next;
  }
  EXPECT_GT(lines, 2u);
  EXPECT_NE(stack.find("App::onEnterFrame"), std::string::npos) << "frames carry function names";
}

TEST_F(ErrorHandling, ErrorScreenLeadsToTheStartGameMenuAfterSixAndAHalfSeconds) {
  Thrower::throws = 1;
  g.h().step();
  g.h().step();
  ASSERT_TRUE(g.at<AppStateError>());
  const double entered = platform::Clock::now();
  for (int i = 0; i < 5; ++i) g.h().keyPress('A');
  ASSERT_TRUE(g.h().runUntil([&] { return g.app().nextState.is<AppStateStartGame>() || g.at<AppStateStartGame>(); }, 10, 100));
  EXPECT_NEAR(platform::Clock::now() - entered, 6.5, 0.05);
}

TEST_F(ErrorHandling, TwoErrorsInOneFrameLogTwiceAndShowOneScreen) {
  Thrower::throws = 2;
  g.h().step();
  const std::string log = readFile("errors.log");
  size_t entries = 0;
  for (size_t at = log.find("--------------- "); at != std::string::npos; at = log.find("--------------- ", at + 1))
    ++entries;
  EXPECT_EQ(entries, 2u);
  EXPECT_NE(log.find("first error"), std::string::npos);
  g.h().step();
  EXPECT_TRUE(g.at<AppStateError>());
  g.h().step();
  EXPECT_TRUE(g.at<AppStateError>()) << "one error screen, not a second one";
}

TEST(Startup, MissingPackEndsTheProgramWithAFailureNamingIt) {
  testing_support::TempWorkDir dir;
  // A working folder whose assets lack one pack.
  std::filesystem::remove(std::filesystem::path(dir.path()) / "assets");
  std::filesystem::create_directory(std::filesystem::path(dir.path()) / "assets");
  for (const auto& e : std::filesystem::directory_iterator(std::string(ORVANEL_RUN_DIR) + "/assets")) {
    if (e.path().filename() == "chapters.sfk") continue;
    std::filesystem::create_symlink(e.path(), std::filesystem::path(dir.path()) / "assets" / e.path().filename());
  }
  GameHarness::resetServices();
  testing::internal::CaptureStderr();
  {
    testing_support::Harness h(1280, 720, [] { App::main(); });
    h.runFor(30);
    EXPECT_TRUE(h.closed());
    App::destroy();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(App::exitStatus, 1);
  EXPECT_NE(err.find("chapters.sfk"), std::string::npos) << err;
  EXPECT_NE(readFile("errors.log").find("chapters.sfk"), std::string::npos);
}

TEST(Startup, DamagedFontOfTheLoadingScreenEndsTheProgramWithAFailureNamingIt) {
  namespace fs = std::filesystem;
  testing_support::TempWorkDir dir;
  // The built assets, but the loading message's font is not a font description.
  const fs::path assets = fs::path(dir.path()) / "assets";
  fs::remove(assets);
  fs::create_directories(assets / "fonts");
  for (const auto& e : fs::directory_iterator(std::string(ORVANEL_RUN_DIR) + "/assets"))
    if (e.path().filename() != "fonts") fs::create_symlink(e.path(), assets / e.path().filename());
  for (const auto& e : fs::directory_iterator(std::string(ORVANEL_RUN_DIR) + "/assets/fonts"))
    if (e.path().filename() != "ubuntip.fnt") fs::create_symlink(e.path(), assets / "fonts" / e.path().filename());
  std::ofstream(assets / "fonts" / "ubuntip.fnt") << "not a font";
  GameHarness::resetServices();
  testing::internal::CaptureStderr();
  {
    testing_support::Harness h(1280, 720, [] { App::main(); });
    h.runFor(30);
    EXPECT_TRUE(h.closed()) << "no black screen without end";
    App::destroy();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(App::exitStatus, 1);
  EXPECT_NE(err.find("ubuntip.fnt"), std::string::npos) << err;
  EXPECT_NE(readFile("errors.log").find("ubuntip.fnt"), std::string::npos);
}

}  // namespace
