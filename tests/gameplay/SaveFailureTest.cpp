// A save folder that refuses every save never stops play: the progress lives on in
// memory, each level screen loads it from there, the player is told once over the
// screen on show, the error log holds one entry per cause, the save file on disk
// stays as it was, and the first save that works again writes it all.
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

#include "AppStateChooseLanguage.h"
#include "AppStateError.h"
#include "Joystick.h"
#include "BlockedSave.h"
#include "GameplaySupport.h"
#include "SaveNotice.h"
#include "SharedObject.h"

using namespace gameplay_test;
using testing_support::BlockedSave;
using testing_support::Blockage;

namespace {

namespace fs = std::filesystem;

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string kLogged = "The save could not be written";

class SaveFailureFixture : public GameplayFixture {
protected:
  // Runs frames until `done`, noting every error screen and every notice that
  // appears on the way; the texts on the way are read on at once.
  bool watch(const std::function<bool()>& done, double seconds) {
    return g.h().runUntil(
        [&] {
          sawErrorScreen = sawErrorScreen || g.at<AppStateError>();
          const bool shows = App::instance && App::instance->saveNotice;
          if (shows && !noticeShown) {
            ++notices;
            noticeText = App::instance->saveNotice->message();
          }
          noticeShown = shows;
          if (game() && game()->state.is<S::WaitText>()) g.h().keyPress(platform::KeyCode::SPACE);
          return done();
        },
        seconds);
  }

  std::string file() const { return SharedObject::getFilePath(Save::name); }

