#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameError.h"
#include "ErrorLog.h"
#include "Language.h"
#include "Sys.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = ORVANEL_SOURCE_DIR "/tests/language/data/lang";

// Runs each test in a fresh working directory whose assets/lang holds the chosen
// fixture files.
class LanguageInit : public ::testing::Test {
protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("orvanel-lang-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    Language::langs.clear();
    Language::currentLanguage.reset();
  }
  void TearDown() override {
    Sys::resetToReal();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void install(const std::vector<std::string>& names) {
    fs::create_directories("assets/lang");
    for (const auto& name : names) fs::copy_file(kFixtures / name, fs::path("assets/lang") / name);
  }
  std::vector<std::string> codes() const {
    std::vector<std::string> out;
    for (const auto& [code, table] : Language::langs) out.push_back(code);
    return out;
  }
  std::string initError() {
    try {
      Language::init();
    } catch (const GameError& e) {
      return e.what();
    }
    return "";
  }

  fs::path old_, dir_;
};

TEST_F(LanguageInit, LoadsEveryLanguageFileOfTheFolderAndSelectsEnglish) {
  install({"en.lang", "fr.lang", "README.txt"});
  fs::create_directories("assets/lang/de.lang");
  Language::init();
  EXPECT_EQ(codes(), (std::vector<std::string>{"en", "fr"}));
  EXPECT_EQ(Language::get("hello"), "Hello\nworld");
  Language::set("fr");
  EXPECT_EQ(Language::get("hello"), "Bonjour\nle monde");
}

TEST_F(LanguageInit, FailsWithTheWrittenErrors) {
  install({"README.txt"});
  EXPECT_EQ(initError(), "No language file detected");
  fs::remove_all("assets");
  // Nothing to list and no file for the fallback codes.
  EXPECT_EQ(initError(), "Unkwnown Language : en");
}

// Started from a folder without the game's assets: the written text, then where the
// assets were looked for and where the game must be started.
TEST_F(LanguageInit, StartedFromAnotherFolderSaysWhereItLooked) {
  try {
    Language::init();
    FAIL() << "no error";
  } catch (const GameError& e) {
    EXPECT_EQ(std::string(e.what()), "Unkwnown Language : en");
    const std::string report = ErrorLog::describe(e);
    EXPECT_EQ(report.rfind("Unkwnown Language : en\n", 0), 0u) << report;
    EXPECT_NE(report.find(fs::current_path().string() + "/"), std::string::npos) << report;
    EXPECT_NE(report.find("the folder that holds assets/"), std::string::npos) << report;
    EXPECT_NE(report.find("tools/play.sh"), std::string::npos) << report;
  }
}

TEST_F(LanguageInit, AnEmptyListingFallsBackToTheEmbeddedCodes) {
  // A Mac bundle lists its resources folder, where no name matches; the files are
  // still found through the asset catalogue ("de" has none and is passed over).
  install({"en.lang", "fr.lang"});
  fs::create_directories("Game.app/Contents/Resources");
  Sys::setSystemName("Mac");
  Sys::setExecutablePath((dir_ / "Game.app/Contents/MacOS/orvanel").string());
  Language::init();
  EXPECT_EQ(codes(), (std::vector<std::string>{"en", "fr"}));
  EXPECT_EQ(Language::currentLanguage, "en");
}

}  // namespace
