// Platform paths of both path classes under each system's rules, and the font names.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameError.h"
#include "NME.h"
#include "PackTestSupport.h"
#include "nme/quillmere/NME.h"

using Twin = nme::quillmere::NME;
using packs_test::ScopedWorkDir;
using packs_test::writeFile;

namespace {

// Linux and FreeBSD share one table, and both path classes must agree on every row. A null and an
// empty subpath both give the directory with a trailing slash; "a/b/c" is expected to give cwd +
// "/b" rather than the whole subpath, and "a/" gives the bare directory, so the result is not a
// plain join.
TEST(PathsTest, LinuxPathsLieUnderTheWorkingDirectory) {
  ScopedWorkDir dir;
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    std::optional<std::string> sub;
    std::string expected;
  };
  for (const std::string system : {"Linux", "FreeBSD"}) {
    Sys::setSystemName(system);
    for (const Case& c : std::vector<Case>{{std::nullopt, cwd + "/"},
                                           {"", cwd + "/"},
                                           {"errors.log", cwd + "/errors.log"},
                                           {"a/b/c", cwd + "/b"},
                                           {"/x", cwd + "/x"},
                                           {"a/", cwd + "/"}}) {
      // The failure message prints "null" for the empty optional so the first two rows can be told
      // apart.
      EXPECT_EQ(NME::getPath(c.sub), c.expected) << system << " " << c.sub.value_or("null");
      EXPECT_EQ(Twin::getPath(c.sub), c.expected) << system << " " << c.sub.value_or("null");
    }
    EXPECT_EQ(NME::getAssetsPath(), cwd + "/assets");
    EXPECT_EQ(NME::getAssetPath("lang/en.lang"), cwd + "/assets/lang/en.lang");
    EXPECT_EQ(Twin::getAssetPath("lang/en.lang"), cwd + "/assets/lang/en.lang");
  }
}

// Under Windows the plain class turns every separator into a backslash, the working directory's
// included; the twin keeps forward slashes in getPath and getAssetsPath, yet its getAssetPath must
// match the plain class.
TEST(PathsTest, WindowsUsesBackslashesExceptInTheTwinsGetPath) {
  ScopedWorkDir dir;
  Sys::setSystemName("Windows");
  std::string cwd = std::filesystem::current_path().string();
  std::string winCwd = cwd;
  // The test host gives a working directory with forward slashes, so the expected Windows form is
  // built by swapping them.
  std::replace(winCwd.begin(), winCwd.end(), '/', '\\');

  EXPECT_EQ(NME::getPath(std::nullopt), winCwd + "\\");
  EXPECT_EQ(NME::getPath("errors.log"), winCwd + "\\errors.log");
  EXPECT_EQ(Twin::getPath("errors.log"), cwd + "/errors.log");
  EXPECT_EQ(NME::getAssetsPath(), winCwd + "\\assets");
  EXPECT_EQ(Twin::getAssetsPath(), cwd + "/assets");
  EXPECT_EQ(NME::getAssetPath("lang/en.lang"), winCwd + "\\assets\\lang\\en.lang");
  EXPECT_EQ(Twin::getAssetPath("lang/en.lang"), winCwd + "\\assets\\lang\\en.lang");
}

// On Mac the base is the executable path with its last two components ("MacOS/game") dropped, and
// getPath puts an extra slash in front of it. Asset paths go flat into Resources with each slash
// and dot turned into an underscore, so "lang/en.lang" becomes "lang_en_lang".
TEST(PathsTest, MacPathsLieInTheApplicationBundle) {
  Sys::setSystemName("Mac");
  Sys::setExecutablePath("/Applications/Game.app/Contents/MacOS/game");
  EXPECT_EQ(NME::getPath("x"), "//Applications/Game.app/Contents/x");
  EXPECT_EQ(Twin::getPath("a/b"), "//Applications/Game.app/Contents/a/b");
  EXPECT_EQ(NME::getAssetPath("lang/en.lang"), "/Applications/Game.app/Contents/Resources/lang_en_lang");
  EXPECT_EQ(Twin::getAssetPath("lang/en.lang"), "/Applications/Game.app/Contents/Resources/lang_en_lang");
  // Too few components to drop two: nothing is left of the base.
  Sys::setExecutablePath("/game");
  EXPECT_EQ(NME::getPath("x"), "//x");
  Sys::resetToReal();
}

