// levelcheck: loads every level of chapter files through the game's own readers,
// prints what each level holds and fails, naming the level, on anything that would
// break or spoil play. Every level is played through by the solver: it must be
// winnable from each start cell whatever the random cells do, hold no dead end, and its
// fastest gather phase must fit in half the time budget.
//
//   levelcheck [--quiet] [--levels N] FILE.chap...
//   levelcheck --help
//
// A file named rainbow.chap or shadow.chap is checked as that special labyrinth; any
// other holds the chapter game, which counts N levels (50 unless told).

#include "CellType.h"
#include "Chapter.h"
#include "GameError.h"
#include "LevelSolver.h"
#include "Map.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxTeleports = 19;  // a 20th would share its number with the first mad teleport

struct Checker {
  bool quiet = false;
  int faults = 0;
  int levelCount = Com::LEVELS;

  void fault(const std::string& where, const std::string& what) {
    std::cerr << where << ": " << what << "\n";
    ++faults;
  }
  void info(const std::string& line) const {
    if (!quiet) std::cout << line << "\n";
  }

  // Chapters and levels may lack a key. "(no key)" lets a fault message still name them.
  static std::string keyText(const std::optional<int>& key) { return key ? std::to_string(*key) : "(no key)"; }

  // The empty string fails. So does any character outside ASCII a to z: "Red" and "red2" are both
  // faulted.
  static bool isLowerWord(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  }

  // The level is loaded into a fresh Map, named after the special labyrinth or "check". If loading
  // throws a GameError, one fault is recorded and the level is abandoned. A missing start cell is
  // only a fault: the remaining checks still run, but the solver is skipped.
  void checkLevel(const std::string& where, const LevelRecord& level, const std::string& special) {
    Map grid(special.empty() ? "check" : special, [](int) { return 0; });
    CellRecord* start = nullptr;
    try {
      start = grid.load(level.data);
    } catch (const GameError& e) {
      fault(where, std::string("grid does not load: ") + e.what());
      return;
    }
    if (!start) fault(where, "no start cell");

    std::map<std::string, int> colours;
    // Each name returned by getColors bumps its own count, so the map ends up holding how many
    // cells carry each colour. A count of 1 means that colour has no twin to pair with.
    for (const std::string& c : grid.getColors()) ++colours[c];
    int teleports = 0, means = 0;
    bool exit = false;
    for (const auto& [index, entry] : grid.indexTable) {
      CellType type = entry.cell->type;
      teleports += type == CellType::TELEPORT;
      means += type == CellType::MEAN;
      // An exit counts only if its kind matches the file. A rainbow cell is an exit in
      // rainbow.chap but not in shadow.chap.
      exit |= (special == "rainbow" && type == CellType::RAINBOW) || (special == "shadow" && type == CellType::SHADOW);
    }
    for (const auto& [name, count] : colours) {
      if (!isLowerWord(name)) fault(where, "colour name \"" + name + "\" is not all lower-case letters");
      // Special labyrinths have no colour pairing, so an unpaired colour is a fault only in the
      // chapter game.
      if (count == 1 && special.empty()) fault(where, "colour " + name + " stands on only one cell");
    }
    if (teleports > kMaxTeleports) {
      fault(where, std::to_string(teleports) + " teleports, at most " + std::to_string(kMaxTeleports));
    }
    // Fire can come from neutral cells and mean cells. With 3 neutral and 1 mean cell, 4 fire is
    // available, so m=5 faults while m=4 passes.
    int available = grid.neutralCount + means;
    if (level.masks && *level.masks > available) {
      fault(where, "m=" + std::to_string(*level.masks) + " asks for more fire than its " +
                       std::to_string(available) + " neutral and mean cells give");
    }
    // In a special file, only level 0 is the labyrinth that must hold an exit.
    if (!special.empty() && level.key == 0 && !exit) {
      fault(where, std::string("no exit cell ") + (special == "rainbow" ? "XX" : "AZ"));
    }

    // A timer counts only in the chapter game, and only if the grid itself uses time. A level
    // whose t asks for time its grid cannot run is a fault.
    bool timed = special.empty() && grid.useTime();
    if (special.empty() && level.time && *level.time > 0 && !grid.useTime()) {
      fault(where, "t=" + std::to_string(*level.time) + " but no neutral cell: no timer runs in this level");
    }

    std::ostringstream line;
    line << where << ": " << grid.colTotal << "x" << grid.rowTotal << ", " << grid.indexTable.size() << " cells, kinds";
    for (const CellType& t : grid.getTypes()) line << " " << t.toString();
    line << ", colours";
    if (colours.empty()) line << " none";
    for (const auto& [name, count] : colours) line << " " << name << "(" << count << ")";
    if (special.empty()) {
      SolverRules rules = LevelSolver::rulesOf(level, false);
      // Easy mode lowers required fire by one only above 3: 5 becomes 4, while 3 stays 3.
      int easy = rules.requiredFire > 3 ? rules.requiredFire - 1 : rules.requiredFire;
      bool ownFire = level.masks && *level.masks > 0;
      line << ", fire " << rules.requiredFire << (ownFire ? " (m)" : "") << " (easy " << easy << ")";
    }
    // The summary line is printed only after solving, so the solver's figures are appended to the
    // same line.
    if (start) solveLevel(where, level, special, timed, line);
    info(line.str());
  }

