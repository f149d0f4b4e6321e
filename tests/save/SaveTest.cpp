// The save slot: first start, defaults from the language, what save and
// saveSettings write, the gallery, damaged files, and values of unexpected types.
#include <gtest/gtest.h>

#include <zlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <set>

#include "BlockedSave.h"
#include "Harness.h"
#include "Language.h"
#include "Save.h"
#include "Serializer.h"
#include "SharedObject.h"
#include "Sys.h"
#include "Tea.h"

using testing_support::BlockedSave;
using testing_support::TempWorkDir;
namespace fs = std::filesystem;

namespace {

using Json = Save::Json;

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The save's operations, each followed by the file work it asks for: what the game
// does between two frames.
void load() {
  Save::load();
  Save::awaitFileWork();
}
void saveSettings() {
  Save::saveSettings();
  Save::awaitFileWork();
}
void save(int chapter, int level) {
  Save::save(chapter, level);
  Save::awaitFileWork();
}

const std::string DEFAULTS =
    R"({"curChapter":1,"curTutorial":{"seenStart":0,"seenColor":0,"seenMean":0,"seenNeutral":0,"firstStep":true},)"
    R"("curLevel":1,"settings":{"vol_sound":0.05,"vol_music":0.1,"mute":false,"lang":null,"hasSeenHelp":false,)"
    R"("hasSeenIntro":false,"key_down":115,"key_up":119,"key_right":100,"key_left":97,"key_mute":null,"hd":true,)"
    R"("difficultyLevel":1,"visualMode":1},"maskGallery":[],"maskCount":0,"firstPlay":true,)"
    R"("rainbowLabyrinthDone":false,"shadowLabyrinthDone":false,"rainbowLabyrinthAccess":false,"levelCount":0,)"
    R"("map_enabled":false,"record":[],"curChallenge":0})";

// What stands in a file once the save's file work asked for so far is done.
std::string readText(const std::string& path) {
  Save::awaitFileWork();
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    Language::load({{"en", "title=Orvanel\n"}, {"fr", "default_layout=zqsd\ndefault_key_mute=m\n"}});
    Save::curSlot = nullptr;
    Save::forgetRun();
  }
  void TearDown() override {
    Save::curSlot = nullptr;
    Save::forgetRun();
    Language::langs.clear();
    Language::currentLanguage.reset();
  }
  // The slot's JSON as the file holds it.
  std::optional<std::string> fileText() const {
    Save::awaitFileWork();
    return SharedObject::restore(Save::name);
  }
  void writeSlotText(const std::string& json) const { SharedObject::save(Save::name, json); }

  TempWorkDir dir;
  std::string file = dir.path() + "/home/.config/quillmere_masks/quillmere_masks.sol";
};

TEST_F(SaveTest, FirstStartWritesTheDefaults) {
  load();
  EXPECT_EQ(Save::stored(Save::curSlot), DEFAULTS);
  EXPECT_EQ(fileText(), DEFAULTS);
  EXPECT_TRUE(Save::isVeryFirstPlay());
  EXPECT_FALSE(Save::maskGalleryEnabled());
  EXPECT_FALSE(Save::hasRainbowAccess());
  EXPECT_FALSE(fs::exists(file + ".unreadable")) << "a missing file is no damage";
}

TEST_F(SaveTest, DirectionKeysComeFromTheCurrentLanguage) {
  struct Case {
    std::string table;
    int up, left, down, right;
    std::optional<int> mute;
  };
  const Case cases[] = {
      {"", 'w', 'a', 's', 'd', std::nullopt},
      {"default_layout=zqs\ndefault_key_mute=\n", 'w', 'a', 's', 'd', std::nullopt},
      {"default_layout=zqsdx\ndefault_key_mute=mute\n", 'z', 'q', 's', 'd', 'm'},
  };
  for (const auto& c : cases) {
    Language::load({{"en", c.table}});
    Save::reset();
    const auto settings = Save::settings();
    EXPECT_EQ(settings.getInt("key_up"), c.up) << c.table;
    EXPECT_EQ(settings.getInt("key_left"), c.left) << c.table;
    EXPECT_EQ(settings.getInt("key_down"), c.down) << c.table;
    EXPECT_EQ(settings.getInt("key_right"), c.right) << c.table;
    EXPECT_EQ(settings.isNull("key_mute"), !c.mute) << c.table;
    if (c.mute) EXPECT_EQ(settings.getInt("key_mute"), *c.mute);
  }
}

