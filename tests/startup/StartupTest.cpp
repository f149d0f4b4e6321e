// The game's start as a player meets it, headless in virtual time: loading, the
// first-run language chooser, the title; errors logged and shown.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "App.h"
#include "ApplicationMain.h"
#include "AppStateChooseLanguage.h"
#include "AppStateCredits.h"
#include "AppStateError.h"
#include "AppStateInit.h"
#include "AppStateStartGame.h"
#include "AppStateTitle.h"
#include "GameError.h"
#include "BlockedSave.h"
#include "GameHarness.h"
#include "Language.h"
#include "Save.h"
#include "SaveNotice.h"
#include "SharedObject.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Clock.h"
#include "platform/Events.h"

using testing_support::GameHarness;
using platform::KeyCode::DOWN;
using platform::KeyCode::ENTER;
using platform::KeyCode::ESCAPE;

namespace {

nlohmann::json savedSlot() {
  Save::awaitFileWork();  // what the game has asked to write is written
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

// A save that cannot be written (a folder at every name its temporary file could
// take) keeps no player in the chooser: the language chosen leads on to the title,
// where the player is told in that language that progress is kept in memory.
TEST(Startup, ChoosingALanguageWhenTheSaveCannotBeWrittenLeadsOnInThatLanguage) {
  GameHarness g;
  g.start();
  ASSERT_TRUE(g.runUntilAt<AppStateChooseLanguage>(60));
  g.h().runFor(1.0);  // the menu fades in
  testing_support::BlockedSave blocked(testing_support::Blockage::FolderInTheWay);
  g.h().keyPress(ENTER);
  ASSERT_TRUE(g.h().runUntil([&] { return g.at<AppStateTitle>() || g.at<AppStateError>(); }, 10));
  EXPECT_TRUE(g.at<AppStateTitle>());
  EXPECT_EQ(Language::currentLanguage, "fr");
  EXPECT_EQ(Save::settings().getString("lang"), "fr");
  ASSERT_TRUE(g.h().runUntil([&] { return g.app().saveNotice != nullptr; }, 5));
  EXPECT_EQ(g.app().saveNotice->message(), SaveNotice::text(Save::WriteTrouble::InTheWay));
  EXPECT_NE(SaveNotice::text(Save::WriteTrouble::InTheWay).find("progression"), std::string::npos);
  EXPECT_NE(readFile("errors.log").find("The save could not be written"), std::string::npos);
}

// A save file that is no save (damaged bytes here) is set aside at the start; the
// player meets the language chooser as on a first start, then, in the language
// chosen, is told once that the game starts anew and where the old file is kept.
TEST(Startup, ASaveSetAsideIsToldWithWhereItIsKept) {
  namespace fs = std::filesystem;
  GameHarness g;
  const fs::path file = fs::path(g.dir().path()) / "home/.config/quillmere_masks/quillmere_masks.sol";
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << "a save that a disk fault has eaten";
  g.start();
  ASSERT_TRUE(g.runUntilAt<AppStateChooseLanguage>(60));
  EXPECT_FALSE(g.app().saveNotice) << "told before the player has chosen a language";
  g.h().runFor(1.0);
  g.h().keyPress(ENTER);
  ASSERT_TRUE(g.h().runUntil([&] { return g.app().saveNotice != nullptr; }, 10));
  EXPECT_EQ(Language::currentLanguage, "fr");
  EXPECT_EQ(g.app().saveNotice->message(), SaveNotice::setAsideText(file.string() + ".unreadable"));
  EXPECT_NE(g.app().saveNotice->message().find("~/.config/quillmere_masks/quillmere_masks.sol.unreadable"),
            std::string::npos)
      << g.app().saveNotice->message();
  EXPECT_EQ(readFile(file.string() + ".unreadable"), "a save that a disk fault has eaten");
  ASSERT_TRUE(g.h().runUntil([&] { return g.app().saveNotice == nullptr; }, 30));
  g.h().runFor(5);
  EXPECT_FALSE(g.app().saveNotice) << "told twice";
  EXPECT_TRUE(g.at<AppStateTitle>());
}

// The version line under the loading title keeps its letters off the screen's edge.
TEST(Startup, VersionLineStandsClearOfTheBottomEdge) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    GameHarness g(w, h);
    g.start();
    auto* init = dynamic_cast<AppStateInit*>(g.app().state.get());
    ASSERT_TRUE(init);
    ASSERT_TRUE(g.h().runUntil([&] { return init->state == AppStateInit::States::Next; }, 10));
    // The lowest row holding the version's white letters.
    const std::vector<uint32_t> frame = g.h().pixels();
    int lowest = -1;
    for (int y = h - 1; y >= h - 80 && lowest < 0; --y)
      for (int x = w / 2 - 60; x < w / 2 + 60; ++x)
        if ((frame[size_t(y) * w + x] & 0xFF) > 200) {
          lowest = y;
          break;
        }
    ASSERT_GE(lowest, 0) << "the version line is drawn";
    EXPECT_LE(lowest, h - 16);
  }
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
  EXPECT_NE(stack.find("Thrower::update"), std::string::npos) << "the stack is the thrower's, not the catcher's";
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

// Runs the game from its start until it ends on an error (at most 30 s); what it
// wrote to standard error.
std::string runUntilItEnds() {
  GameHarness::resetServices();
  testing::internal::CaptureStderr();
  {
    testing_support::Harness h(1280, 720, [] { App::main(); });
    h.runFor(30);
    EXPECT_TRUE(h.closed()) << "no black screen without end";
    App::destroy();
  }
  return testing::internal::GetCapturedStderr();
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
  const std::string err = runUntilItEnds();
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
  const std::string err = runUntilItEnds();
  EXPECT_EQ(App::exitStatus, 1);
  EXPECT_NE(err.find("ubuntip.fnt"), std::string::npos) << err;
  EXPECT_NE(readFile("errors.log").find("ubuntip.fnt"), std::string::npos);
}

// Counts the entries of an error log's text.
size_t logEntries(const std::string& log) {
  size_t entries = 0;
  for (size_t at = log.find("--------------- "); at != std::string::npos; at = log.find("--------------- ", at + 1))
    ++entries;
  return entries;
}

// A working folder whose packs are the built ones but for `pack`, in which the entry
// `id` holds `bytes`.
void damagePack(const testing_support::TempWorkDir& dir, const std::string& pack, const std::string& id,
                const std::string& bytes) {
  namespace fs = std::filesystem;
  using nme::quillmere::AssetManager;
  const fs::path assets = fs::path(dir.path()) / "assets";
  fs::remove(assets);
  fs::create_directory(assets);
  for (const auto& e : fs::directory_iterator(std::string(ORVANEL_RUN_DIR) + "/assets"))
    if (e.path().filename() != pack) fs::create_symlink(e.path(), assets / e.path().filename());
  AssetManager::reset();
  AssetManager::loadFile(std::string(ORVANEL_RUN_DIR) + "/assets/" + pack, pack);
  AssetManager::addBytes(id, bytes);
  AssetManager::write((assets / pack).string());
  AssetManager::reset();
}

TEST(Startup, DamagedChapterOrEffectFileIsReportedWithItsName) {
  struct Case {
    const char* pack;
    const char* id;
    const char* bytes;
    const char* text;
  };
  for (const Case& c : {Case{"chapters.sfk", "media/levels/chapters.chap", "<chapters><chapter></chapters>",
                             "Start-end tags mismatch at offset 21"},
                        Case{"particles.sfk", "media/particles/plist/system.part", "<root><system key='a'></root>",
                             "Invalid XML: Start-end tags mismatch at offset 24"}}) {
    SCOPED_TRACE(c.id);
    testing_support::TempWorkDir dir;
    damagePack(dir, c.pack, c.id, c.bytes);
    const std::string err = runUntilItEnds();
    const std::string report = std::string(c.text) + " (in " + c.id + ")";
    EXPECT_EQ(App::exitStatus, 1);
    EXPECT_NE(err.find("Error : " + report + "\n"), std::string::npos) << err;
    EXPECT_NE(readFile("errors.log").find("-----------------\n" + report + "\n"), std::string::npos);
  }
}

// Language files are read before any screen exists: their errors reach the top.
TEST(Startup, LanguageErrorBeforeTheFirstScreenIsLoggedAndEndsWithAFailure) {
  namespace fs = std::filesystem;
  struct Case {
    const char* file;
    const char* content;
    std::string report;
  };
  testing_support::TempWorkDir dir;
  const fs::path lang = fs::path(dir.path()) / "assets" / "lang";
  const Case cases[] = {
      {"en.lang", "title=Orvanel\nplay Play\n", "Malformed data (miss '=' char) :\nplay Play (in " + lang.string() + "/en.lang)"},
      {"README.txt", "no tables here\n", "No language file detected (in " + lang.string() + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(fs::path(dir.path()) / "assets");  // the link to the built assets, then our own
    fs::create_directories(lang);
    std::ofstream(lang / c.file) << c.content;
    fs::remove("errors.log");
    GameHarness::resetServices();
    int status = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
      App::main();
    } catch (...) {
      status = ApplicationMain::topLevel(std::current_exception());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    // A fatal message is an error's: standard output gets none of it.
    EXPECT_NE(err.find("\nError : " + c.report + "\n"), std::string::npos) << err;
    EXPECT_EQ(out.find("Error : "), std::string::npos) << out;
    EXPECT_EQ(out.find("Called from"), std::string::npos) << out;
    const std::string log = readFile("errors.log");
    EXPECT_EQ(logEntries(log), 1u);
    EXPECT_NE(log.find("-----------------\n" + c.report + "\n\nCalled from "), std::string::npos) << log;
    EXPECT_NE(log.find("Language::init"), std::string::npos) << "the stack names the thrower";
  }
  GameHarness::resetServices();

  // Anything else thrown still ends with the error line and a failure.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ApplicationMain::topLevel(std::make_exception_ptr(42)), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("\nError : unknown error\n"), std::string::npos);
}

// A screen whose `init` fails half-way (here on a damaged picture or atlas) is
// reported once and gets no frame and no input before the error screen replaces it:
// the half-built credits once dereferenced their missing mask.
TEST(Startup, ScreenWhoseInitFailsIsLeftAloneUntilTheErrorScreen) {
  using nme::quillmere::AssetManager;
  GameHarness g;
  g.start();
  ASSERT_TRUE(finishLoading(g));
  struct Case {
    StateClass screen;
    const char* id;
    std::function<std::string(std::string)> damage;
  };
  auto notAPicture = [](std::string) { return std::string("not a picture"); };
  const Case cases[] = {
      {StateClass::of<AppStateTitle>(), "media/gfx/ui/title.png", notAPicture},
      {StateClass::of<AppStateChooseLanguage>(), "media/gfx/ui/button_back.png", notAPicture},
      {StateClass::of<AppStateCredits>(), "media/gfx/sprites/sd/sd.xml",
       [](std::string xml) {
         const size_t at = xml.find("<SubTexture name=\"neutral_mask_hd\"");
         return at == std::string::npos ? xml : xml.erase(at, xml.find('>', at) + 1 - at);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string original = AssetManager::get(c.id);
    const std::string damaged = c.damage(original);
    ASSERT_NE(damaged, original);
    AssetManager::addBytes(c.id, damaged);
    const size_t before = logEntries(readFile("errors.log"));
    g.app().setState(c.screen);
    g.h().step();
    ASSERT_TRUE(g.app().state && !g.app().state->initDone);
    g.h().keyPress(ENTER);
    g.h().keyPress(ESCAPE);
    g.h().step(3);
    EXPECT_TRUE(g.at<AppStateError>());
    EXPECT_EQ(logEntries(readFile("errors.log")), before + 1) << "one error, no second one from the half-built screen";
    AssetManager::addBytes(c.id, original);
  }
}

}  // namespace
