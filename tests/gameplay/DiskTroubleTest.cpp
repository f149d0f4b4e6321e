// What the disk does to the save never costs the player anything, whatever way the
// run goes on: a disk that stops answering (on a read, on a write), a folder met by
// a write, a named pipe at a temporary file's name, another copy of the game
// with the same process id or taking turns with this one, an erase while the file
// cannot be read, a save file that is a link, and a file that cannot be read until
// the game ends. In each, with the next load, a settings save or the quit: the
// file's progress and the run's are both in the file at the end (the erase's slot
// alone after an erase), frames go on while the disk holds a call back, the quit ends
// within its wait, and the player is told once at most.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

#include "AppStateChooseLanguage.h"
#include "BlockedSave.h"
#include "GameplaySupport.h"
#include "SaveNotice.h"
#include "SharedObject.h"
#include "TestDisk.h"
#include "platform/Clock.h"

using namespace gameplay_test;
using testing_support::BlockedSave;
using testing_support::Blockage;
using testing_support::DiskInUse;
using testing_support::TestDisk;

namespace {

namespace fs = std::filesystem;

std::string hexOf(std::uint64_t n) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(n));
  return digits;
}

enum class Case {
  StallOnRead,
  StallOnWrite,
  FolderMetByAWrite,
  PipeAtTheTemporaryName,
  TwoCopiesWithOneProcessId,
  TwoCopiesTakingTurns,
  EraseWhileUnreadable,
  LinkedFile,
  UnopenedUntilQuit,
};
enum class Then { NextLoad, SettingsSave, Quit };

const char* nameOf(Case c) {
  switch (c) {
    case Case::StallOnRead: return "StallOnRead";
    case Case::StallOnWrite: return "StallOnWrite";
    case Case::FolderMetByAWrite: return "FolderMetByAWrite";
    case Case::PipeAtTheTemporaryName: return "PipeAtTheTemporaryName";
    case Case::TwoCopiesWithOneProcessId: return "TwoCopiesWithOneProcessId";
    case Case::TwoCopiesTakingTurns: return "TwoCopiesTakingTurns";
    case Case::EraseWhileUnreadable: return "EraseWhileUnreadable";
    case Case::LinkedFile: return "LinkedFile";
    case Case::UnopenedUntilQuit: break;
  }
  return "UnopenedUntilQuit";
}

const char* nameOf(Then t) {
  switch (t) {
    case Then::NextLoad: return "NextLoad";
    case Then::SettingsSave: return "SettingsSave";
    case Then::Quit: break;
  }
  return "Quit";
}

// The player's save before the run: five levels won, two masks, in English.
Json playersSlot() {
  return Json::parse(
      R"({"curChapter":2,"curTutorial":{"seenStart":3,"seenColor":3,"seenMean":1,"seenNeutral":1,"firstStep":false},)"
      R"("curLevel":1,"settings":{"vol_sound":0.05,"vol_music":0.1,"mute":false,"lang":"en","hasSeenHelp":false,)"
      R"("hasSeenIntro":true,"key_down":115,"key_up":119,"key_right":100,"key_left":97,"key_mute":null,"hd":true,)"
      R"("difficultyLevel":1,"visualMode":1},"maskGallery":["7","4"],"maskCount":2,"firstPlay":false,)"
      R"("rainbowLabyrinthDone":false,"shadowLabyrinthDone":false,"rainbowLabyrinthAccess":false,"levelCount":5,)"
      R"("map_enabled":false,"record":[4,9,12,3,5],"curChallenge":0})");
}

class DiskTrouble : public ::testing::TestWithParam<std::tuple<Case, Then>> {
protected:
  std::string file() const { return SharedObject::getFilePath(Save::name); }

  // Runs frames until `done`, counting the notices shown on the way.
  bool watch(const std::function<bool()>& done, double seconds) {
    return g.h().runUntil(
        [&] {
          const bool shows = App::instance && App::instance->saveNotice;
          if (shows && App::instance->saveNotice != shown) ++notices;
          shown = shows ? App::instance->saveNotice : nullptr;
          return done();
        },
        seconds);
  }
  // The title, through the language chooser where the run starts as a first run
  // (it has not heard from its file): the first language is chosen.
  bool atTitle() {
    if (!watch([this] { return g.at<AppStateTitle>() || g.at<AppStateChooseLanguage>(); }, 60)) return false;
    if (g.at<AppStateChooseLanguage>()) {
      watch([] { return false; }, 1.0);
      g.h().keyPress(platform::KeyCode::ENTER);
    }
    return watch([this] { return g.at<AppStateTitle>(); }, 20);
  }
  // The run's own progress: a mask met and the music made quieter.
  void playOn() {
    Save::addMask(CellType::AUTO);
    g.h().keyPress(platform::KeyCode::PAGE_DOWN);
    watch([] { return false; }, 0.1);
  }

  testing_support::GameHarness g;
  int notices = 0;
  std::shared_ptr<SaveNotice> shown;
};