TEST_F(SaveTest, SaveWritesThePlaceToContinueAndLoadBringsItBack) {
  load();
  Save::slot().set("levelCount", 12);
  Save::slot().set("joker", "never stored");
  save(3, 7);
  EXPECT_EQ(Save::slot().getInt("curChapter"), 1);
  EXPECT_EQ(Save::slot().getInt("curLevel"), 1);
  load();
  EXPECT_EQ(Save::slot().getInt("curChapter"), 3);
  EXPECT_EQ(Save::slot().getInt("curLevel"), 7);
  EXPECT_EQ(Save::slot().getInt("levelCount"), 12);
  EXPECT_FALSE(Save::curSlot.contains("joker"));

  Save::settings().set("lang", "fr");
  Save::settings().set("vol_music", 0.17);
  saveSettings();
  load();
  EXPECT_EQ(Save::settings().getString("lang"), "fr");
  EXPECT_DOUBLE_EQ(Save::settings().getFloat("vol_music"), 0.17);
  EXPECT_EQ(Save::slot().getInt("curLevel"), 7) << "saveSettings keeps the slot's own place";
}

TEST_F(SaveTest, GalleryKeepsOneKeyForAllTeleportsAndOnePerColour) {
  load();
  EXPECT_TRUE(Save::addMask(CellType::teleport(2)));
  EXPECT_FALSE(Save::addMask(CellType::teleport(5)));
  EXPECT_TRUE(Save::existMask(CellType::teleport(9)));
  EXPECT_TRUE(Save::addMask(CellType::color("red")));
  EXPECT_TRUE(Save::addMask(CellType::color("blue")));
  EXPECT_FALSE(Save::existMask(CellType::color("green")));
  EXPECT_TRUE(Save::addMask(CellType::IRON));
  EXPECT_EQ(Save::slot().getStringArray("maskGallery"),
            (std::vector<std::string>{"3:0", Save::galleryKey(CellType::color("red")),
                                      Save::galleryKey(CellType::color("blue")), Save::galleryKey(CellType::IRON)}));
  EXPECT_EQ(Save::slot().getInt("maskCount"), 4);
  EXPECT_TRUE(Save::maskGalleryEnabled());

  load();
  EXPECT_EQ(Save::slot().getInt("maskCount"), 4) << "each new mask was written";
  fs::remove(file);
  EXPECT_FALSE(Save::addMask(CellType::IRON));
  EXPECT_FALSE(fs::exists(file)) << "a known mask writes nothing";
}

TEST_F(SaveTest, FlagsAreWrittenAtOnce) {
  load();
  Save::grantRainbowAccess();
  Save::rainbowDone();
  load();
  EXPECT_TRUE(Save::hasRainbowAccess());
  EXPECT_TRUE(Save::isShadow());
  Save::revokeRainbowAccess();
  Save::shadowDone();
  load();
  EXPECT_FALSE(Save::hasRainbowAccess());
  EXPECT_TRUE(Save::slot().getBool("shadowLabyrinthDone"));
}

TEST_F(SaveTest, FileIsReadAsItIsWithoutDefaults) {
  writeSlotText(R"({"curChapter":4,"settings":{"lang":"fr"}})");
  load();
  EXPECT_FALSE(Save::isVeryFirstPlay()) << "no firstPlay key";
  EXPECT_FALSE(Save::curSlot.contains("firstPlay"));
  EXPECT_EQ(Save::slot().getInt("curChapter"), 4);
  EXPECT_EQ(Save::settings().getInt("key_up"), 0);
  saveSettings();
  EXPECT_EQ(fileText(),
            R"({"curChapter":4,"curTutorial":null,"curLevel":null,"settings":{"lang":"fr"},"maskGallery":null,)"
            R"("maskCount":null,"firstPlay":null,"rainbowLabyrinthDone":null,"shadowLabyrinthDone":null,)"
            R"("rainbowLabyrinthAccess":null,"levelCount":null,"map_enabled":null,"record":null,"curChallenge":null})");
}

TEST_F(SaveTest, ValuesOfOtherTypesReadAsMissing) {
  writeSlotText(R"({"maskCount":"5","firstPlay":1,"rainbowLabyrinthAccess":null,"levelCount":2.5,)"
                R"("record":[3,"x",null,4],"maskGallery":"3:0","settings":7,"curTutorial":[1],)"
                R"("curLevel":99999999999})");
  load();
  EXPECT_FALSE(Save::maskGalleryEnabled());
  EXPECT_FALSE(Save::isVeryFirstPlay());
  EXPECT_FALSE(Save::hasRainbowAccess());
  EXPECT_EQ(Save::slot().getInt("levelCount"), 0);
  EXPECT_EQ(Save::slot().getIntArray("record"), (std::vector<int>{3, 4}));
  EXPECT_FALSE(Save::existMask(CellType::teleport(1)));
  EXPECT_EQ(Save::settings().getString("lang"), std::nullopt);
  EXPECT_EQ(Save::tutorial().getInt("seenStart"), 0);
  EXPECT_EQ(Save::slot().getInt("curLevel"), INT32_MAX);
  // Writing into a record that is not one makes it a record.
  Save::settings().set("mute", true);
  EXPECT_TRUE(Save::settings().getBool("mute"));
  EXPECT_TRUE(Save::addMask(CellType::teleport(1)));
  EXPECT_EQ(Save::slot().getInt("maskCount"), 1);
}

