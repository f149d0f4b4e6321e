#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CellType.h"

// The game's single save slot: progress, the mask gallery, hint counters and every
// setting, as one JSON object kept in `curSlot` and written whole to the save store
// whenever something in it should last. A slot read from a file holds exactly what
// the file held, so every read goes through the typed accessors of `Record`: a key
// that is missing, null or of another type reads as 0, false or no value.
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

  // Where the run's slot stands against the file at the save path. A write goes to
  // the file only from InStep or Held; from Unopened or Damaged the file is looked at
  // again first, and written over only once it reads or has been set aside.
  enum class FileState {
    // The file holds the run's slot, or the run has not read or written yet.
    InStep,
    // A write failed: the slot lives in memory and the file is as it was; every
    // later write, load and the run's end try again.
    Held,
    // The file could not be opened or read now (a permission, no descriptors left,
    // an I/O error): what it holds is unknown, so nothing is written at its path and
    // every later write, load and the run's end try to read it first. Once it reads,
    // its progress joins the run's.
    Unopened,
    // The file was read and is no save, and could not be set aside yet: nothing is
    // written over it, and every later write, load and the run's end look at it
    // again (a good save put back meanwhile is taken, not set aside).
    Damaged,
  };
  static FileState fileState() { return state_; }
  // Whether the run's newest slot lives only in memory.
  static bool holdsUnsaved() { return state_ != FileState::InStep; }

  // Reads the file into `curSlot`. Only the first load of a run starts from the
  // defaults when there is no usable file (and writes them); later in the run the
  // slot in memory is the truth: a file that has gone or cannot be read takes nothing
  // from it, and a slot held in memory is written as soon as the way is clear. A file
  // read and found to be no save is set aside as "<file>.unreadable" before anything
  // is written in its place. Throws nothing.
  static void load();
  // Writes the slot with `curChapter` and `curLevel` replaced; `curSlot` keeps its own.
  // A file that cannot be written stops nothing: the slot is held in memory, the
  // cause is logged, the player told, and the next write that works writes it.
  static void save(int chapter, int level);
  static void saveSettings();
  // The game ends: what is held is written if it can be; if not, that is logged.
  static void endRun();

  // Why the slot is not on disk, in the few words the player is told.
  // Unopened: the file in place cannot be read now; Unreadable: it was read, is no
  // save, and cannot be set aside yet.
  enum class WriteTrouble { ReadOnly, DiskFull, InTheWay, Other, Unreadable, Unopened };
  static WriteTrouble troubleOf(int errorCode);
  // The trouble to tell the player about, once until a write works again: the screen
  // on show says that progress is kept in memory. A write that works before it is
  // taken drops it: that trouble is over.
  static std::optional<WriteTrouble> takeWriteNotice();
  // Where a save file that was no save was set aside while the run had no other
  // progress, once: the player is told that the game starts anew and where the old
  // file is.
  static std::optional<std::string> takeSetAsideNotice();
  // Forgets the held slot and the troubles met: a new run.
  static void forgetRun();
  // A new slot with every default; writes nothing. Needs a current language.
  static void reset();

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

private:
  // What stands at the save path, read now.
  struct Found;
  static Found examine();
  static void write(const Json& slot);
  // Makes `text` the run's slot and writes it where the file allows.
  static void writeStored(std::string text);
  // Unopened or Damaged: looks at the file again. A file that reads joins the run;
  // one that is no save is set aside. True when nothing at the path stands in the
  // way of a write any more.
  static bool settle();
  // The progress of a save that reads again, added to the run's.
  static void takeIntoRun(const Json& fromFile);
  // Sets the damaged file aside; false, and the state Damaged, when it cannot be.
  enum class Moment { AtStart, InRun, Later };
  static bool setAside(const std::string& why, Moment when);
  static void cannotOpen(const std::string& why, Moment when);
  static void cannotWrite(const std::string& why, WriteTrouble trouble);
  static void tell(WriteTrouble trouble);
  // A write worked: the troubles met so far are over, a notice not yet shown is
  // dropped, and a trouble that comes again is told and logged again.
  static void troublesOver();
  // On standard error and in the error log, once until the troubles are over.
  static void reportOnce(const std::string& text);
  // The defaults of a new slot. Needs a current language.
  static Json defaults();

  static inline FileState state_ = FileState::InStep;
  // The stored form of the run's newest slot: as read, written or held. Empty until
  // the run's first load or write.
  static inline std::optional<std::string> runSlot_;
  // The defaults the run started from, when no file gave it its slot: the settings
  // the player has changed from them win over a file that reads later.
  static inline std::optional<Json> startDefaults_;
  // The file has held the run's slot at some time in the run (read or written): what
  // it holds then is this run's, not progress of its own.
  static inline bool fileKnown_ = false;
  // The cause of the last write that failed, or why the file cannot be read.
  static inline std::string lastFailure_;
  static inline std::optional<WriteTrouble> notice_;
  static inline bool noticeGiven_ = false;
  static inline std::optional<std::string> setAsideNotice_;
  // What is already in the error log since the troubles began.
  static inline std::vector<std::string> logged_;
};