TEST(PathsTest, ListingAnAssetsFolder) {
  ScopedWorkDir dir;
  writeFile("assets/lang/en.lang", "a=b\n");
  writeFile("assets/lang/fr.lang", "a=c\n");
  auto sorted = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> both{"en.lang", "fr.lang"};

  // Only the twin traces the folder it lists, by its absolute path, so stdout is captured around
  // each call.
  testing::internal::CaptureStdout();
  EXPECT_EQ(sorted(NME::readAssetsSubDirectory("lang")), both);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  testing::internal::CaptureStdout();
  EXPECT_EQ(sorted(Twin::readAssetsSubDirectory("lang")), both);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "looking for assets in directory : " + (dir.path() / "assets/lang").string() + "\n");

  EXPECT_EQ(NME::getAssetContent("lang/fr.lang"), "a=c\n");
  EXPECT_THROW(NME::getAssetContent("lang/de.lang"), GameError);
  // A missing asset raises the game's own error, but a missing folder lets the file system error
  // through.
  EXPECT_THROW(NME::readAssetsSubDirectory("fonts"), std::filesystem::filesystem_error);

  // On Mac the assets lie flat in the bundle's Resources, and `dir` is a pattern.
  Sys::setSystemName("Mac");
  // Putting the bundle inside the test directory keeps its Resources folder under the cleanup of
  // `dir`.
  Sys::setExecutablePath((dir.path() / "Game.app/Contents/MacOS/game").string());
  for (auto name : {"lang_en_lang", "lang_fr_lang", "fonts_tip_fnt"})
    writeFile(dir.path() / "Game.app/Contents/Resources" / name, "x");
  const std::vector<std::string> macLang{"lang_en_lang", "lang_fr_lang"};
  // The plain class takes a folder name and the twin a pattern; both must leave out
  // "fonts_tip_fnt", which lies in the same flat folder.
  EXPECT_EQ(sorted(NME::readAssetsSubDirectory("lang")), macLang);
  EXPECT_EQ(sorted(Twin::readAssetsSubDirectory("^lang_")), macLang);
  EXPECT_EQ(NME::getAssetContent("fonts/tip.fnt"), "x");
}

// The table pins that Linux and Windows trim whitespace and drop ".fnt" when the name has a
// folder, Mac lowercases and flattens to underscores keeping the extension, another system such as
// Haiku only trims, and a bare "tip.fnt" keeps its extension on Linux and Mac.
TEST(PathsTest, FontNames) {
  struct Case {
    std::string system, name, expected;
  };
  for (const Case& c : std::vector<Case>{
           {"Linux", "  assets/fonts/tip.fnt \n", "assets/fonts/tip"},
           {"Windows", "assets/fonts/tip.fnt", "assets/fonts/tip"},
           {"Linux", "assets/fonts/tip", "assets/fonts/tip"},
           {"Mac", "assets/Fonts/Tip.fnt", "assets_fonts_tip_fnt"},
           {"Haiku", " assets/fonts/tip.fnt ", "assets/fonts/tip.fnt"},
           {"Linux", " tip.fnt ", "tip.fnt"},
           {"Mac", "tip.fnt", "tip.fnt"},
       }) {
    Sys::setSystemName(c.system);
    EXPECT_EQ(NME::fontName(c.name), c.expected) << c.system << " '" << c.name << "'";
  }
  Sys::resetToReal();
}

TEST(PathsTest, VersionNeedsAnEmbeddedProjectDescription) {
  EXPECT_THROW(NME::getVersion(), GameError);
}

}  // namespace