  static std::string range(int low, int high) {
    return low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high);
  }

  // The solver loads its own copy of the grid from level.data. Its faults are passed on as they
  // are. Each winnable start feeds the level's ranges, while an unwinnable start is faulted and
  // left out of them.
  void solveLevel(const std::string& where, const LevelRecord& level, const std::string& special, bool timed,
                  std::ostringstream& line) {
    LevelSolver solver(level.data, LevelSolver::rulesOf(level, !special.empty()));
    LevelReport report = solver.check(level);
    for (const std::string& f : report.faults) fault(where, f);
    if (report.starts.empty()) return;
    Map& grid = solver.grid();
    // The sentinels 1 << 30 and 0 or -1 are overwritten by the first winnable start. If no start
    // wins, movesHigh stays at -1.
    int budgetLow = 1 << 30, budgetHigh = 0, padLow = 1 << 30, padHigh = 0;
    int movesLow = 1 << 30, movesHigh = -1, luckyLow = 1 << 30;
    double gatherHigh = 0, ratioHigh = 0;
    for (const StartReport& s : report.starts) {
      const CellRecord* cell = grid.getCell(s.cell)->cell;
      std::string from = "from the start at row " + std::to_string(cell->i + 1) + " column " + std::to_string(cell->j + 1);
      if (!s.winnable) {
        // A negative luckyMoves means not even the best draws reach a win. Otherwise a win exists,
        // but chance can cut it off.
        fault(where, "cannot be won " + from + (s.luckyMoves < 0 ? ": no way leads to a win"
                                                                   : ": a random cell can lead where no win is possible"));
        continue;
      }
      budgetLow = std::min(budgetLow, s.budget);
      budgetHigh = std::max(budgetHigh, s.budget);
      padLow = std::min(padLow, s.padBudget);
      padHigh = std::max(padHigh, s.padBudget);
      movesLow = std::min(movesLow, s.moves);
      movesHigh = std::max(movesHigh, s.moves);
      luckyLow = std::min(luckyLow, s.luckyMoves);
      gatherHigh = std::max(gatherHigh, s.gatherSeconds);
      if (timed) {
        // The limit is half the gamepad budget. For example, 12 s of gathering against a 20 s
        // budget gives a ratio of 0.6, and since 24 > 20 it is a fault.
        ratioHigh = std::max(ratioHigh, s.gatherSeconds / s.padBudget);
        if (s.gatherSeconds * 2 > s.padBudget) {
          std::ostringstream text;
          text << "the fastest gather phase " << from << " takes " << s.gatherSeconds
               << " s, more than half the gamepad's budget of " << s.padBudget << " s";
          fault(where, text.str());
        }
      }
    }
    // No start was winnable, so there is no range to print.
    if (movesHigh < 0) return;
    if (timed) {
      line << ", time " << range(budgetLow, budgetHigh) << " s (gamepad " << range(padLow, padHigh) << " s)";
    } else {
      line << ", no timer";
    }
    line << ", fastest win " << range(movesLow, movesHigh) << " moves (at best " << luckyLow << ")";
    if (timed) {
      // std::fixed stays set on the stream, so setprecision(0) prints the ratio as a whole
      // percentage.
      line << ", gather " << std::fixed << std::setprecision(1) << gatherHigh << " s = " << std::setprecision(0)
           << ratioHigh * 100 << " % of the budget";
    }
    line << ", " << report.states << " states";
  }

  // The file stem alone selects the rules: "rainbow" or "shadow" checks a special labyrinth, and
  // any other name checks the chapter game. The stem is also passed to getChapters.
  void checkFile(const std::string& path) {
    std::string stem = std::filesystem::path(path).stem().string();
    std::string special = stem == "rainbow" || stem == "shadow" ? stem : "";
    std::error_code error;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in && std::filesystem::is_regular_file(path, error)) text << in.rdbuf();
    // The test is repeated after reading, so a path that is not a regular file is refused even if
    // the stream opened.
    if (!in || !std::filesystem::is_regular_file(path, error)) {
      fault(path, "cannot read the file");
      return;
    }
    std::vector<ChapterRecord> chapters;
    try {
      chapters = Chapter::getChapters(stem, text.str());
    } catch (const GameError& e) {
      fault(path, std::string("does not load: ") + e.what());
      return;
    }
    if (chapters.empty()) fault(path, "holds no chapter");

    // Winning a chapter's last level asks for the chapter with the next key.
    for (size_t c = 0; c < chapters.size(); ++c) {
      // Only the first chapter out of sequence is reported, because the loop stops there.
      if (chapters[c].key != int(c) + 1) {
        fault(path, "chapter keys are not 1, 2, 3 ...: chapter " + std::to_string(c + 1) + " has key " +
                        keyText(chapters[c].key));
        break;
      }
    }
    // Play order and the total level count apply only to the chapter game.
    if (special.empty()) {
      checkPlayOrder(path);
      size_t total = 0;
      // A chapter without a level list counts as zero levels here. It is faulted separately below.
      for (const ChapterRecord& chapter : chapters) total += chapter.levels ? chapter.levels->size() : 0;
      if (int(total) != levelCount) {
        fault(path, "holds " + std::to_string(total) + (total == 1 ? " level" : " levels") + "; the chapter game counts " +
                        std::to_string(levelCount));
      }
    }

    bool specialLevel = false;
    for (const ChapterRecord& chapter : chapters) {
      std::string chapterWhere = path + " chapter " + keyText(chapter.key);
      if (!chapter.levels || chapter.levels->empty()) {
        fault(chapterWhere, "has no level");
        continue;
      }
      const std::vector<LevelRecord>& levels = *chapter.levels;
      // The loop condition skips this check in special files, whose labyrinth is level 0.
      for (size_t l = 0; l < levels.size() && special.empty(); ++l) {
        if (levels[l].key != int(l) + 1) {
          fault(chapterWhere, "level keys are not 1 to " + std::to_string(levels.size()) + ": level " +
                                  std::to_string(l + 1) + " has key " + keyText(levels[l].key));
          break;
        }
      }
      for (const LevelRecord& level : levels) {
        // Records whether the first chapter holds a level 0, which special files must have.
        specialLevel |= chapter.key == Chapter::FIRSTCHAPTER && level.key == 0;
        checkLevel(chapterWhere + " level " + keyText(level.key), level, special);
      }
    }
    if (!special.empty() && !specialLevel) fault(path, "lacks chapter 1, level 0, the " + special + " labyrinth");
  }

  // Replays count levels by their place in the file, so the level elements must stand
  // in the order the chapter game plays them.
  void checkPlayOrder(const std::string& path) {
    // No file text is passed in. The loop asks Chapter::getChapterInfo for index 0 upward until it
    // returns nothing, so this runs after getChapters has loaded the file. Each entry must come
    // strictly after the one before it: (3,1) after (2,5) passes, while a repeated (2,3) faults.
    // Only the first such pair is reported.
    std::optional<LevelIndexEntry> previous;
    for (int i = 0; auto entry = Chapter::getChapterInfo(i); ++i) {
      if (previous && (entry->chapter < previous->chapter ||
                       (entry->chapter == previous->chapter && entry->level <= previous->level))) {
        fault(path + " chapter " + keyText(entry->chapter) + " level " + keyText(entry->level),
              "stands after chapter " + keyText(previous->chapter) + " level " + keyText(previous->level) +
                  ": level elements are not in play order");
        return;
      }
      previous = entry;
    }
  }
};

