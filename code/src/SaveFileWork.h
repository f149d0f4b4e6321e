#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// What the save's worker thread does with the save file for one request of the
// run's, and what it found: it looks at what stands at the path; sets aside what was
// read and is no save; leaves a file it cannot open where it is; joins into the slot
// it writes the progress of a file some other copy changed and of a slot an earlier
// run kept beside the file; writes; and when a write fails, looks at the path again
// and tries once more when what stood in the way could be set aside. Two copies of
// the game take turns at this, through a lock beside the file. It holds no
// state of its own between requests: the run's owner (`Save`) decides what to ask.
class SaveFileWork {
public:
  using Json = nlohmann::ordered_json;

  struct Request {
    // The run, counted from the process's start: an outcome for an earlier run is dropped.
    int run = 0;
    // The run's erases so far: progress joined before the last one is not the run's.
    int erases = 0;
    // The slot to write; none: only look (the run's first read).
    std::optional<Json> slot;
    // Write only where the file is not what the run last read or wrote.
    bool onlyIfChanged = false;
    // The file's bytes as the run last read or wrote them; none: never.
    std::optional<std::string> known;
    // False after an erase that the file has not seen: nothing read joins the run.
    bool join = true;
    // The defaults the run started from, while the file has never given it a slot:
    // the file's settings replace those still at them.
    std::optional<Json> runDefaults;
    // The run ends: where the file cannot take the slot, it is kept beside it.
    bool keepBeside = false;
  };

  enum class Found { Nothing, Slot, Damaged, Unopened };

  struct Outcome {
    int run = 0;
    int erases = 0;
    Found found = Found::Nothing;
    // Damaged, Unopened: why.
    std::string why;
    // The file's slot, read (Found::Slot).
    std::optional<Json> fileSlot;
    // The file's bytes as this outcome leaves them (read, or written).
    std::optional<std::string> fileBytes;
    // The file is not what the run last read or wrote.
    bool changed = false;
    // The slot an earlier run kept beside the file, and whether that run had erased.
    std::optional<Json> held;
    bool heldAfterErase = false;
    // What joined the slot written (or would have, for a look), in order.
    std::vector<Json> joined;
    // Where what was no save was set aside; or it could not be.
    std::optional<std::string> setAsideAs;
    bool setAsideFailed = false;
    // The slot now in the file.
    std::optional<Json> written;
    // Why the write failed.
    struct Failure {
      int code = 0;
      bool tooLarge = false;
      std::string why;
    };
    std::optional<Failure> failed;
    // The slot was kept beside the file, as heldPath(); or why it could not be.
    bool keptBeside = false;
    std::string besideWhy;
  };

  static Outcome run(const Request& request);
  // Where a slot that could not go into the file is kept until the file reads.
  static std::string heldPath();
  // In a child process just forked: lets go of the turn at the file the parent's
  // work holds now.
  static void dropTurnAfterFork();

private:
  static void look(const Request& request, Outcome& out);
  static void write(Json slot, Outcome& out);
  static void keepBeside(const Json& slot, bool afterErase, Outcome& out);
};
