// A save folder that refuses every save never stops play: the progress lives on in
// memory, each level screen loads it from there, the player is told once over the
// screen on show, the error log holds one entry per cause, the save file on disk
// stays as it was, and the first save that works again writes it all.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "AppStateError.h"
#include "BlockedSave.h"
#include "GameplaySupport.h"
#include "SaveNotice.h"
#include "SharedObject.h"

using namespace gameplay_test;
using testing_support::BlockedSave;
using testing_support::Blockage;

namespace {

namespace fs = std::filesystem;

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
  const std::string before = readBytes(file());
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
  EXPECT_EQ(countOf(readBytes("errors.log"), kLogged), 1u) << readBytes("errors.log");

  blocked.clear();
  EXPECT_EQ(readBytes(file()), before) << "a failed save changed the file";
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
  EXPECT_EQ(countOf(readBytes("errors.log"), kLogged), 1u);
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
  const std::string log = readBytes("errors.log");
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

}  // namespace