TEST_P(DiskTrouble, NeitherTheFilesProgressNorTheRunsIsLost) {
  const auto [c, then] = GetParam();
  fs::create_directories(fs::path(file()).parent_path());
  SharedObject::save(Save::name, Save::stored(playersSlot()));
  const std::string playersBytes = fileBytes(file());
  auto disk = std::make_shared<TestDisk>();
  std::unique_ptr<DiskInUse> using_;
  std::unique_ptr<BlockedSave> blocked;
  const std::string dotfile = g.dir().path() + "/dotfiles/quillmere_masks.sol";
  const std::string firstTemp = SharedObject::tempPrefix(file()) + hexOf(0xfeed);
  int otherCopy = -1;
  bool stalled = false;  // the disk still holds a call back at the way on
  bool erased = false;
  auto clearTrouble = [&] {
    disk->release();
    blocked.reset();
  };

  // The trouble, before the run or at the title.
  switch (c) {
    case Case::StallOnRead:
      disk->stall(TestDisk::Call::Read, file());
      using_ = std::make_unique<DiskInUse>(disk);
      break;
    case Case::EraseWhileUnreadable:
    case Case::UnopenedUntilQuit:
      blocked = std::make_unique<BlockedSave>(Blockage::UnreadableFile);
      if (!blocked->holds()) GTEST_SKIP() << "the file cannot be made unreadable here";
      break;
    case Case::LinkedFile:
      fs::create_directories(fs::path(dotfile).parent_path());
      fs::rename(file(), dotfile);
      fs::create_symlink(dotfile, file());
      break;
    default: break;
  }
  g.start();
  ASSERT_TRUE(atTitle()) << "frames stopped while the disk held a call back";
  // The language the run reads in: the file's, or the one chosen.
  const auto lang = Save::settings().getString("lang");
  if (c == Case::StallOnRead) {
    EXPECT_EQ(Save::fileState(), Save::FileState::Unheard) << "the run went on without its file";
  }
  switch (c) {
    case Case::StallOnWrite:
      disk->stall(TestDisk::Call::Write, SharedObject::tempPrefix(file()));
      using_ = std::make_unique<DiskInUse>(disk);
      break;
    case Case::FolderMetByAWrite:
      fs::remove(file());
      fs::create_directories(file() + "/holding/files");
      break;
    case Case::PipeAtTheTemporaryName:
    case Case::TwoCopiesWithOneProcessId:
      // The first name the write draws is taken: by a named pipe, or by another copy
      // that drew the same number and is writing its file, locked.
      if (c == Case::PipeAtTheTemporaryName) ASSERT_EQ(::mkfifo(firstTemp.c_str(), 0644), 0);
      else {
        std::ofstream(firstTemp, std::ios::binary) << "the other copy's save";
        otherCopy = ::open(firstTemp.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(otherCopy, LOCK_EX | LOCK_NB), 0);
      }
      disk->nextNumbers({0xfeed, 0xfeed});
      using_ = std::make_unique<DiskInUse>(disk);
      break;
    case Case::TwoCopiesTakingTurns: {
      // Another copy, started before, wins a level and meets a mask meanwhile.
      Json other = playersSlot();
      other["levelCount"] = 6;
      other["record"] = Json::array({4, 9, 12, 3, 5, 7});
      other["maskGallery"].push_back("9");
      other["maskCount"] = 3;
      SharedObject::save(Save::name, Save::stored(other));
      break;
    }
    default: break;
  }
  playOn();
  if (c == Case::EraseWhileUnreadable) {
    // As the title's erase does.
    Save::reset();
    Save::saveSettings();
    erased = true;
    playOn();
  }
  if (c == Case::StallOnRead || c == Case::StallOnWrite) {
    // Play goes on; after a few seconds the player is told the disk does not answer.
    EXPECT_TRUE(watch([&] { return notices > 0; }, Save::FEW_SECONDS + 1)) << "not told";
    EXPECT_TRUE(fileBytes(file()) == playersBytes) << "the file changed";
    stalled = then == Then::Quit;
  }
  if (c == Case::UnopenedUntilQuit) {
    // The run ends with the file unread, then the file can be read again and a new
    // run begins.
    g.h().quitEvent();
    ASSERT_TRUE(watch([this] { return g.h().closed(); }, 5));
    clearTrouble();
    EXPECT_TRUE(fileBytes(file()) == playersBytes) << "written over before it could be read";
    EXPECT_TRUE(fs::exists(file() + ".held"));
    g.stop();
    g.start();
    ASSERT_TRUE(atTitle());
  }
  if (!stalled) clearTrouble();

  // The way on.
  const double quitAt = platform::Clock::now();
  switch (then) {
    case Then::NextLoad:
      Save::load();
      watch([] { return false; }, 0.2);
      break;
    case Then::SettingsSave:
      g.h().keyPress(platform::KeyCode::PAGE_UP);
      g.h().keyPress(platform::KeyCode::PAGE_DOWN);
      watch([] { return false; }, 0.2);
      break;
    case Then::Quit:
      g.h().quitEvent();
      ASSERT_TRUE(watch([this] { return g.h().closed(); }, Save::QUIT_WAIT + 1)) << "the quit waits on the disk";
      EXPECT_LE(platform::Clock::now() - quitAt, Save::QUIT_WAIT + 0.1);
      break;
  }
  if (stalled) {
    // The quit could not wait for the disk: the file is as it was, and the log says so.
    EXPECT_TRUE(fileBytes(file()) == playersBytes) << "the file changed";
    EXPECT_NE(fileBytes("errors.log").find("does not answer; what this run did"), std::string::npos)
        << fileBytes("errors.log");
    EXPECT_EQ(notices, 1);
    return;
  }
  using_.reset();
  EXPECT_FALSE(Save::holdsUnsaved());
  const Json onDisk = savedSlot();
  SCOPED_TRACE(onDisk.dump());
  if (erased) {
    EXPECT_EQ(onDisk["levelCount"], 0) << "progress from before the erase came back";
    EXPECT_EQ(onDisk["record"], Json::array());
    EXPECT_EQ(onDisk["maskGallery"], Json::array({Save::galleryKey(CellType::AUTO)}));
  } else {
    EXPECT_EQ(onDisk["levelCount"], c == Case::TwoCopiesTakingTurns ? 6 : 5);
    for (const char* mask : {"7", "4"}) EXPECT_NE(onDisk["maskGallery"].dump().find(mask), std::string::npos);
    EXPECT_NE(onDisk["maskGallery"].dump().find(Save::galleryKey(CellType::AUTO)), std::string::npos);
    if (c == Case::TwoCopiesTakingTurns) EXPECT_EQ(onDisk["record"], Json::array({4, 9, 12, 3, 5, 7}));
    else EXPECT_EQ(onDisk["record"], Json::array({4, 9, 12, 3, 5}));
    EXPECT_EQ(onDisk["settings"]["lang"], lang ? Json(*lang) : Json()) << "the language the player reads";
  }
  EXPECT_LT(onDisk["settings"]["vol_music"].get<double>(), 0.1) << "the run's own change was lost";
  EXPECT_FALSE(fs::exists(file() + ".held")) << "what was kept beside the file is in it now\n"
                                             << fileBytes("errors.log");
  switch (c) {
    case Case::FolderMetByAWrite:
      EXPECT_TRUE(fs::is_directory(file() + ".unreadable/holding/files")) << "what the folder held is kept";
      break;
    case Case::PipeAtTheTemporaryName: EXPECT_TRUE(fs::is_fifo(firstTemp)); break;
    case Case::TwoCopiesWithOneProcessId:
      EXPECT_EQ(fileBytes(firstTemp), "the other copy's save") << "another copy's file was written into";
      ::close(otherCopy);
      break;
    case Case::LinkedFile:
      EXPECT_TRUE(fs::is_symlink(file())) << "the link became a plain file";
      EXPECT_EQ(SharedObject::decode(fileBytes(dotfile)), Save::stored(onDisk));
      break;
    default: break;
  }
  // Told once at most: the troubles the player can do nothing about and that cost
  // nothing are only logged.
  EXPECT_LE(notices, 1);
  if (c == Case::StallOnRead || c == Case::StallOnWrite || c == Case::EraseWhileUnreadable ||
      c == Case::UnopenedUntilQuit)
    EXPECT_EQ(notices, 1);
}

