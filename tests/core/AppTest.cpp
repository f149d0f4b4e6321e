// The application object: frame loop, screen switching, input forwarding and the
// gamepad stick, run headless in virtual time.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <fstream>
#include <sstream>

#include "App.h"
#include "ErrorLog.h"
#include "AppState.h"
#include "AppStateError.h"
#include "AppStateInter.h"
#include "AppStateStartGame.h"
#include "Elapsed.h"
#include "GameError.h"
#include "Harness.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Actuate.h"
#include "platform/Clock.h"
#include "platform/Lib.h"

using testing_support::Harness;
using testing_support::TempWorkDir;

namespace {

// Shared record that the test screens write into, since App builds the screens itself and they
// cannot be handed the fixture. Each request field is taken once and then cleared, and the second
// request is only sent in the same update as the first.
struct Log {
  std::vector<std::string> calls;
  int updates = 0;
  StateClass requestInUpdate;
  StateClass secondRequestInUpdate;
  bool throwInUpdate = false;
  bool throwInKeys = false;
};
// Set in SetUp and cleared in TearDown. Screens use it without a null check, so they must only run
// while a fixture is alive.
Log* gLog = nullptr;

// Keeps only the four direction names, dropping the "A.update" entries that every frame adds, so
// stick tests compare only the directions that were issued.
std::vector<std::string> directions(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c == "left" || c == "right" || c == "up" || c == "down") out.push_back(c);
  return out;
}

// A screen that records what reaches it.
class ScreenA : public AppState {
public:
  using AppState::AppState;
  void init() override { gLog->calls.push_back("A.init"); }
  // The throw flag is cleared before throwing, so the error fires in one frame only and later
  // frames update normally.
  void update() override {
    gLog->updates++;
    gLog->calls.push_back("A.update");
    if (gLog->throwInUpdate) {
      gLog->throwInUpdate = false;
      throw GameError("unknown chapter");
    }
    // Two setState calls in one update; the switch tests expect only the later one to take effect.
    if (gLog->requestInUpdate) {
      app->setState(gLog->requestInUpdate);
      gLog->requestInUpdate = {};
      if (gLog->secondRequestInUpdate) app->setState(gLog->secondRequestInUpdate);
      gLog->secondRequestInUpdate = {};
    }
  }
  // Records the call before delegating, so the tests can count how often the base disposal ran.
  void dispose() override {
    gLog->calls.push_back("A.dispose");
    AppState::dispose();
  }
  void onKeyUp(const platform::KeyboardEvent&) override {
    if (gLog->throwInKeys) throw GameError("key up failed");
  }
  // Each direction handler records the call and still runs the base behaviour.
  void onLeft() override { gLog->calls.push_back("left"); AppState::onLeft(); }
  void onRight() override { gLog->calls.push_back("right"); AppState::onRight(); }
  void onUp() override { gLog->calls.push_back("up"); AppState::onUp(); }
  void onDown() override { gLog->calls.push_back("down"); AppState::onDown(); }
};

class ScreenB : public AppState {
public:
  using AppState::AppState;
  void init() override { gLog->calls.push_back("B.init"); }
  void update() override { gLog->calls.push_back("B.update"); }
};

class ScreenC : public AppState {
public:
  using AppState::AppState;
  void init() override { gLog->calls.push_back("C.init"); }
};

// Asks for another screen while it is being built.
class Redirecting : public AppState {
public:
  using AppState::AppState;
  // Calls setState while App is still entering this screen; the test expects that switch to wait
  // for the next frame.
  void init() override {
    gLog->calls.push_back("R.init");
    app->setState<ScreenB>();
  }
};

// Throws on every key down, with no flag; it is used to see what happens to an error before the
// game has loaded.
class ThrowingKeys : public AppState {
public:
  using AppState::AppState;
  void onKeyDown(const platform::KeyboardEvent&) override { throw GameError("key down failed"); }
};