// A save rewritten by another tool may write its whole numbers as reals.
TEST_F(SaveTest, WholeNumbersWrittenAsRealsReadAsIntegers) {
  writeSlotText(R"({"curLevel":3.0,"curChapter":2e0,"maskCount":1.0,"levelCount":2.5,"curChallenge":-0.0,)"
                R"("record":[4.0,5.5,6,1e300],"settings":{"key_up":90.0,"difficultyLevel":1.000001}})");
  load();
  EXPECT_EQ(Save::slot().getInt("curLevel"), 3);
  EXPECT_EQ(Save::slot().getInt("curChapter"), 2);
  EXPECT_TRUE(Save::maskGalleryEnabled());
  EXPECT_EQ(Save::slot().getInt("levelCount"), 0) << "a real with a fraction is no integer";
  EXPECT_EQ(Save::slot().getInt("curChallenge"), 0);
  EXPECT_EQ(Save::slot().getIntArray("record"), (std::vector<int>{4, 6, INT32_MAX}));
  EXPECT_EQ(Save::settings().getInt("key_up"), 90);
  EXPECT_EQ(Save::settings().getInt("difficultyLevel"), 0);
}

TEST_F(SaveTest, UnreadableFileIsKeptAsideAndDefaultsWritten) {
  const std::string unreadable[] = {
      "not zlib at all",
      [] {
        const std::string token = Serializer::run(SerialValue::of(std::string(R"({"curChapter":9})")));
        const std::string cipher = Tea::encrypt(token, "written under another key");
        uLongf size = compressBound(cipher.size());
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(cipher.data()),
                  cipher.size(), 3);
        out.resize(size);
        return out;
      }(),
      SharedObject::encode("[1,2]"),
      SharedObject::encode("{\"curChapter\":"),
      SharedObject::encode("{\"record\":" + std::string(200, '[') + std::string(200, ']') + "}"),  // too deep
  };
  int round = 0;
  for (const auto& bytes : unreadable) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    load();
    EXPECT_EQ(Save::stored(Save::curSlot), DEFAULTS) << round;
    EXPECT_EQ(fileText(), DEFAULTS) << round;
    const std::string kept = file + ".unreadable" + (round == 0 ? "" : "-" + std::to_string(round + 1));
    std::ifstream in(kept, std::ios::binary);
    const std::string keptBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(keptBytes, bytes) << "kept as " << kept;
    ++round;
  }
  // A player who starts the game from the desktop reads this in the error log.
  EXPECT_NE(readText("errors.log").find("it is kept as " + file + ".unreadable-5"), std::string::npos);
}

TEST_F(SaveTest, LoadGoesOnInMemoryWhenTheHomeCannotBeWritten) {
  std::ofstream(dir.path() + "/not-a-folder") << "x";
  setenv("HOME", (dir.path() + "/not-a-folder").c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(load());
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Save::stored(Save::curSlot), DEFAULTS);
  EXPECT_TRUE(Save::holdsUnsaved());
  EXPECT_EQ(Save::takeWriteNotice(), Save::WriteTrouble::InTheWay);
}

// While the file cannot be written the slot lives on in memory: every load gets it,
// the file stays as it was, each cause is logged once and the player is told once;
// the first write that works writes the newest slot.
TEST_F(SaveTest, SlotIsHeldInMemoryWhileWritesFail) {
  load();
  Save::forgetRun();
  const std::string before = readText(file);
  auto logged = [] {
    return countOf(readText("errors.log"), "The save could not be written");
  };
  const size_t loggedBefore = logged();

  auto blocked = std::make_unique<BlockedSave>(testing_support::Blockage::FolderInTheWay);
  testing::internal::CaptureStderr();
  Save::slot().set("levelCount", 3);
  EXPECT_NO_THROW(Save::saveSettings());
  EXPECT_NO_THROW(Save::save(4, 2));
  Save::slot().set("levelCount", 0);
  load();
  EXPECT_EQ(Save::slot().getInt("levelCount"), 3) << "a load takes the slot held, not the older file";
  EXPECT_EQ(Save::slot().getInt("curChapter"), 4);
  EXPECT_EQ(Save::slot().getInt("curLevel"), 2);
  EXPECT_EQ(readText(file), before);
  EXPECT_EQ(logged(), loggedBefore + 1);

  // Another cause is logged too, but the player has been told already.
  blocked.reset();
  fs::rename(fs::path(file).parent_path(), dir.path() + "/kept");
  std::ofstream(fs::path(file).parent_path()) << "a file where the folder was";
  Save::slot().set("levelCount", 5);
  saveSettings();
  saveSettings();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(logged(), loggedBefore + 2);
  EXPECT_EQ(Save::takeWriteNotice(), Save::WriteTrouble::InTheWay);
  EXPECT_EQ(Save::takeWriteNotice(), std::nullopt);

  fs::remove(fs::path(file).parent_path());
  fs::rename(dir.path() + "/kept", fs::path(file).parent_path());
  EXPECT_EQ(readText(file), before);
  saveSettings();
  EXPECT_FALSE(Save::holdsUnsaved());
  const auto text = fileText();
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"levelCount\":5"), std::string::npos) << *text;
  EXPECT_NE(text->find("\"curLevel\":2"), std::string::npos) << *text;
  EXPECT_EQ(Save::takeWriteNotice(), std::nullopt) << "told once in a run";
}

