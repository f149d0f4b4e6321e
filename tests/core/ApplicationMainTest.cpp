// The entry's catalogue lookup: each catalogued kind gives its object, anything
// else (the window icon among them) gives nothing; and every ending of the process
// writes what the run holds.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "ApplicationMain.h"
#include "BlockedSave.h"
#include "Harness.h"
#include "Language.h"
#include "Save.h"
#include "SharedObject.h"
#include "platform/Lib.h"

namespace {

TEST(ApplicationMain, GetAssetAnswersByKind) {
  using Asset = ApplicationMain::Asset;
  Asset pack = ApplicationMain::getAsset("assets/chapters.sfk");
  ASSERT_TRUE(std::holds_alternative<std::string>(pack));
  EXPECT_FALSE(std::get<std::string>(pack).empty());
  Asset font = ApplicationMain::getAsset("assets/fonts/ubuntip.fnt");
  EXPECT_TRUE(std::holds_alternative<std::string>(font));
  Asset page = ApplicationMain::getAsset("assets/fonts/ubuntip_0.png");
  ASSERT_TRUE(std::holds_alternative<platform::BitmapDataPtr>(page));
  EXPECT_GT(std::get<platform::BitmapDataPtr>(page)->width(), 0);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ApplicationMain::getAsset("icon.png")));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ApplicationMain::getAsset("assets/../CMakeCache.txt")));
}

TEST(ApplicationMain, PackageDataIsKept) {
  platform::Lib::setPackage("Quillmere", "orvanel", "com.quillmere.tavik", "1.0.3");
  const auto& package = platform::Lib::package();
  EXPECT_EQ(package.company, "Quillmere");
  EXPECT_EQ(package.file, "orvanel");
  EXPECT_EQ(package.packageId, "com.quillmere.tavik");
  EXPECT_EQ(package.version, "1.0.3");
}

// The ways a process ends that no screen sees: the X library's exit(1) when the
// display goes away, an exception reaching the top of the program, std::terminate.
// Each is met in a child process holding a slot its save folder refused, with the
// way cleared just before the end.
TEST(ApplicationMain, EveryEndingWritesWhatIsHeld) {
  struct Case {
    const char* name;
    void (*end)();
    int exitStatus;  // -1: ended by SIGABRT
  };
  const Case cases[] = {
      {"display lost", [] { std::exit(1); }, 1},
      {"exception at the top",
       [] { _exit(ApplicationMain::topLevel(std::make_exception_ptr(std::runtime_error("the end")))); }, 1},
      {"terminate", [] { std::terminate(); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempWorkDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Language::load({{"en", "title=Orvanel\n"}});
      Save::forgetRun();
      Save::load();
      Save::awaitFileWork();
      {
        testing_support::BlockedSave blocked(testing_support::Blockage::FolderInTheWay);
        Save::slot().set("levelCount", 7);
        Save::saveSettings();
        Save::awaitFileWork();
        if (!Save::holdsUnsaved()) _exit(90);
      }
      ApplicationMain::watchEndings();
      c.end();
      _exit(91);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.exitStatus < 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
    }
    const auto text = SharedObject::restore(Save::name);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"levelCount\":7"), std::string::npos) << *text;
  }
}

}  // namespace
