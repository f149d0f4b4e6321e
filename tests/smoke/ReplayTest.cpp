// Plays again the input log of a failed headless run (GameHarness keeps one per
// failed test): ORVANEL_REPLAY=<file> smoke_tests --gtest_filter=Replay.RecordedRun
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <typeinfo>

#include "App.h"
#include "AppStateError.h"
#include "GameHarness.h"
#include "InputLog.h"

using testing_support::GameHarness;
using testing_support::InputLog;

namespace {

TEST(Replay, RecordedRun) {
  const char* path = std::getenv("ORVANEL_REPLAY");
  if (!path || !*path) GTEST_SKIP() << "ORVANEL_REPLAY names no input log to play";
  GameHarness g;
  g.replay(InputLog::load(path));
  const auto* state = App::instance ? App::instance->state.get() : nullptr;
  std::cout << "Replayed " << g.inputLog().frames << " frames; the run ends at "
            << (state ? typeid(*state).name() : "no screen") << "\n";
  EXPECT_FALSE(g.at<AppStateError>()) << "the run ends on the error screen";
  EXPECT_FALSE(std::filesystem::exists("errors.log")) << "errors were logged";
}

}  // namespace