// What stands at the save path, or keeps it from being read.
enum class Trouble {
  // The file cannot be opened now: it is not damaged, and waits to be read.
  FileMode,
  FolderSearchBit,
  NoDescriptors,
  // Read and found to be no save.
  BadBytes,
  NotASlot,
  NamedPipe,
  LinkToDevFull,
  Folder,
  TooLarge,
};

const char* nameOf(Trouble t) {
  switch (t) {
    case Trouble::FileMode: return "FileMode";
    case Trouble::FolderSearchBit: return "FolderSearchBit";
    case Trouble::NoDescriptors: return "NoDescriptors";
    case Trouble::BadBytes: return "BadBytes";
    case Trouble::NotASlot: return "NotASlot";
    case Trouble::NamedPipe: return "NamedPipe";
    case Trouble::LinkToDevFull: return "LinkToDevFull";
    case Trouble::Folder: return "Folder";
    case Trouble::TooLarge: break;
  }
  return "TooLarge";
}

bool cannotBeOpened(Trouble t) {
  return t == Trouble::FileMode || t == Trouble::FolderSearchBit || t == Trouble::NoDescriptors;
}

// Makes a trouble real at the save path. One that keeps the file from being opened
// lasts until clear(); anything else is put in the file's place for good.
class TroubleAtPath {
public:
  TroubleAtPath(Trouble kind, const std::string& file) {
    using testing_support::Blockage;
    switch (kind) {
      case Trouble::FileMode: blocked_ = std::make_unique<BlockedSave>(Blockage::UnreadableFile); return;
      case Trouble::FolderSearchBit: blocked_ = std::make_unique<BlockedSave>(Blockage::UnsearchableFolder); return;
      case Trouble::NoDescriptors: blocked_ = std::make_unique<BlockedSave>(Blockage::NoDescriptorsLeft); return;
      default: break;
    }
    fs::remove(file);
    switch (kind) {
      case Trouble::BadBytes: std::ofstream(file, std::ios::binary) << "not zlib at all"; break;
      case Trouble::NotASlot: std::ofstream(file, std::ios::binary) << SharedObject::encode("[1,2]"); break;
      case Trouble::NamedPipe: ::mkfifo(file.c_str(), 0644); break;
      case Trouble::LinkToDevFull: fs::create_symlink("/dev/full", file); break;
      case Trouble::Folder: fs::create_directories(file + "/inside"); break;
      default: {
        // A real save, padded past the bound with bytes that do not compress.
        std::string bytes = SharedObject::encode(DEFAULTS);
        uint32_t x = 12345;
        while (bytes.size() <= SharedObject::MAX_FILE_BYTES) bytes += char((x = x * 1103515245 + 12345) >> 24);
        std::ofstream(file, std::ios::binary) << bytes;
        break;
      }
    }
  }
  bool holds() const { return !blocked_ || blocked_->holds(); }
  void clear() {
    if (blocked_) blocked_->clear();
  }

private:
  std::unique_ptr<BlockedSave> blocked_;
};

// The game never waits on the save path: a load or save that would is ended by the alarm.
class Watchdog {
public:
  Watchdog() { ::alarm(60); }
  ~Watchdog() { ::alarm(0); }
};

enum class When { AtStart, MidRun };
enum class Then { NextLoad, SettingsSave, Quit };

const char* nameOf(Then then) {
  switch (then) {
    case Then::NextLoad: return "NextLoad";
    case Then::SettingsSave: return "SettingsSave";
    case Then::Quit: break;
  }
  return "Quit";
}

class ReadTrouble : public SaveTest, public ::testing::WithParamInterface<std::tuple<Trouble, When, Then>> {};

