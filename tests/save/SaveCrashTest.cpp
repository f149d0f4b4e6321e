// The save file survives the game being killed in the middle of writing it: a child
// process rewrites the slot in a loop and is killed at random moments; every time,
// the next load finds the slot as it was before or after the interrupted write.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <filesystem>
#include <random>
#include <thread>

#include "Harness.h"
#include "Language.h"
#include "Save.h"
#include "SharedObject.h"

using testing_support::TempWorkDir;
namespace fs = std::filesystem;

namespace {

class SaveCrashTest : public ::testing::Test {
protected:
  void SetUp() override {
    Language::load({{"en", "title=Orvanel\n"}});
    Save::curSlot = nullptr;
  }
  void TearDown() override {
    Save::curSlot = nullptr;
    Language::langs.clear();
    Language::currentLanguage.reset();
  }
  TempWorkDir dir;
  std::string file = SharedObject::getFilePath(Save::name);
};

// The child: announces the number it is about to store, then stores it, for ever.
[[noreturn]] void writeForever(int announce, int first) {
  for (int n = first;; ++n) {
    if (::write(announce, &n, sizeof n) != sizeof n) _exit(3);
    Save::slot().set("levelCount", n);
    Save::settings().set("vol_music", n % 7 * 0.01);
    Save::saveSettings();
  }
}

TEST_F(SaveCrashTest, KilledWhileWritingLeavesTheSlotBeforeOrAfter) {
  Save::load();
  Save::settings().set("lang", "fr");  // far from the defaults, so a reset shows
  Save::slot().set("levelCount", 0);
  Save::saveSettings();

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  int stored = 0;      // what the file holds before the next child starts
  int cutShort = 0;    // kills that left a temporary file behind
  int finished = 0;    // kills after the announced write had reached the file
  for (int round = 0; round < 200; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      writeForever(fds[1], stored + 1);
    }
    ::close(fds[1]);
    int announced = 0;
    ASSERT_EQ(::read(fds[0], &announced, sizeof announced), ssize_t(sizeof announced));
    // Anywhere from the first write's start to a few writes later.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped on its own: " << status;
    for (int n; ::read(fds[0], &n, sizeof n) == ssize_t(sizeof n);) announced = n;
    ::close(fds[0]);

    if (fs::exists(file + ".tmp")) ++cutShort;
    Save::curSlot = nullptr;
    Save::load();
    const int loaded = Save::slot().getInt("levelCount");
    ASSERT_TRUE(loaded == announced || loaded == announced - 1)
        << "round " << round << ": the writer was storing " << announced << ", the file holds " << loaded;
    ASSERT_EQ(Save::settings().getString("lang"), "fr") << "round " << round << ": the defaults came back";
    ASSERT_FALSE(fs::exists(file + ".unreadable")) << "round " << round << ": the file was damaged";
    ASSERT_FALSE(fs::exists(file + ".tmp")) << "round " << round << ": the cut-short write is still there";
    finished += loaded == announced;
    stored = loaded;
  }
  EXPECT_GT(cutShort, 0) << "no kill landed inside a write; the test proved nothing";
  EXPECT_GT(finished, 0) << "no kill landed between two writes";
  std::cout << "200 kills: " << cutShort << " inside a write, " << finished << " after the write announced\n";
}

TEST_F(SaveCrashTest, LeftoverTemporaryFileIsRemovedAtTheNextLoad) {
  Save::load();
  Save::slot().set("levelCount", 5);
  Save::saveSettings();
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case leftovers[] = {
      {"empty", ""},
      {"half a save", SharedObject::encode("{\"levelCount\":9}").substr(0, 7)},
      {"a whole newer save", SharedObject::encode(R"({"levelCount":9})")},
  };
  for (const auto& c : leftovers) {
    {
      std::FILE* f = std::fopen((file + ".tmp").c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
      std::fclose(f);
    }
    Save::curSlot = nullptr;
    Save::load();
    EXPECT_EQ(Save::slot().getInt("levelCount"), 5) << c.what << ": a write that never finished does not count";
    EXPECT_FALSE(fs::exists(file + ".tmp")) << c.what;
  }
}

}  // namespace