INSTANTIATE_TEST_SUITE_P(
    , DiskTrouble,
    ::testing::Combine(::testing::Values(Case::StallOnRead, Case::StallOnWrite, Case::FolderMetByAWrite,
                                         Case::PipeAtTheTemporaryName, Case::TwoCopiesWithOneProcessId,
                                         Case::TwoCopiesTakingTurns, Case::EraseWhileUnreadable, Case::LinkedFile,
                                         Case::UnopenedUntilQuit),
                       ::testing::Values(Then::NextLoad, Then::SettingsSave, Then::Quit)),
    [](const auto& info) {
      return std::string(nameOf(std::get<0>(info.param))) + "_" + nameOf(std::get<1>(info.param));
    });

// A second quit (Ctrl-C again, the window closed again) while the game waits for a
// disk that does not answer ends it at once; and a standard error nobody reads any
// more ends nothing, from the game's first line on.
TEST(Ending, ASecondQuitWhileTheDiskDoesNotAnswerEndsAtOnce) {
  testing_support::GameHarness g;
  g.start();
  struct sigaction pipe {};
  sigaction(SIGPIPE, nullptr, &pipe);
  EXPECT_EQ(pipe.sa_handler, SIG_IGN) << "a closed pipe would end the game";
  ASSERT_TRUE(g.h().runUntil([] { return App::instance && App::instance->state && App::loaded; }, 60));
  auto disk = std::make_shared<TestDisk>();
  disk->stall(TestDisk::Call::Write);
  DiskInUse stalled(disk);
  Save::slot().set("levelCount", 3);
  Save::saveSettings();
  g.h().quitEvent();
  g.h().runFor(1.0);
  EXPECT_FALSE(g.h().closed()) << "the quit did not wait for the last write at all";
  const double second = platform::Clock::now();
  g.h().quitEvent();
  g.h().step(2);
  EXPECT_TRUE(g.h().closed());
  EXPECT_LT(platform::Clock::now() - second, 0.1);
}

}  // namespace