// Whatever stands at the save path, neither the file's bytes nor the run's progress
// are lost, the player is told once, and the game never waits on the path. A file
// that cannot be opened now is never written over nor set aside: once it reads, its
// progress joins the run's. Anything read and found to be no save is set aside
// before a save takes its place; at the start of a run the player is told where.
TEST_P(ReadTrouble, NeitherTheFileNorTheRunsProgressIsLost) {
  const auto [trouble, when, then] = GetParam();
  Watchdog watchdog;
  // The player's save: five levels won, in French, two masks met.
  load();
  Save::slot().set("levelCount", 5);
  Save::slot().set("record", Json::array({4, 9, 12, 3, 5}));
  Save::settings().set("lang", "fr");
  Save::addMask(CellType::IRON);
  Save::addMask(CellType::BROKEN);
  save(2, 1);
  if (when == When::AtStart) {
    Save::curSlot = nullptr;
    Save::forgetRun();
  } else {
    load();
    Save::slot().set("levelCount", 6);
    Save::slot().set("record", Json::array({4, 9, 12, 3, 5, 8}));
    save(2, 2);
  }
  const std::string fileBytes = readText(file);
  (void)Save::takeWriteNotice();
  (void)Save::takeSetAsideNotice();

  std::error_code ec;
  testing::internal::CaptureStderr();
  TroubleAtPath path(trouble, file);
  if (!path.holds()) {
    testing::internal::GetCapturedStderr();
    GTEST_SKIP() << nameOf(trouble) << " cannot be made here";
  }
  const std::string troubleBytes =
      !cannotBeOpened(trouble) && fs::is_regular_file(file, ec) ? readText(file) : std::string();
  load();  // the game starting, or the next level's screen
  if (when == When::AtStart) {
    EXPECT_EQ(Save::stored(Save::curSlot), DEFAULTS) << "the run starts from the defaults";
  } else {
    EXPECT_EQ(Save::slot().getInt("levelCount"), 6) << "the run's progress is kept";
    EXPECT_EQ(Save::slot().getInt("curLevel"), 2);
  }
  if (cannotBeOpened(trouble)) {
    EXPECT_EQ(Save::fileState(), Save::FileState::Unopened);
    EXPECT_EQ(Save::takeWriteNotice(), Save::WriteTrouble::Unopened);
    EXPECT_EQ(Save::takeSetAsideNotice(), std::nullopt);
  } else {
    EXPECT_FALSE(Save::holdsUnsaved());
    EXPECT_FALSE(fs::exists(file + ".unreadable-2"));
    const fs::path kept = file + ".unreadable";
    switch (trouble) {
      case Trouble::NamedPipe: EXPECT_TRUE(fs::is_fifo(kept)); break;
      case Trouble::LinkToDevFull: EXPECT_EQ(fs::read_symlink(kept), "/dev/full"); break;
      case Trouble::Folder: EXPECT_TRUE(fs::is_directory(kept / "inside")); break;
      default: EXPECT_EQ(readText(kept), troubleBytes) << "the bytes set aside changed"; break;
    }
    EXPECT_EQ(Save::takeWriteNotice(), std::nullopt);
    // Progress of its own may have been in it only when it started the run.
    EXPECT_EQ(Save::takeSetAsideNotice(),
              when == When::AtStart ? std::optional(Save::SetAside{kept.string(), true}) : std::nullopt);
  }

  // The run goes on: at the start a language chosen and a level won.
  if (when == When::AtStart) {
    Save::settings().set("lang", "de");
    Save::slot().set("levelCount", 1);
    Save::slot().set("record", Json::array({7}));
    Save::addMask(CellType::AUTO);
    save(1, 2);
  }
  Save::settings().set("vol_music", 0.3);
  saveSettings();
  path.clear();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Save::takeWriteNotice(), std::nullopt) << "told once";
  if (cannotBeOpened(trouble)) EXPECT_EQ(readText(file), fileBytes) << "written over before it could be read";

  switch (then) {
    case Then::NextLoad: load(); break;
    case Then::SettingsSave:
      Save::settings().set("vol_music", 0.4);
      saveSettings();
      break;
    case Then::Quit: Save::endRunNow(); break;
  }
  EXPECT_FALSE(Save::holdsUnsaved());
  const auto text = fileText();
  ASSERT_TRUE(text);
  const Json onDisk = Json::parse(*text);
  const bool joined = cannotBeOpened(trouble) || when == When::MidRun;
  EXPECT_EQ(onDisk["levelCount"], when == When::MidRun ? 6 : joined ? 5 : 1);
  EXPECT_EQ(onDisk["record"], when == When::MidRun ? Json::array({4, 9, 12, 3, 5, 8})
                              : joined             ? Json::array({4, 9, 12, 3, 5})
                                                   : Json::array({7}));
  EXPECT_EQ(onDisk["maskCount"], when == When::MidRun ? 2 : joined ? 3 : 1);
  EXPECT_EQ(onDisk["settings"]["lang"], when == When::MidRun ? "fr" : "de") << "the language chosen in the run";
  EXPECT_EQ(onDisk["settings"]["vol_music"], then == Then::SettingsSave ? 0.4 : 0.3);
  // Where the file was further on, play goes on from its place.
  EXPECT_EQ(onDisk["curChapter"], joined ? 2 : 1);
  EXPECT_EQ(onDisk["curLevel"], when == When::MidRun ? 2 : 1);
  if (cannotBeOpened(trouble)) EXPECT_FALSE(fs::exists(file + ".unreadable"));
  EXPECT_EQ(Save::takeWriteNotice(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    , ReadTrouble,
    ::testing::Combine(::testing::Values(Trouble::FileMode, Trouble::FolderSearchBit, Trouble::NoDescriptors,
                                         Trouble::BadBytes, Trouble::NotASlot, Trouble::NamedPipe,
                                         Trouble::LinkToDevFull, Trouble::Folder, Trouble::TooLarge),
                       ::testing::Values(When::AtStart, When::MidRun),
                       ::testing::Values(Then::NextLoad, Then::SettingsSave, Then::Quit)),
    [](const auto& info) {
      return std::string(nameOf(std::get<0>(info.param))) +
             (std::get<1>(info.param) == When::AtStart ? "_AtStart_" : "_MidRun_") + nameOf(std::get<2>(info.param));
    });

// A damaged file that cannot be set aside (its folder allows no writing) is looked
// at again before every save: a good save put back meanwhile (a backup restored) is
// taken, never set aside.
TEST_F(SaveTest, AGoodSavePutBackBeforeTheRetryIsTaken) {
  load();
  Save::slot().set("levelCount", 9);
  saveSettings();
  const std::string good = readText(file);
  Save::curSlot = nullptr;
  Save::forgetRun();
  std::ofstream(file, std::ios::binary) << "not zlib at all";
  auto blocked = std::make_unique<BlockedSave>(testing_support::Blockage::ReadOnlyFolder);
  if (!blocked->holds()) GTEST_SKIP() << "the folder cannot be made read-only here";
  testing::internal::CaptureStderr();
  load();
  EXPECT_EQ(Save::fileState(), Save::FileState::Damaged);
  EXPECT_EQ(Save::takeWriteNotice(), Save::WriteTrouble::Unreadable);
  Save::settings().set("lang", "de");
  saveSettings();
  blocked.reset();
  std::ofstream(file, std::ios::binary) << good;

  saveSettings();
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(Save::holdsUnsaved());
  EXPECT_FALSE(fs::exists(file + ".unreadable"));
  const Json onDisk = Json::parse(*fileText());
  EXPECT_EQ(onDisk["levelCount"], 9);
  EXPECT_EQ(onDisk["settings"]["lang"], "de");
  EXPECT_EQ(Save::slot().getInt("levelCount"), 9) << "the progress is back in the run";
}

// A trouble that starts again after a write worked is told again, and logged again.
TEST_F(SaveTest, ATroubleThatComesBackIsToldAgain) {
  load();
  testing::internal::CaptureStderr();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    {
      BlockedSave blocked(testing_support::Blockage::FolderInTheWay);
      saveSettings();
      EXPECT_EQ(Save::takeWriteNotice(), Save::WriteTrouble::InTheWay);
      saveSettings();
      EXPECT_EQ(Save::takeWriteNotice(), std::nullopt);
    }
    // As the title's erase does.
    Save::reset();
    saveSettings();
    EXPECT_FALSE(Save::holdsUnsaved());
  }
  testing::internal::GetCapturedStderr();
  const std::string log = readText("errors.log");
  const size_t n = countOf(log, "The save could not be written");
  EXPECT_EQ(n, 2u) << log;
}

