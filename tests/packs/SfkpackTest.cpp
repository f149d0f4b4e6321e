// The packing tool end to end: packing files under their ids, listing a pack, and
// failing clearly on a missing input or a damaged pack.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

#include "PackTestSupport.h"
#include "nme/quillmere/AssetManager.h"

using nme::quillmere::AssetManager;
using packs_test::ScopedWorkDir;
using packs_test::writeFile;

namespace {

const std::string TOOL = ORVANEL_BINARY_DIR "/tools/sfkpack";

struct ToolRun {
  int status;
  std::string output;
};

// Runs the tool through the shell with stderr folded into stdout, reading the pipe in 4096-byte
// pieces until it is drained; status stays -1 when the pipe cannot be opened or the tool ends
// without a normal exit, such as on a signal.
ToolRun runTool(const std::string& args) {
  ToolRun run{-1, ""};
  FILE* pipe = popen((TOOL + " " + args + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The ScopedWorkDir member is built before SetUp, so each test runs in its own empty directory;
// TearDown resets AssetManager so a pack loaded here does not reach other tests.
class SfkpackTest : public testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(TOOL)) GTEST_SKIP() << "sfkpack is not built";
  }
  void TearDown() override { AssetManager::reset(); }
  ScopedWorkDir dir;
};

// Ids are paths relative to the root argument "staging", for a folder and a single file alike; the
// image bytes contain a NUL, which checks that contents are packed whole.
TEST_F(SfkpackTest, PacksUnderPathsFromTheRootAndLists) {
  writeFile("staging/media/gfx/ui/error.png", std::string("\x89PNG\0\1", 6));
  writeFile("staging/media/levels/shadow.chap", "<chapters/>");
  ToolRun packed = runTool("pack assets/ui.sfk staging staging/media/gfx staging/media/levels/shadow.chap");
  EXPECT_EQ(packed.status, 0) << packed.output;
  EXPECT_NE(packed.output.find("media/gfx/ui/error.png"), std::string::npos) << packed.output;

  AssetManager::load("assets/ui.sfk");
  EXPECT_EQ(AssetManager::get("media/gfx/ui/error.png"), std::string("\x89PNG\0\1", 6));
  EXPECT_EQ(AssetManager::get("media/levels/shadow.chap"), "<chapters/>");

  ToolRun listed = runTool("list assets/ui.sfk");
  EXPECT_EQ(listed.status, 0);
  // Each listed line is the size right-aligned in ten columns, two spaces, then the id.
  EXPECT_EQ(listed.output,
            "         6  media/gfx/ui/error.png\n"
            "        11  media/levels/shadow.chap\n");
}

TEST_F(SfkpackTest, FailsClearly) {
  writeFile("staging/media/a.txt", "a");
  writeFile("assets/bad.sfk", "not a pack");
  struct Case {
    std::string args, message;
  };
  for (const Case& c : std::vector<Case>{
           {"pack out.sfk staging staging/media/missing.png", "cannot read staging/media/missing.png"},
           {"pack out.sfk staging", "nothing to pack"},
           {"pack out.sfk staging/media/x staging/media/a.txt", "is not under"},
           {"list assets/bad.sfk", "Wrong Asset File Format (assets/bad.sfk)"},
           {"list assets/none.sfk", "Assets missing (file assets/none.sfk not found)"},
       }) {
    ToolRun run = runTool(c.args);
    EXPECT_NE(run.status, 0) << c.args;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << ": " << run.output;
  }
  // None of the failing pack runs may leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists("out.sfk"));
}

}  // namespace
