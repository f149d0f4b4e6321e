#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CellType.h"
#include "SaveFileWork.h"

// The game's single save slot: progress, the mask gallery, hint counters and every
// setting, as one JSON object kept in `curSlot` and written whole to the save store
// whenever something in it should last. A slot read from a file holds exactly what
// the file held, so every read goes through the typed accessors of `Record`: a key
// that is missing, null or of another type reads as 0, false or no value.
//
// Save is also the one owner of the run's slot against its file: the newest slot,
// what the file was last seen to hold and the file's state change only here, one
// place per event (a load, a save, an erase, an outcome of the file's work, the
// end), and every message the player or the log gets about the save is built in
// `apply`, `poll` and `finishRun`. The file's work itself runs on `SaveWorker`'s
// thread (`SaveFileWork`), through `SaveDisk`.
class Save {
public:
  using Json = nlohmann::ordered_json;

  // Null until load() runs.
  static inline Json curSlot;
  static inline const std::string name = "quillmere_masks";

  // Typed access to the slot itself or to one of its nested records. A Record only
  // names where it looks, so it stays valid when `curSlot` is replaced.
  class Record {
  public:
    int getInt(const std::string& key) const;
    bool getBool(const std::string& key) const;
    double getFloat(const std::string& key) const;
    std::optional<std::string> getString(const std::string& key) const;
    // Elements of another type are left out.
    std::vector<int> getIntArray(const std::string& key) const;
    std::vector<std::string> getStringArray(const std::string& key) const;
    bool isNull(const std::string& key) const;
    // Sets a key, making the record (and the slot) an object first if it is not.
    void set(const std::string& key, Json value) const;

  private:
    friend class Save;
    explicit Record(std::string nested) : nested_(std::move(nested)) {}
    const Json* find(const std::string& key) const;
    std::string nested_;  // "" for the slot itself
  };

  static Record slot() { return Record(""); }
  static Record settings() { return Record("settings"); }
  static Record tutorial() { return Record("curTutorial"); }

  // Where the run's slot stands against the file at the save path. The file's work
  // is done by a thread of its own (`SaveWorker`): the frame loop hands it the
  // newest slot and takes what it found between frames, so nothing here waits on
  // the disk. A write reaches the file only once nothing at the path stands in its
  // way; a file that cannot be opened or was no save is looked at again before
  // every write.
  enum class FileState {
    // The run's first read has not answered yet: the run goes on from the defaults,
    // as for a file that cannot be opened now, and the file joins once it answers.
    Unheard,
    // The file holds the run's slot, or a write of it is on its way.
    InStep,
    // A write failed: the slot lives in memory and the file is as it was; every
    // later write, load and the run's end try again.
    Held,
    // The file could not be opened or read now: what it holds is unknown, so nothing
    // is written at its path. Once it reads, its progress joins the run's.
    Unopened,
    // The file was read and is no save, and could not be set aside yet: nothing is
    // written over it (a good save put back meanwhile is taken).
    Damaged,
  };
  static FileState fileState() { return state_; }
  // Whether the run's newest slot is not known to be in the file: not yet written,
  // on its way, or kept from the file by a trouble.
  static bool holdsUnsaved();

  // The run's first load asks for the file and starts from the defaults (written
  // once the file is found missing); the file's slot takes their place once it
  // answers. Later in the run the slot in memory is the truth, with the place to
  // continue that the last save set: a file some other copy changed joins it, and a
  // slot held in memory is written as soon as the way is clear. Throws nothing.
  static void load();
  // Writes the slot with `curChapter` and `curLevel` replaced; `curSlot` keeps its own.
  // A file that cannot be written stops nothing: the slot is held in memory, the
  // cause is logged, the player told, and the next write that works writes it.
  static void save(int chapter, int level);
  static void saveSettings();
  // Takes what the file's work found since the last call (the run's slot, what is
  // to be told), notices a disk that has not answered for a few seconds, and hands
  // on what is to be written next. Between frames; the operations above call it too.
  static void poll();
  // The run's first read has answered, or has been waited for long enough: the
  // loading screen goes on from here.
  static bool startSettled();

  // The game ends: the last write is asked for, and the run holds on until it is
  // done (runEnded) or the quit's wait is over; finishRun then logs whatever could
  // not be saved, saying what became of it. endRunNow does all three for endings
  // that run no more frames, waiting QUIT_WAIT seconds at most; `giveUp` ends the
  // wait sooner (a second Ctrl-C).
  static void endRun();
  static bool runEnded();
  static void finishRun();
  static void endRunNow(const std::function<bool()>& giveUp = nullptr);
  // Waits for the file work asked for so far and takes its outcome; gives up after
  // `realSeconds`, when `giveUp` answers true, or while the disk holds a call back
  // on purpose (tests). True when no file work is left.
  static bool awaitFileWork(std::optional<double> realSeconds = std::nullopt,
                            const std::function<bool()>& giveUp = nullptr);