// Two copies of the game at once, each saving and loading: no save of either fails,
// and neither takes back what the other wrote, even when both write in the same
// instant: every mask either met is in the file at the end.
TEST_F(SaveTest, TwoCopiesSavingAndLoadingAtOnceNeverFail) {
  load();
  constexpr int kRounds = 2000, kMaskEvery = 10;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  const auto play = [](int rounds, const std::string& copy) {
    int failed = 0;
    for (int i = 0; i < rounds; ++i) {
      Save::slot().set("levelCount", i);
      if (i % kMaskEvery == 0) {
        std::vector<std::string> gallery = Save::slot().getStringArray("maskGallery");
        gallery.push_back(copy + std::to_string(i));
        Save::slot().set("maskGallery", gallery);
      }
      saveSettings();
      failed += Save::holdsUnsaved();
      load();
      failed += Save::holdsUnsaved();
    }
    return failed;
  };
  if (child == 0) _exit(std::min(play(kRounds, "child-"), 100));
  const int failed = play(kRounds, "parent-");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other copy's saves failed";

  const auto text = SharedObject::restore(Save::name);
  ASSERT_TRUE(text);
  const auto inFile = Save::parse(*text);
  ASSERT_TRUE(inFile);
  std::set<std::string> gallery;
  for (const auto& key : (*inFile)["maskGallery"]) gallery.insert(key.get<std::string>());
  for (const std::string copy : {"child-", "parent-"})
    for (int i = 0; i < kRounds; i += kMaskEvery)
      EXPECT_TRUE(gallery.count(copy + std::to_string(i))) << copy << i << " was taken back";
}