  bool sawErrorScreen = false;
  bool noticeShown = false;
  int notices = 0;
  std::string noticeText;
};

class BlockedFolder : public SaveFailureFixture, public ::testing::WithParamInterface<Blockage> {};

TEST_P(BlockedFolder, AWonLevelLeadsOnAndIsWrittenOnceTheWayIsClear) {
  useChapters("progress");
  // A player's first level: nothing won yet.
  play(5, 1, {{"levelCount", 0}, {"record", Json::array()}});
  const std::string before = fileBytes(file());
  fs::remove("errors.log");

  BlockedSave blocked(GetParam());
  if (!blocked.holds()) GTEST_SKIP() << BlockedSave::name(GetParam()) << " cannot be made on this machine";
  // "SS-red-red": the pair, back to the start, and the start activated, the
  // beginner's texts read on the way.
  for (int key : {platform::KeyCode::RIGHT, platform::KeyCode::SPACE, platform::KeyCode::RIGHT,
                  platform::KeyCode::SPACE, platform::KeyCode::LEFT, platform::KeyCode::LEFT}) {
    g.h().keyPress(key);
    g.h().step(2);
    ASSERT_TRUE(watch([] { return game() && game()->state.is<S::ChooseMove>(); }, 20));
  }
  g.h().keyPress(platform::KeyCode::SPACE);
  const auto won = testing_support::HeldScreen<AppStateGame>::current();
  // The closing texts, then the next level's screen, loaded from the slot in memory.
  ASSERT_TRUE(watch([&] { return !won.onStage() && game() && game()->state.is<S::ChooseMove>(); }, 60))
      << "the next level never began";
  EXPECT_EQ(game()->chapter.key, 5);
  EXPECT_EQ(game()->curLevel.key, 2);
  // The player reads the notice to its end.
  ASSERT_TRUE(watch([this] { return notices > 0 && !App::instance->saveNotice; }, 30));
  EXPECT_FALSE(sawErrorScreen);
  EXPECT_FALSE(g.h().closed());
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(noticeText, SaveNotice::text(BlockedSave::trouble(GetParam())));
  EXPECT_TRUE(Save::holdsUnsaved());
  EXPECT_EQ(countOf(fileBytes("errors.log"), kLogged), 1u) << fileBytes("errors.log");

  blocked.clear();
  EXPECT_EQ(fileBytes(file()), before) << "a failed save changed the file";
  // The next save, a volume key here, writes everything held.
  g.h().keyPress(platform::KeyCode::PAGE_UP);
  g.h().step(2);
  EXPECT_FALSE(Save::holdsUnsaved());
  const Json saved = savedSlot();
  EXPECT_EQ(saved["levelCount"], 1);
  EXPECT_EQ(saved["curChapter"], 5);
  EXPECT_EQ(saved["curLevel"], 2);
  EXPECT_EQ(saved["record"], Json({4}));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(countOf(fileBytes("errors.log"), kLogged), 1u);
}

INSTANTIATE_TEST_SUITE_P(, BlockedFolder,
                         ::testing::Values(Blockage::ReadOnlyFolder, Blockage::FullDisk, Blockage::FolderInTheWay,
                                           Blockage::FolderIsAFile),
                         [](const auto& info) { return std::string(BlockedSave::name(info.param)); });

class SavePoint;

// Each place the game saves at, reached with the folder blocked: play goes on there.
struct SavePointCase {
  const char* name;
  // Brings the game to the point where its next save is the one that fails; calls
  // `block` once nothing before that point needs to save.
  std::function<void(SavePoint&, const std::function<void()>& block)> reach;
  // What play going on looks like there.
  std::function<bool()> goesOn;
};

void PrintTo(const SavePointCase& c, std::ostream* os) { *os << c.name; }

class SavePoint : public SaveFailureFixture, public ::testing::WithParamInterface<SavePointCase> {
public:
  using GameplayFixture::g;
  using GameplayFixture::play;
  using GameplayFixture::right;
  using GameplayFixture::useChapters;
};

bool playing() { return game() && game()->state.is<S::ChooseMove>(); }

TEST_P(SavePoint, PlayGoesOnAndThePlayerIsToldOnce) {
  useChapters("progress");
  std::unique_ptr<BlockedSave> blocked;
  GetParam().reach(*this, [&] { blocked = std::make_unique<BlockedSave>(Blockage::FolderInTheWay); });
  ASSERT_TRUE(blocked);
  EXPECT_TRUE(watch(GetParam().goesOn, 60)) << "play stopped";
  EXPECT_TRUE(watch([this] { return notices > 0 && !App::instance->saveNotice; }, 30)) << "the player was not told";
  EXPECT_FALSE(sawErrorScreen);
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(Save::holdsUnsaved());
  const std::string log = fileBytes("errors.log");
  EXPECT_EQ(countOf(log, kLogged), 1u) << log;
  EXPECT_NE(log.find("quillmere_masks.sol.tmp"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    , SavePoint,
    ::testing::Values(
        // The title's intro stores that it has been seen when its by-line has faded in.
        SavePointCase{"IntroSeen", [](SavePoint&, const std::function<void()>& block) { block(); },
                      [] {
                        return App::instance && Save::settings().getBool("hasSeenIntro") &&
                               dynamic_cast<AppStateTitle*>(App::instance->state.get());
                      }},
        // A first game stores that it has begun once the neutral face has gone.
        SavePointCase{"FirstPlayFace",
                      [](SavePoint& f, const std::function<void()>& block) {
                        f.play(5, 1);
                        Save::slot().set("firstPlay", true);
                        Save::saveSettings();
                        block();
                        f.g.app().setState<AppStateGame>();
                      },
                      [] { return playing() && !Save::isVeryFirstPlay(); }},
        // A kind of mask met for the first time goes into the gallery on arrival.
        SavePointCase{"NewMaskOnArrival",
                      [](SavePoint& f, const std::function<void()>& block) {
                        f.play(5, 1);  // every kind met, but no colour
                        block();
                        f.g.h().keyPress(platform::KeyCode::RIGHT);
                      },
                      [] { return playing() && Save::existMask(CellType::color("red")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A trouble that begins in the middle of a run, after a save worked.
struct MidRunCase {
  Blockage blockage;
  // What the player is told when the next level start meets it.
  Save::WriteTrouble told;
};

// What writes the slot held through the trouble once it has cleared.
enum class Then { NextLevelStart, SettingsSave, Quit };

const char* nameOf(Then then) {
  switch (then) {
    case Then::NextLevelStart: return "NextLevelStart";
    case Then::SettingsSave: return "SettingsSave";
    case Then::Quit: break;
  }
  return "Quit";
}

class MidRunTrouble : public SaveFailureFixture,
                      public ::testing::WithParamInterface<std::tuple<MidRunCase, Then>> {};

TEST_P(MidRunTrouble, TheRunsSlotIsKeptToldOnceAndWrittenOnceTheWayIsClear) {
  const auto& [c, then] = GetParam();
  useChapters("progress");
  Language::set("fr");
  const std::vector<int> records{4, 9, 12};
  play(5, 1, {{"levelCount", 23}, {"record", records}, {"settings", {{"lang", "fr"}}}});
  ASSERT_EQ(savedSlot()["levelCount"], 23);
  const std::string oldBytes = fileBytes(file());

  BlockedSave blocked(c.blockage);
  if (!blocked.holds()) GTEST_SKIP() << BlockedSave::name(c.blockage) << " cannot be made on this machine";
  // The next level start meets the trouble: the run goes on from where it was.
  const auto old = testing_support::HeldScreen<AppStateGame>::current();
  g.app().setState<AppStateGame>();
  ASSERT_TRUE(watch([&] { return !old.onStage() && playing(); }, 40)) << "the level never began";
  EXPECT_EQ(game()->chapter.key, 5);
  EXPECT_EQ(game()->curLevel.key, 1);
  EXPECT_EQ(Save::slot().getInt("levelCount"), 23);
  EXPECT_EQ(Save::slot().getIntArray("record"), records);
  EXPECT_EQ(Save::settings().getString("lang"), "fr");
  EXPECT_FALSE(Save::isVeryFirstPlay());
  // A change made meanwhile is held with the rest.
  g.h().keyPress(platform::KeyCode::PAGE_DOWN);
  g.h().step(2);
  EXPECT_TRUE(Save::holdsUnsaved());
  const Json held = Json::parse(Save::stored(Save::curSlot));
  ASSERT_TRUE(watch([this] { return notices > 0 && !App::instance->saveNotice; }, 30)) << "the player was not told";
  EXPECT_EQ(noticeText, SaveNotice::text(c.told));
  if (c.blockage == Blockage::FolderIsAFile) EXPECT_EQ(fileBytes(blocked.keptFile()), oldBytes);

  blocked.clear();
  // What the file should hold then: the slot held, or the newer one a save writes.
  Json expected = held;
  switch (then) {
    case Then::NextLevelStart: {
      const auto blockedLevel = testing_support::HeldScreen<AppStateGame>::current();
      g.app().setState<AppStateGame>();
      ASSERT_TRUE(watch([&] { return !blockedLevel.onStage() && playing(); }, 40));
      break;
    }
    case Then::SettingsSave:
      g.h().keyPress(platform::KeyCode::PAGE_UP);
      g.h().step(2);
      expected = Json::parse(Save::stored(Save::curSlot));
      break;
    case Then::Quit:
      g.h().quitEvent();
      ASSERT_TRUE(watch([this] { return g.h().closed(); }, 5));
      break;
  }
  EXPECT_FALSE(Save::holdsUnsaved());
  const Json saved = savedSlot();
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(saved["levelCount"], 23);
  EXPECT_EQ(saved["record"], Json(records));
  EXPECT_EQ(saved["settings"]["lang"], "fr");
  EXPECT_EQ(saved["curChapter"], 5);
  // A file that could not be read for a while is no damaged file.
  EXPECT_FALSE(fs::exists(file() + ".unreadable"));
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(sawErrorScreen);
}

INSTANTIATE_TEST_SUITE_P(
    , MidRunTrouble,
    ::testing::Combine(
        ::testing::Values(MidRunCase{Blockage::FolderIsAFile, Save::WriteTrouble::InTheWay},
                          MidRunCase{Blockage::UnreadableInReadOnlyFolder, Save::WriteTrouble::Unopened},
                          MidRunCase{Blockage::UnsearchableFolder, Save::WriteTrouble::Unopened}),
        ::testing::Values(Then::NextLevelStart, Then::SettingsSave, Then::Quit)),
    [](const auto& info) {
      return std::string(BlockedSave::name(std::get<0>(info.param).blockage)) + "_" + nameOf(std::get<1>(info.param));
    });

// An erase leaves the slot without a language until one is chosen again; the game
// still speaks the one in use, and the player is told in it.
TEST_F(SaveFailureFixture, AfterAnEraseATroubleIsToldOnce) {
  // As the title's erase does.
  Save::reset();
  Save::saveSettings();
  ASSERT_TRUE(Save::settings().isNull("lang"));

  BlockedSave blocked(Blockage::FolderInTheWay);
  g.h().keyPress(platform::KeyCode::PAGE_UP);
  g.h().step(2);
  ASSERT_TRUE(Save::holdsUnsaved());
  EXPECT_TRUE(watch([this] { return notices > 0 && !App::instance->saveNotice; }, 30)) << "the player was not told";
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(noticeText, SaveNotice::text(Save::WriteTrouble::InTheWay));
}

// A first start whose save folder is cleared while the player chooses a language:
// the choice is saved, nothing is held, and nothing is told.
TEST_F(SaveFailureFixture, ANoticeNotYetShownIsDroppedByAWriteThatWorks) {
  g.stop();
  fs::remove(file());
  BlockedSave blocked(Blockage::FolderInTheWay);
  g.start();
  ASSERT_TRUE(g.runUntilAt<AppStateChooseLanguage>(60));
  ASSERT_TRUE(Save::holdsUnsaved());
  blocked.clear();
  g.h().runFor(1);
  g.h().keyPress(platform::KeyCode::ENTER);
  ASSERT_TRUE(watch([this] { return g.at<AppStateTitle>(); }, 20));
  EXPECT_FALSE(Save::holdsUnsaved());
  EXPECT_FALSE(savedSlot()["settings"]["lang"].is_null());
  watch([] { return false; }, 5);
  EXPECT_EQ(notices, 0) << noticeText;
}

class WayOut;

// Every way out of the game writes what is held once the way is clear.
struct WayOutCase {
  const char* name;
  // Brings the game to where the player leaves from.
  std::function<void(WayOut&)> reach;
  std::function<void(WayOut&)> leave;
  // Why this way cannot be taken here; empty when it can.
  std::function<std::string()> missing = [] { return std::string(); };
};

void PrintTo(const WayOutCase& c, std::ostream* os) { *os << c.name; }

class WayOut : public SaveFailureFixture, public ::testing::WithParamInterface<WayOutCase> {
public:
  using GameplayFixture::g;
  using GameplayFixture::play;
  using GameplayFixture::useChapters;
  using SaveFailureFixture::watch;
};

TEST_P(WayOut, WritesWhatIsHeld) {
  if (const std::string why = GetParam().missing(); !why.empty()) GTEST_SKIP() << why;
  GetParam().reach(*this);
  BlockedSave blocked(Blockage::FolderInTheWay);
  g.h().keyPress(platform::KeyCode::PAGE_DOWN);
  g.h().step(2);
  ASSERT_TRUE(Save::holdsUnsaved());
  const Json held = Json::parse(Save::stored(Save::curSlot));
  ASSERT_NE(savedSlot(), held);
  blocked.clear();
  GetParam().leave(*this);
  ASSERT_TRUE(watch([this] { return g.h().closed(); }, 10)) << "the game did not end";
  EXPECT_EQ(savedSlot(), held);
  EXPECT_FALSE(Save::holdsUnsaved());
  EXPECT_EQ(App::exitStatus, 0);
}

void atTitle(WayOut&) {}

// Why the game cannot catch `signal` here: a test run that was started ignoring it.
std::string caught(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN
             ? std::string()
             : std::string(strsignal(signal)) + " is not caught here";
}

INSTANTIATE_TEST_SUITE_P(
    , WayOut,
    ::testing::Values(
        WayOutCase{"WindowClosed", atTitle, [](WayOut& f) { f.g.h().quitEvent(); }},
        WayOutCase{"TitlesEscape", atTitle, [](WayOut& f) { f.g.h().keyPress(platform::KeyCode::ESCAPE); }},
        WayOutCase{"GamepadB", atTitle, [](WayOut& f) { f.g.h().button(Joystick::XBOX_B); }},
        WayOutCase{"EscapeMenusQuit",
                   [](WayOut& f) {
                     f.useChapters("progress");
                     f.play(5, 1);
                   },
                   [](WayOut& f) {
                     f.g.h().keyPress(platform::KeyCode::ESCAPE);
                     ASSERT_TRUE(f.watch([] { return game() && game()->state.is<S::WaitExitMenu>(); }, 5));
                     f.g.h().keyPress(platform::KeyCode::UP);  // wraps round to quitting
                     f.g.h().step(2);
                     f.g.h().keyPress(platform::KeyCode::ENTER);
                   }},
        // The session ending, Ctrl-C and the terminal closed: each signal becomes the
        // window's close.
        WayOutCase{"Sigterm", atTitle, [](WayOut&) { raise(SIGTERM); }, [] { return caught(SIGTERM); }},
        WayOutCase{"Sigint", atTitle, [](WayOut&) { raise(SIGINT); }, [] { return caught(SIGINT); }},
        WayOutCase{"Sighup", atTitle, [](WayOut&) { raise(SIGHUP); }, [] { return caught(SIGHUP); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A way out that still finds the way blocked ends the game as ever; what the file
// could not take is kept beside it, and the log says so.
TEST_F(SaveFailureFixture, QuittingWhileBlockedEndsTheGameAndLogsTheLoss) {
  const std::string before = fileBytes(file());
  BlockedSave blocked(Blockage::FolderInTheWay);
  g.h().keyPress(platform::KeyCode::PAGE_DOWN);
  g.h().step(2);
  ASSERT_TRUE(Save::holdsUnsaved());
  g.h().quitEvent();
  ASSERT_TRUE(watch([this] { return g.h().closed(); }, 5));
  EXPECT_EQ(App::exitStatus, 0);
  EXPECT_FALSE(sawErrorScreen);
  blocked.clear();
  EXPECT_EQ(fileBytes(file()), before);
  EXPECT_NE(fileBytes("errors.log").find("this run's progress is kept beside it as " + file() + ".held"),
            std::string::npos)
      << fileBytes("errors.log");
  const Json held = Json::parse(SharedObject::decode(fileBytes(file() + ".held")));
  EXPECT_EQ(held["settings"], Json::parse(Save::stored(Save::curSlot))["settings"]) << "the volume changed";
}

// Under a file-size limit smaller than a save, the save fails as on a full disk.
TEST_F(SaveFailureFixture, AFileSizeLimitFailsTheSaveAsAFullDisk) {
  const std::string before = fileBytes(file());
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_LT(small.rlim_cur, before.size());
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  g.h().keyPress(platform::KeyCode::PAGE_DOWN);
  g.h().step(2);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_TRUE(Save::holdsUnsaved());
  EXPECT_EQ(fileBytes(file()), before);
  for (const auto& entry : fs::directory_iterator(fs::path(file()).parent_path()))
    EXPECT_EQ(entry.path().string().rfind(SharedObject::tempPrefix(file()), 0), std::string::npos)
        << "a temporary file was left: " << entry.path();
  EXPECT_TRUE(watch([this] { return notices > 0; }, 5));
  EXPECT_EQ(noticeText, SaveNotice::text(Save::WriteTrouble::DiskFull));
}

}  // namespace