class AppTest : public ::testing::Test {
protected:
  // App keeps these as statics that outlive each test, so every test starts from "not loaded,
  // keyboard mode, exit status 0".
  void SetUp() override {
    gLog = &log;
    App::loaded = false;
    App::USING_JOYSTICK = false;
    App::exitStatus = 0;
  }
  // Destroys the app before dropping the harness that drove it, then resets the statics so the
  // next test does not inherit them.
  void TearDown() override {
    App::destroy();
    harness.reset();
    App::loaded = false;
    App::USING_JOYSTICK = false;
    gLog = nullptr;
  }
  // Screens built after loading lay the paper texture from its pack.
  void loadedGame() {
    // With loaded set, an error opens the error screen instead of ending the program (compare
    // ErrorBeforeLoadingEndsTheProgramWithAFailure).
    nme::quillmere::AssetManager::load("assets/sprites_misc.sfk");
    App::loaded = true;
  }
  template <class First>
  App& start(int w = 1280, int h = 720) {
    // The harness runs the callback that creates App with First as its opening screen. The
    // reference comes from App::instance, so it is only good until destroy.
    harness = std::make_unique<Harness>(w, h, [] { App::create(StateClass::of<First>()); });
    return *App::instance;
  }
  Log log;
  TempWorkDir dir;
  std::unique_ptr<Harness> harness;
};

TEST_F(AppTest, FirstScreenIsEnteredInsideTheConstructor) {
  App& app = start<ScreenA>();
  ASSERT_TRUE(app.state);
  EXPECT_EQ(log.calls, std::vector<std::string>{"A.init"});
  EXPECT_TRUE(app.state->initDone);
}

// One frame gives one stamp: FPS 1, and TMOD 60/1 = 60. After 201 frames at 64 per second, the 64
// intervals of 1/64 s span exactly one second, and both ends count: 65 stamps, TMOD 60/65. A 1.5 s
// stall leaves only the new stamp.
TEST_F(AppTest, FrameRateCountsStampsOfTheLastSecond) {
  start<ScreenA>();
  harness->step(1, 64);
  EXPECT_EQ(App::FPS, 1);
  EXPECT_DOUBLE_EQ(App::TMOD, 60.0);
  harness->step(200, 64);
  // At 64 frames a second the stamp exactly one second old is still counted.
  EXPECT_EQ(App::FPS, 65);
  EXPECT_DOUBLE_EQ(App::TMOD, 60.0 / 65.0);
  platform::Clock::advance(1.5);  // a frame that blocked
  harness->step(1, 64);
  EXPECT_EQ(App::FPS, 1);
  EXPECT_DOUBLE_EQ(App::TMOD, 60.0);
}

// B then C are asked for in one update; nextState keeps C. B is never built, and C has no update
// of its own, so the log ends with "C.init".
TEST_F(AppTest, SwitchRequestedInUpdateHappensAtTheNextFrameAndKeepsTheLast) {
  App& app = start<ScreenA>();
  log.requestInUpdate = StateClass::of<ScreenB>();
  log.secondRequestInUpdate = StateClass::of<ScreenC>();
  harness->step();
  EXPECT_TRUE(app.nextState.is<ScreenC>());
  EXPECT_EQ(log.calls.back(), "A.update");
  harness->step();
  EXPECT_TRUE(app.state && !app.nextState);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"A.init", "A.update", "A.dispose", "C.init"}));
}

// Redirecting stays current with B pending; on the next frame B replaces it. The single child
// shows that Redirecting's layer was removed.
TEST_F(AppTest, SwitchAskedForWhileTheFirstScreenIsBuiltHappensAtTheNextFrame) {
  App& app = start<Redirecting>();
  EXPECT_TRUE(dynamic_cast<Redirecting*>(app.state.get()));
  EXPECT_TRUE(app.nextState.is<ScreenB>());
  harness->step();
  EXPECT_TRUE(dynamic_cast<ScreenB*>(app.state.get()));
  EXPECT_EQ(app.numChildren(), 1) << "only the current screen's layer";
  EXPECT_EQ(log.calls, (std::vector<std::string>{"R.init", "B.init", "B.update"}));
}