// While another copy has its turn at the file, a save asked for waits for it and
// joins what that copy wrote then.
TEST_F(SaveTest, ASaveWaitsForAnotherCopysTurnAndJoinsWhatItWrote) {
  load();
  const int turn = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(turn, 0);
  ASSERT_EQ(::flock(turn, LOCK_EX), 0);
  Save::Json theirs = Save::curSlot;
  Save::slot().set("maskGallery", Save::Json::array({"mine"}));
  Save::saveSettings();
  theirs["maskGallery"] = Save::Json::array({"theirs"});
  theirs["levelCount"] = 4;
  SharedObject::save(Save::name, Save::stored(theirs));
  ::flock(turn, LOCK_UN);
  ::close(turn);
  Save::awaitFileWork();

  const auto inFile = Save::parse(SharedObject::restore(Save::name).value_or(""));
  ASSERT_TRUE(inFile);
  EXPECT_EQ((*inFile)["maskGallery"], Save::Json::array({"theirs", "mine"}));
  EXPECT_EQ((*inFile)["levelCount"], 4);
  EXPECT_FALSE(Save::holdsUnsaved());
}

// In the middle of a run the slot in memory is the truth, with the place to continue
// that the last save wrote: a load that finds the file gone or unreadable keeps it
// and writes it back, the unreadable file kept aside.
TEST_F(SaveTest, ALoadInTheRunKeepsTheRunsSlot) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> spoil;
    bool keptAside;
  };
  const Case cases[] = {
      {"removed", [](const std::string& path) { fs::remove(path); }, false},
      {"damaged", [](const std::string& path) { std::ofstream(path, std::ios::binary) << "not zlib at all"; }, true},
      {"not a slot", [](const std::string&) { SharedObject::save(Save::name, "[1,2]"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Save::curSlot = nullptr;
    Save::forgetRun();
    fs::remove_all(fs::path(file).parent_path());
    load();
    Save::slot().set("levelCount", 12);
    Save::settings().set("lang", "fr");
    save(3, 7);
    const std::string written = readText(file);
    c.spoil(file);
    const std::string spoilt = readText(file);
    testing::internal::CaptureStderr();
    load();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Save::slot().getInt("curChapter"), 3);
    EXPECT_EQ(Save::slot().getInt("curLevel"), 7);
    EXPECT_EQ(Save::slot().getInt("levelCount"), 12);
    EXPECT_EQ(Save::settings().getString("lang"), "fr");
    EXPECT_FALSE(Save::holdsUnsaved());
    EXPECT_EQ(Save::takeWriteNotice(), std::nullopt);
    EXPECT_EQ(readText(file), written);
    EXPECT_EQ(fs::exists(file + ".unreadable"), c.keptAside);
    if (c.keptAside) EXPECT_EQ(readText(file + ".unreadable"), spoilt);
  }
}

// A save folder that cannot be searched is named as the folder that refused; the
// file in it cannot be read for now, so nothing is written there.
TEST_F(SaveTest, AFolderThatCannotBeSearchedIsNamed) {
  load();
  const std::string folder = fs::path(file).parent_path().string();
  testing_support::BlockedSave blocked(testing_support::Blockage::UnsearchableFolder);
  if (!blocked.holds()) GTEST_SKIP() << "the folder's search bits cannot be taken away here";
  testing::internal::CaptureStderr();
  saveSettings();
  testing::internal::GetCapturedStderr();
  const std::string log = readText("errors.log");
  EXPECT_NE(log.find("cannot search the folder " + folder + ": " + std::strerror(EACCES)), std::string::npos) << log;
  EXPECT_EQ(log.find("the folder " + file), std::string::npos) << log;
  EXPECT_EQ(Save::takeWriteNotice(), Save::WriteTrouble::Unopened);
}

TEST(SaveTrouble, ComesFromTheSystemsErrorNumber) {
  const std::pair<int, Save::WriteTrouble> cases[] = {
      {EACCES, Save::WriteTrouble::ReadOnly}, {EROFS, Save::WriteTrouble::ReadOnly},
      {EPERM, Save::WriteTrouble::ReadOnly},  {ENOSPC, Save::WriteTrouble::DiskFull},
      {EDQUOT, Save::WriteTrouble::DiskFull}, {EISDIR, Save::WriteTrouble::InTheWay},
      {ENOTDIR, Save::WriteTrouble::InTheWay}, {EEXIST, Save::WriteTrouble::InTheWay},
      {EIO, Save::WriteTrouble::Other},
  };
  for (const auto& [code, trouble] : cases) EXPECT_EQ(Save::troubleOf(code), trouble) << code;
}

// Saved text reaches the messages cut to about a line and with its control bytes
// escaped, however long or damaged it is.
TEST_F(SaveTest, SavedTextIsQuotedInMessages) {
  struct Case {
    const char* what;
    std::string lang;
    const char* shown;  // how the value's start stands in the message
  };
  const Case cases[] = {
      {"eight megabytes", std::string(8 << 20, 'q'), "qqqq"},
      {"control bytes", "\x1B[31mred\x1B[0m\nnext line", "\\x1B[31mred\\x1B[0m\\nnext line"},
  };
  load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("errors.log");
    Save::settings().set("lang", c.lang);
    testing::internal::CaptureStderr();
    Save::selectSavedLanguage();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string log = readText("errors.log");
    EXPECT_LT(err.size(), 1000u);
    EXPECT_LT(log.size(), 1000u);
    EXPECT_NE(log.find(std::string("The saved language ") + c.shown), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1B'), std::string::npos);
    EXPECT_EQ(err.find('\x1B'), std::string::npos);
    EXPECT_TRUE(Save::settings().isNull("lang"));
  }
}

// A folder where the save file belongs is reported as a folder, and kept.
TEST_F(SaveTest, SavePathThatIsAFolderIsReportedAsOne) {
  fs::create_directories(file + "/inside");
  try {
    SharedObject::restore(Save::name);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), file + " is a folder, not a save file");
  }
  testing::internal::CaptureStderr();
  load();
  testing::internal::GetCapturedStderr();
  EXPECT_NE(readText("errors.log").find("is a folder, not a save file"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(file + ".unreadable/inside")) << "what the folder held is kept";
  EXPECT_EQ(Save::stored(Save::curSlot), DEFAULTS);
}

