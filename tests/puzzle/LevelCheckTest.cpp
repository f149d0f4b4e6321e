/*
 * Runs the built levelcheck tool through popen and checks its exit status and combined output. The
 * sample files exit 0 and print one description line per level. Faulty files exit 1 with a message
 * naming the file, chapter or level. Bad options exit 2 and print the usage text. Helpers build
 * chapter text from level elements, and each case writes its file into a temporary directory named
 * after the process id.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// status holds the tool's exit code, or -1 when popen failed or the child did not exit normally.
struct CheckerRun {
  int status;
  std::string output;
};

CheckerRun runChecker(const std::string& args) {
  // 2>&1 sends the tool's error stream into the same pipe, so fault messages land in output.
  std::string command = std::string(ORVANEL_BINARY_DIR) + "/tools/levelcheck " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string output;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  int status = pclose(pipe);
  // WIFEXITED is false for a child ended by a signal, which is reported as -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string chapterFile(const std::string& levels) {
  // Wraps the levels in a single chapter with key 1, after the xml: prefix.
  return "xml:<chapters><chapter name=\"c\" key=\"1\"><levels>" + levels + "</levels></chapter></chapters>";
}

std::string level(int key, const std::string& grid, const std::string& extra = "") {
  // Every level gets hideMap="0". extra goes inside the start tag, so it must begin with a space,
  // as in " m=\"3\"".
  return "<level key=\"" + std::to_string(key) + "\" hideMap=\"0\"" + extra + ">" + grid + "</level>";
}

}  // namespace

TEST(LevelCheck, AcceptsTheSampleFilesAndDescribesTheirLevels) {
  std::string data = std::string(ORVANEL_SOURCE_DIR) + "/tests/puzzle/data/";
  CheckerRun run = runChecker("--levels 3 " + data + "chapters.chap " + data + "rainbow.chap " + data + "shadow.chap");
  EXPECT_EQ(run.status, 0) << run.output;
  // The whole description line must appear. It gives size, cell count, kinds, colours, fire, both
  // time budgets, the fastest win and the gather share.
  EXPECT_NE(run.output.find("chapters.chap chapter 1 level 1: 3x3, 8 cells, kinds START NEUTRAL BROKEN TELEPORT(1) "
                            "TELEPORT(2), colours red(2), fire 1 (easy 1), time 12 s (gamepad 12 s), fastest win 6 moves "
                            "(at best 6), gather 1.5 s = 12 % of the budget"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("fire 2 (m) (easy 2), time 33 s (gamepad 32 s)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("rainbow.chap chapter 1 level 0: 3x2"), std::string::npos) << run.output;
}

TEST(LevelCheck, NamesTheFaultyLevel) {
  std::string teleports;
  // Builds twenty teleport cells after the start, which the expected message reports against its
  // limit of 19.
  for (int k = 0; k < 20; ++k) teleports += "-TT";
  struct Case {
    const char* file;
    std::string text;
    const char* message;
  };
  // The file name selects the rules: rainbow.chap and shadow.chap levels are checked for level 0
  // and other needs that chapters.chap levels are not.
  const Case cases[] = {
      {"chapters.chap", "<chapters><chapter key='1'>", "chapters.chap: does not load: "},
      {"chapters.chap", chapterFile(level(1, "SS-NN\nNN")),
       "chapter 1 level 1: grid does not load: wrong number of cells ( 1):[NN] (need=2)"},
      {"chapters.chap", chapterFile(level(1, "NN-NN")), "chapter 1 level 1: no start cell"},
      {"chapters.chap", chapterFile(level(1, "SS-red-blue-blue")), "chapter 1 level 1: colour red stands on only one cell"},
      {"chapters.chap", chapterFile(level(1, "SS-Red-Red")), "colour name \"Red\" is not all lower-case letters"},
      {"chapters.chap", chapterFile(level(1, "SS" + teleports)), "chapter 1 level 1: 20 teleports, at most 19"},
      {"chapters.chap", chapterFile(level(1, "SS-NN-MM", " m=\"3\"")),
       "chapter 1 level 1: m=3 asks for more fire than its 2 neutral and mean cells give"},
      {"chapters.chap", chapterFile(level(1, "SS") + level(3, "SS")), "chapter 1: level keys are not 1 to 2"},
      {"chapters.chap", chapterFile(level(2, "SS") + level(1, "SS")),
       "chapter 1 level 1: stands after chapter 1 level 2: level elements are not in play order"},
      {"chapters.chap",
       "<chapters><chapter key='1'><levels>" + level(1, "SS") + "</levels></chapter><chapter key='3'><levels>" +
           level(1, "SS") + "</levels></chapter></chapters>",
       "chapter keys are not 1, 2, 3 ...: chapter 2 has key 3"},
      {"rainbow.chap", chapterFile(level(0, "SS-NN")), "rainbow.chap chapter 1 level 0: no exit cell XX"},
      {"chapters.chap", chapterFile(level(1, "red-SS-red")), "chapters.chap: holds 1 level; the chapter game counts 50"},
      {"chapters.chap", chapterFile(level(1, "red-SS-red", " t=\"5\"")),
       "chapter 1 level 1: t=5 but no neutral cell: no timer runs in this level"},
      {"chapters.chap", chapterFile(level(1, "red-BB-SS-BB-red")),
       "chapter 1 level 1: cannot be won from the start at row 1 column 3: no way leads to a win"},
      {"chapters.chap", chapterFile(level(1, "red-SS-red-NN-NN", " t=\"2\"")),
       "chapter 1 level 1: the fastest gather phase from the start at row 1 column 2 takes 2 s, more than half the "
       "gamepad's budget of 3 s"},
      {"chapters.chap", chapterFile(level(1, "red-SS-red-BB-AU")),
       "chapter 1 level 1: the automatic cell at row 1 column 5 can be reached with no open direction"},
      {"shadow.chap", chapterFile(level(1, "SS-AZ")), "shadow.chap: lacks chapter 1, level 0"},
  };
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("orvanel-levelcheck-" + std::to_string(getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The directory is created and removed for each case, so no file from an earlier case is left
    // behind.
    std::filesystem::create_directories(dir);
    std::string path = (dir / c.file).string();
    // The temporary stream is flushed and closed at the end of this statement, before the tool
    // reads the file.
    std::ofstream(path) << c.text;
    CheckerRun run = runChecker("--quiet " + path);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    std::filesystem::remove_all(dir);
  }
  // The loop has removed the directory, so none.chap cannot be read.
  CheckerRun missing = runChecker((dir / "none.chap").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("none.chap: cannot read the file"), std::string::npos) << missing.output;
}

TEST(LevelCheck, AnswersHelpAndBadOptionsWithItsUsage) {
  struct Case {
    const char* args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"--help", 0, ""},
      {"--quiet --help x.chap", 0, ""},
      {"--fast x.chap", 2, "levelcheck: unknown option --fast"},
      {"--levels", 2, "levelcheck: --levels needs a number of levels above 0"},
      {"--levels ten x.chap", 2, "levelcheck: --levels needs a number of levels above 0"},
      {"--levels 0 x.chap", 2, "levelcheck: --levels needs a number of levels above 0"},
      {"", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("levelcheck ") + c.args);
    CheckerRun run = runChecker(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.output.find("usage: levelcheck [--quiet] [--levels N] FILE.chap..."), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // Checks that option words and their values are never treated as file names.
    EXPECT_EQ(run.output.find("cannot read the file"), std::string::npos) << "an option read as a file";
  }
}