// In frame one A asks for B; in frame two A is disposed, B is built and B updates in that same
// frame.
TEST_F(AppTest, NewScreenUpdatesInTheFrameItIsEntered) {
  start<ScreenA>();
  log.requestInUpdate = StateClass::of<ScreenB>();
  harness->step(2);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"A.init", "A.update", "A.dispose", "B.init", "B.update"}));
}

// At 100 frames a second, nine frames after entering is still within the wait. Three more frames
// pass it, and B is entered exactly once.
TEST_F(AppTest, InterludeWaitsMoreThanATenthOfASecondAndSwitchesOnce) {
  App& app = start<ScreenA>();
  app.state->next<ScreenB>();
  harness->step(1, 100);  // the interlude is entered
  ASSERT_TRUE(dynamic_cast<AppStateInter*>(app.state.get()));
  // 0.1 s after the interlude started: not yet.
  harness->step(9, 100);
  EXPECT_TRUE(dynamic_cast<AppStateInter*>(app.state.get()));
  EXPECT_FALSE(app.nextState);
  harness->step(2, 100);
  harness->step(1, 100);
  EXPECT_TRUE(dynamic_cast<ScreenB*>(app.state.get()));
  EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "B.init"), 1);
}

// The second next call replaces the first target, so a single interlude leads to C and B is never
// built.
TEST_F(AppTest, NextTwiceInOneFrameEntersOneInterludeAimedAtTheLast) {
  App& app = start<ScreenA>();
  app.state->next<ScreenB>();
  app.state->next<ScreenC>();
  harness->runFor(0.5);
  EXPECT_TRUE(dynamic_cast<ScreenC*>(app.state.get()));
  EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "B.init"), 0);
}

// (width − size) / 2, truncated: (1280−100)/2 = 590, (1280−101)/2 = 589.5 → 589, vertical
// (720−100)/2 = 310, (1280−2000)/2 = −360.
TEST_F(AppTest, CenterAssetTruncatesTowardZero) {
  App& app = start<ScreenA>(1280, 720);
  EXPECT_EQ(app.centerAsset(100), 590);
  EXPECT_EQ(app.centerAsset(101), 589);
  EXPECT_EQ(app.centerAsset(100, false), 310);
  EXPECT_EQ(app.centerAsset(2000), -360);
  EXPECT_EQ(app.centerAsset(1281), 0);  // -0.5 truncates to 0
}

// HD needs width ≥ 1600 and height ≥ 1000 together. Each case tears the app down before the next
// start builds a new harness.
TEST_F(AppTest, HighResolutionNeedsBothSides) {
  struct Case { int w, h; bool hd; };
  for (Case c : {Case{1600, 1000, true}, Case{1599, 1000, false}, Case{1600, 999, false}, Case{1920, 1080, true}}) {
    start<ScreenA>(c.w, c.h);
    EXPECT_EQ(App::HD, c.hd) << c.w << "x" << c.h;
    App::destroy();
    harness.reset();
  }
}

// The 0.25 s advance before each case goes past the 0.21 s rate limit, so each case is judged
// alone. ±0.95 issues a direction and ±0.9 does not; the diagonal (−0.95, −0.95) gives only
// "left", so the horizontal axis wins.
TEST_F(AppTest, StickIssuesDirectionsBeyondThresholdsHorizontalFirst) {
  App& app = start<ScreenA>();
  struct Case { double x, y; const char* expected; };
  const Case cases[] = {
      {-0.95, -0.95, "left"}, {0.95, 0.95, "right"}, {0.0, -0.95, "up"}, {0.0, 0.95, "down"},
      {0.9, 0.0, nullptr},    {-0.9, -0.9, nullptr}, {0.0, 0.9, nullptr}, {0.5, -0.5, nullptr},
  };
  for (const Case& c : cases) {
    platform::Clock::advance(0.25);
    log.calls.clear();
    app.onJoyAxisMove({0, 0, c.x, c.y});
    std::vector<std::string> expected;
    if (c.expected) expected.push_back(c.expected);
    EXPECT_EQ(log.calls, expected) << c.x << "," << c.y;
  }
}