  // How long a disk may take before the player is told it does not answer, the
  // loading screen waits for the run's first read, and a quit waits for the last
  // write; seconds of the game's clock.
  static constexpr double FEW_SECONDS = 3.0;
  static constexpr double QUIT_WAIT = 3.0;

  // Why the slot is not on disk, in the few words the player is told.
  // Unopened: the file in place cannot be read now; Unreadable: it was read, is no
  // save, and cannot be set aside yet; NoAnswer: the disk has not answered for a few
  // seconds; TooLarge: the save would be larger than a save file can be.
  enum class WriteTrouble { ReadOnly, DiskFull, InTheWay, Other, Unreadable, Unopened, NoAnswer, TooLarge };
  static WriteTrouble troubleOf(int errorCode);
  // The trouble to tell the player about, once until a write works again: the screen
  // on show says that progress is kept in memory. A write that works before it is
  // taken drops it: that trouble is over.
  static std::optional<WriteTrouble> takeWriteNotice();
  // A save file that was no save, set aside while the run had no progress from it:
  // where it is kept, and whether the run starts anew (it had no progress of its own
  // yet either). Once.
  struct SetAside {
    std::string keptAs;
    bool startsAnew = true;
    bool operator==(const SetAside&) const = default;
  };
  static std::optional<SetAside> takeSetAsideNotice();
  // Forgets the run: a new start of the game.
  static void forgetRun();
  // A new slot with every default; writes nothing. Needs a current language. The
  // player's erase: progress read from before it never joins the run.
  static void reset();

  // The join of a save file's progress (or a slot kept beside it) and the run's:
  // what either has won, met or opened. The place to continue and the replay choice
  // come from the one further on (the run's where neither is). Settings are the
  // run's, but for those it still has at `runDefaults` (the defaults it started
  // from), which the file's replace.
  static Json joined(const Json& file, const Json& run, const std::optional<Json>& runDefaults);
  // A slot's JSON text; no value unless it is an object of sensible depth.
  static std::optional<Json> parse(const std::string& text);

  static bool isVeryFirstPlay();
  static bool maskGalleryEnabled();
  static bool isShadow();
  static bool hasRainbowAccess();
  static void grantRainbowAccess();
  static void revokeRainbowAccess();
  static void rainbowDone();
  static void shadowDone();
  static bool existMask(const CellType& kind);
  // False when the kind is already in the gallery; else adds it and writes the slot.
  static bool addMask(const CellType& kind);
  // One key for every teleport, whatever its number.
  static std::string galleryKey(const CellType& kind);

  // Selects the saved language. A saved code without a table counts as no saved
  // language: it is cleared in memory (so the chooser appears) and reported on
  // standard error.
  static void selectSavedLanguage();

  // The slot's stored form: the fourteen keys in their fixed order, compact JSON.
  static std::string stored(const Json& slot);
  static Json storedForm(const Json& slot);

private:
  static void write(const Json& slot);
  static void post();
  static void apply(const SaveFileWork::Outcome& outcome);
  // The run has news for the file: its slot is not what the file last held (or,
  // for a file never heard from, not the defaults it started from).
  static bool runHasNews();
  // One message per trouble: the player is told once until a write works again,
  // and the log gets each trouble (a kind and the system's error number) once.
  static void trouble(WriteTrouble kind, int code, const std::string& logged);
  static void tell(WriteTrouble trouble);
  static void troublesOver();
  static std::string fileNamed();
  // The defaults of a new slot. Needs a current language.
  static Json defaults();

  static inline FileState state_ = FileState::InStep;
  // The run, counted from the process's start, and whether it has begun (its first load).
  static inline int run_ = 0;
  static inline bool begun_ = false;
  // The run's newest slot, as the file should hold it.
  static inline Json slot_;
  // What the file held when the run last read or wrote it: its bytes and its slot.
  static inline std::optional<std::string> fileBytes_;
  static inline std::optional<Json> onDisk_;
  // The defaults the run started from, while the file has never given it a slot.
  static inline std::optional<Json> startDefaults_;
  // The run's erases; until a write after the last one lands, nothing read joins.
  static inline int erases_ = 0;
  static inline bool erasePending_ = false;
  // A write is wanted; a look at the file is wanted; a request is with the worker
  // (since when, and whether it has been found slow).
  static inline bool dirty_ = false;
  static inline bool lookWanted_ = false;
  static inline bool inFlight_ = false;
  static inline double sentAt_ = 0;
  static inline bool slowNoted_ = false;
  static inline double startAskedAt_ = 0;
  // The run is ending, is over; the last request kept the slot beside the file.
  static inline bool ending_ = false;
  static inline bool finished_ = false;
  static inline bool keptBeside_ = false;
  // Why the slot is not in the file, for the run's last word.
  static inline std::string lastWhy_;
  static inline std::optional<WriteTrouble> notice_;
  static inline bool noticeGiven_ = false;
  static inline std::optional<SetAside> setAsideNotice_;
  // The troubles already in the error log since the troubles began.
  static inline std::vector<std::pair<WriteTrouble, int>> logged_;
};