// A whole decimal number above 0, or none.
std::optional<int> positiveNumber(std::string_view text) {
  // The whole text must be consumed. "12x", "", "0", "-3" and numbers too large for an int all
  // give no value.
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n <= 0) return std::nullopt;
  return n;
}

constexpr std::string_view kUsage = "usage: levelcheck [--quiet] [--levels N] FILE.chap...\n";

// Exit status 2 means bad usage, 1 means faults were found, and 0 means no fault.
int usageError(const std::string& what) {
  std::cerr << "levelcheck: " << what << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Checker checker;
  std::vector<std::string> files;
  // "--levels" takes the next argument as its value, and a missing value is a usage error.
  // Anything longer than one character that starts with "-" is an unknown option. A lone "-" is
  // taken as a file name.
  for (int a = 1; a < argc; ++a) {
    std::string arg = argv[a];
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--quiet") {
      checker.quiet = true;
    } else if (arg == "--levels") {
      std::optional<int> count = a + 1 < argc ? positiveNumber(argv[++a]) : std::nullopt;
      if (!count) return usageError("--levels needs a number of levels above 0");
      checker.levelCount = *count;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usageError("unknown option " + arg);
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  // Every file is checked even after a fault, and faults are totalled across all of them before
  // the exit status is chosen.
  for (const std::string& file : files) checker.checkFile(file);
  if (checker.faults > 0) {
    std::cerr << "levelcheck: " << checker.faults << (checker.faults == 1 ? " fault\n" : " faults\n");
    return 1;
  }
  return 0;
}