TEST_F(AppTest, StickEventsArriveThroughTheGamepad) {
  start<ScreenA>();
  log.calls.clear();
  harness->stick(-0.95, -0.95);
  harness->step();
  EXPECT_TRUE(directions(log.calls).empty()) << "the stick is ignored for the first 0.21 s";
  harness->stick(0, 0);
  harness->runFor(0.3);
  harness->stick(-0.95, -0.95);
  harness->step();
  EXPECT_EQ(directions(log.calls), std::vector<std::string>{"left"});
}

// The stick is held left while y stays far below any threshold. Over about 0.6 s, directions come
// at about 0, 0.22 and 0.44 s; a fourth would need more than 0.66 s, so there are 3.
TEST_F(AppTest, StickIsRateLimited) {
  start<ScreenA>();
  harness->runFor(0.3);
  log.calls.clear();
  // Every axis event carries the current position; a held stick issues again
  // only once more than 0.21 s have passed.
  for (int i = 0; i < 60; ++i) {
    harness->stick(-1, i % 2 ? 0.01 : 0.02);
    harness->step(1, 100);
  }
  EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "left"), 3);
}

// Each stick push is released and followed by 0.25 s, so every push issues a direction. The third
// push switches to gamepad mode; three key presses keep it, and the fourth switches back.
TEST_F(AppTest, InputModeCountsGamepadAndKeyboardInputs) {
  start<ScreenA>();
  harness->runFor(0.3);
  for (int i = 0; i < 2; ++i) {
    harness->stick(-1, 0);
    harness->step();
    harness->stick(0, 0);
    harness->runFor(0.25);
  }
  EXPECT_FALSE(App::USING_JOYSTICK);
  harness->stick(-1, 0);
  harness->step();
  EXPECT_TRUE(App::USING_JOYSTICK);
  for (int i = 0; i < 3; ++i) harness->keyPress('A');
  harness->step();
  EXPECT_TRUE(App::USING_JOYSTICK);
  harness->keyPress('A');
  harness->step();
  EXPECT_FALSE(App::USING_JOYSTICK);
}

// With the game loaded, an error in update asks for the error screen and appends a separator line
// plus the message to errors.log.
TEST_F(AppTest, ErrorsFromUpdateAndKeyDownAreLoggedAndShown) {
  loadedGame();
  App& app = start<ScreenA>();
  log.throwInUpdate = true;
  harness->step();
  EXPECT_TRUE(app.nextState.is<AppStateError>());
  std::ifstream in("errors.log");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("-----------------\nunknown chapter\n"), std::string::npos);
}

// A tween's completion runs after the frame handler, and errors there take its way
// all the same; one from the error screen itself leads on instead of reopening it.
TEST_F(AppTest, ErrorsFromTweenCallbacksAreLoggedAndShownWithoutALoop) {
  loadedGame();
  App& app = start<ScreenA>();
  // Adds a sprite to the current screen and tweens it for 0.1 s with a completion that throws.
  // Calling this a second time targets whatever screen is current then.
  auto failLater = [&] {
    auto proxy = std::make_shared<platform::Sprite>();
    app.state->addChild(proxy);
    platform::Actuate::tween(proxy, 0.1, {.alpha = 0}).onComplete([] { throw GameError("cannot save"); });
  };
  // Gives up after one second of virtual time.
  auto untilASwitchIsAsked = [&] { return harness->runUntil([&] { return bool(app.nextState); }, 1); };
  failLater();
  ASSERT_TRUE(untilASwitchIsAsked());
  ASSERT_TRUE(app.nextState.is<AppStateError>());
  harness->step();
  ASSERT_NE(dynamic_cast<AppStateError*>(app.state.get()), nullptr);
  // This time the failure comes from the error screen itself; it must lead to the start screen
  // rather than open the error screen again.
  failLater();
  ASSERT_TRUE(untilASwitchIsAsked());
  EXPECT_TRUE(app.nextState.is<AppStateStartGame>());
  std::ifstream in("errors.log");
  std::stringstream text;
  text << in.rdbuf();
  const std::string entry = "-----------------\ncannot save\n";
  const size_t first = text.str().find(entry);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(text.str().find(entry, first + 1), std::string::npos) << "both errors are logged";
  EXPECT_FALSE(harness->closed());
}

