// The save file survives the game being killed in the middle of writing it: a child
// process rewrites the slot in a loop and is killed, at each step of a save and at
// random moments after a save has begun; every time, the next load finds the slot as
// it was before or after the interrupted write. The child announces each step over a
// pipe, so every kill is timed from what the child has done, however slow the machine.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "Harness.h"
#include "Language.h"
#include "Save.h"
#include "SharedObject.h"

using testing_support::TempWorkDir;
namespace fs = std::filesystem;
using Step = SharedObject::WriteStep;

namespace {

class SaveCrashTest : public ::testing::Test {
protected:
  void SetUp() override {
    Language::load({{"en", "title=Orvanel\n"}});
    Save::curSlot = nullptr;
    Save::forgetRun();
  }
  void TearDown() override {
    Save::curSlot = nullptr;
    Save::forgetRun();
    Language::langs.clear();
    Language::currentLanguage.reset();
  }
  // The game started again: the file read anew.
  static void restart() {
    Save::curSlot = nullptr;
    Save::forgetRun();
    Save::load();
    Save::awaitFileWork();
  }
  // The temporary files beside the save, whichever process wrote them.
  std::vector<std::string> temporaryFiles() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
      if (entry.path().string().rfind(file + ".tmp", 0) == 0) found.push_back(entry.path().string());
    return found;
  }

  TempWorkDir dir;
  std::string file = SharedObject::getFilePath(Save::name);
};

// Where the child is: about to store a number, after each step of its save on disk,
// or with the save returned.
enum Phase : int {
  AboutToStore,
  Begun = 1 + int(Step::Begun),
  Written = 1 + int(Step::Written),
  Synced = 1 + int(Step::Synced),
  Replaced = 1 + int(Step::Replaced),
  Stored,
  PhaseCount,
  Anywhere = PhaseCount,  // no phase: the child runs on until it is killed
};

struct Announcement {
  int number;
  int phase;
};

// The child's side: it tells the parent each phase it reaches and, at the phase it
// was asked to stop at, waits there to be killed.
int announceTo = -1;
int stopAt = Anywhere;
int storing = 0;

void announce(int phase) {
  const Announcement a{storing, phase};
  if (::write(announceTo, &a, sizeof a) != ssize_t(sizeof a)) _exit(3);
  if (phase == stopAt)
    for (;;) ::pause();
}

[[noreturn]] void writeForever(int pipe, int first, int stop) {
  announceTo = pipe;
  stopAt = stop;
  SharedObject::afterWriteStep = [](Step step) { announce(1 + int(step)); };
  for (storing = first;; ++storing) {
    announce(AboutToStore);
    Save::slot().set("levelCount", storing);
    Save::settings().set("vol_music", storing % 7 * 0.01);
    Save::saveSettings();
    Save::awaitFileWork();
    announce(Stored);
  }
}

TEST_F(SaveCrashTest, KilledWhileWritingLeavesTheSlotBeforeOrAfter) {
  Save::load();
  Save::settings().set("lang", "fr");  // far from the defaults, so a reset shows
  Save::slot().set("levelCount", 0);
  Save::saveSettings();
  Save::awaitFileWork();

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  int stored = 0;      // what the file holds before the next child starts
  int cutShort = 0;    // kills that left a temporary file behind
  int finished = 0;    // kills after the announced write had reached the file
  for (int round = 0; round < 210; ++round) {
    // Each step of a save in turn, then anywhere from a save's start to a few saves later.
    const int stop = round % (PhaseCount + 1);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      writeForever(fds[1], stored + 1, stop);
    }
    ::close(fds[1]);
    const int awaited = stop == Anywhere ? int(Begun) : stop;
    Announcement last{};
    do {
      ASSERT_EQ(::read(fds[0], &last, sizeof last), ssize_t(sizeof last)) << "round " << round << ": the writer is gone";
    } while (last.phase != awaited);
    if (stop == Anywhere)
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped on its own: " << status;
    for (Announcement a; ::read(fds[0], &a, sizeof a) == ssize_t(sizeof a);) last = a;
    ::close(fds[0]);

    const bool leftTemporary = !temporaryFiles().empty();
    cutShort += leftTemporary;
    if (stop != Anywhere) {
      EXPECT_EQ(leftTemporary, stop == Begun || stop == Written || stop == Synced) << "round " << round;
    }
    restart();
    const int loaded = Save::slot().getInt("levelCount");
    // The number being stored reaches the file with the rename, which comes after
    // the child announced Synced and before it announces Replaced.
    const bool renameUnknown = stop == Anywhere && last.phase == Synced;
    const int expected = last.phase >= Replaced ? last.number : last.number - 1;
    if (renameUnknown) {
      ASSERT_TRUE(loaded == last.number || loaded == last.number - 1)
          << "round " << round << ": the writer was storing " << last.number << ", the file holds " << loaded;
    } else {
      ASSERT_EQ(loaded, expected) << "round " << round << ": killed after phase " << last.phase << " of storing "
                                  << last.number << (stop == Anywhere ? ", at a random moment" : "");
    }
    ASSERT_EQ(Save::settings().getString("lang"), "fr") << "round " << round << ": the defaults came back";
    ASSERT_FALSE(fs::exists(file + ".unreadable")) << "round " << round << ": the file was damaged";
    ASSERT_TRUE(temporaryFiles().empty()) << "round " << round << ": the cut-short write is still there";
    finished += loaded == last.number;
    stored = loaded;
  }
  std::cout << "210 kills: " << cutShort << " inside a write, " << finished << " after the write announced\n";
}

// Leftovers of this version and of earlier ones go, whatever process their name
// names; one that a running copy of the game is writing, which holds it locked, stays.
TEST_F(SaveCrashTest, LeftoverTemporaryFileIsRemovedAtTheNextLoad) {
  Save::load();
  Save::slot().set("levelCount", 5);
  Save::saveSettings();
  Save::awaitFileWork();
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case leftovers[] = {
      {"empty", ""},
      {"half a save", SharedObject::encode("{\"levelCount\":9}").substr(0, 7)},
      {"a whole newer save", SharedObject::encode(R"({"levelCount":9})")},
  };
  for (const std::string& name : {file + ".tmp", file + ".tmp-4194305"}) {
    for (const auto& c : leftovers) {
      {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
      }
      restart();
      EXPECT_EQ(Save::slot().getInt("levelCount"), 5) << c.what << ": a write that never finished does not count";
      EXPECT_TRUE(temporaryFiles().empty()) << name << ": " << c.what;
    }
  }

  const std::string writing = file + ".tmp-4194306";
  const int fd = ::open(writing.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  restart();
  EXPECT_TRUE(fs::exists(writing)) << "the file another copy is writing was removed";
  ::close(fd);
  restart();
  EXPECT_FALSE(fs::exists(writing));
}

}  // namespace