TEST_F(SaveTest, SavedLanguageWithoutTableCountsAsNone) {
  load();
  Save::settings().set("lang", "fr");
  Save::selectSavedLanguage();
  EXPECT_EQ(Language::currentLanguage, "fr");

  Language::set("en");
  Save::settings().set("lang", "xx");
  testing::internal::CaptureStderr();
  Save::selectSavedLanguage();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("xx"), std::string::npos);
  EXPECT_NE(readText("errors.log").find("The saved language xx has no text table"), std::string::npos);
  EXPECT_EQ(Language::currentLanguage, "en");
  EXPECT_TRUE(Save::settings().isNull("lang"));

  Save::settings().set("lang", 5);
  testing::internal::CaptureStderr();
  Save::selectSavedLanguage();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Save::settings().isNull("lang")) << "a value that is no text names no language";
}

// A save refused for its size is told as such, once, and logged once however its
// byte count changes from try to try.
TEST_F(SaveTest, ASaveTooLargeIsToldAsSuchAndLoggedOnce) {
  load();
  testing::internal::CaptureStderr();
  for (int round = 1; round <= 3; ++round) {
    // Bytes that hardly compress, more of them at each try.
    std::string noise;
    uint32_t x = 7u * round;
    while (noise.size() < SharedObject::MAX_FILE_BYTES + round * 1000)
      noise += char('a' + ((x = x * 1103515245 + 12345) >> 24) % 26);
    Save::slot().set("maskGallery", Json::array({noise}));
    saveSettings();
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Save::takeWriteNotice(), Save::WriteTrouble::TooLarge);
  const std::string log = readText("errors.log");
  const size_t n = countOf(log, "more than a save file can be");
  EXPECT_EQ(n, 1u) << log;
}

// The run's last word says what is true: a run that changed nothing leaves a file it
// could not read as it was, and says so; one that did keeps its progress beside it.
TEST_F(SaveTest, TheEndOfARunSaysWhatBecameOfItsProgress) {
  load();
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed" : "nothing changed");
    Save::curSlot = nullptr;
    Save::forgetRun();
    fs::remove("errors.log");
    BlockedSave blocked(testing_support::Blockage::UnreadableFile);
    if (!blocked.holds()) GTEST_SKIP() << "the file cannot be made unreadable here";
    testing::internal::CaptureStderr();
    load();
    if (changed) {
      Save::settings().set("vol_music", 0.3);
      saveSettings();
    }
    Save::endRunNow();
    testing::internal::GetCapturedStderr();
    blocked.clear();
    const std::string log = readText("errors.log");
    EXPECT_EQ(log.find("is lost"), std::string::npos) << log;
    EXPECT_EQ(log.find("left as it was") != std::string::npos, !changed) << log;
    EXPECT_EQ(fs::exists(file + ".held"), changed);
  }
}

// A damaged file set aside in the middle of a run that has progress of its own is
// told as kept, and where, without saying the game starts anew.
TEST_F(SaveTest, AFileSetAsideInTheRunIsToldAsKept) {
  fs::create_directories(fs::path(file).parent_path());
  std::ofstream(file, std::ios::binary) << "not zlib at all";
  auto blocked = std::make_unique<BlockedSave>(testing_support::Blockage::UnreadableFile);
  if (!blocked->holds()) GTEST_SKIP() << "the file cannot be made unreadable here";
  testing::internal::CaptureStderr();
  load();
  Save::settings().set("lang", "de");
  saveSettings();
  blocked.reset();
  saveSettings();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Save::takeSetAsideNotice(), std::optional(Save::SetAside{file + ".unreadable", false}));
  EXPECT_EQ(readText(file + ".unreadable"), "not zlib at all");
  EXPECT_EQ(Json::parse(*fileText())["settings"]["lang"], "de");
}

}  // namespace