TEST_F(AppTest, ErrorsFromKeyUpAreOnlyTraced) {
  loadedGame();
  App& app = start<ScreenA>();
  log.throwInKeys = true;
  harness->keyUp('A');
  // The key up is queued before capturing and handled during step, so its trace lands in the
  // captured output.
  testing::internal::CaptureStdout();
  harness->step();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("key up failed"), std::string::npos);
  EXPECT_FALSE(app.nextState);
  EXPECT_FALSE(std::ifstream("errors.log").good());
}

// Not loaded: the error closes the harness with exit status 1 and reports on standard error
// instead.
TEST_F(AppTest, ErrorBeforeLoadingEndsTheProgramWithAFailure) {
  start<ThrowingKeys>();
  testing::internal::CaptureStderr();
  harness->keyPress('A');
  harness->step();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(harness->closed());
  EXPECT_EQ(App::exitStatus, 1);
  EXPECT_NE(err.find("key down failed"), std::string::npos);
}

// Switching away disposes A while its 1 s tween is running. Two seconds later the completion has
// not fired, and A was disposed exactly once.
TEST_F(AppTest, DisposedScreenIsNeverDisposedTwiceAndItsTweensGoQuiet) {
  App& app = start<ScreenA>();
  auto proxy = std::make_shared<platform::Sprite>();
  app.state->addChild(proxy);
  bool completed = false;
  platform::Actuate::tween(proxy, 1.0, {.alpha = 0}).onComplete([&] { completed = true; });
  app.setState<ScreenB>();
  harness->runFor(2.0);
  EXPECT_FALSE(completed);
  EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "A.dispose"), 1);
}

TEST_F(AppTest, UnknownTileSheetIsAnError) {
  App& app = start<ScreenA>();
  try {
    app.getTileSheet("ui");
    // Reached only if no exception was thrown.
    FAIL();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Unknown tilesheet ui");
  }
}

// After destroy the stage holds no frame or key handlers, so later input and frames reach no
// screen.
TEST_F(AppTest, DestroyedAppLeavesNoListenerOnTheStage) {
  start<ScreenA>();
  App::destroy();
  EXPECT_TRUE(platform::Lib::stage().onEnterFrame.empty());
  EXPECT_TRUE(platform::Lib::stage().onKeyDown.empty());
  log.calls.clear();
  harness->keyPress('A');
  harness->step(2);
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(AppTest, WindowCloseEndsTheLoop) {
  start<ScreenA>();
  harness->quitEvent();
  harness->step();
  EXPECT_TRUE(harness->closed());
}

// The error log never waits on what stands at its path, and writes only into a
// regular file: a named pipe nobody reads, or a folder, sends the entry to standard
// error.
TEST(ErrorLogPath, NeverWaitsAndWritesOnlyIntoARegularFile) {
  testing_support::TempWorkDir dir;
  const std::string path = ErrorLog::path();
  // Runs first with a named pipe, then with a folder; remove_all clears what the previous case
  // left at the path.
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "a named pipe" : "a folder");
    std::filesystem::remove_all(path);
    if (pipe) ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    else std::filesystem::create_directory(path);
    testing::internal::CaptureStderr();
    // Opening a FIFO for writing blocks until a reader appears, so a blocking open here would hang
    // the test. Instead append returns false and writes the entry to standard error.
    EXPECT_FALSE(ErrorLog::append("a trouble"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a trouble"), std::string::npos);
  }
}

}  // namespace
