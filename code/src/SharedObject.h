#pragma once

#include <optional>
#include <string>

#include "GameError.h"

// Keeps one named text per user on disk: the save file. A secure file holds the text
// as a string token of the generic serialisation, enciphered with `Tea` under `KEY`
// and compressed with zlib at level 3; an insecure one holds the string token as is.
// A save goes to a temporary file beside the file, created exclusively under a name
// no other copy of the game can hold, locked, synced and then renamed over the old
// file, so a crash or a full disk never leaves half a save, and two copies of the
// game saving at once never meet in one file. A save file that is a link is written
// through it: the file it leads to is replaced and the link stays. Reading takes only
// a regular file, never waits on what stands at the path, and reads no more than a
// save file can be. Every call on the disk goes through `SaveDisk`.
class SharedObject {
public:
  // The cipher's key string; a build setting, the same for writing and reading.
  static const std::string KEY;

  // The steps of a save on disk, in order: the temporary file created, the bytes
  // written to it, it synced and closed, it renamed over the file.
  enum class WriteStep { Begun, Written, Synced, Replaced };
  // Called after each step of every save when set (never in the game): tests stop or
  // kill a save at a known step.
  static void (*afterWriteStep)(WriteStep step);

  // A file access that failed; the system's error number tells why.
  class FileError : public GameError {
  public:
    FileError(const std::string& message, int code) : GameError(message), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
  };
  // The file could not be written (a folder that refuses writing, a full disk,
  // something in the way), or the save was refused for its size (`tooLarge`).
  class WriteError : public FileError {
  public:
    WriteError(const std::string& message, int code, bool tooLarge = false)
        : FileError(message, code), tooLarge_(tooLarge) {}
    bool tooLarge() const { return tooLarge_; }

  private:
    bool tooLarge_;
  };
  // The file could not be opened or read now (a permission on it or a folder on the
  // way, no descriptors left, an I/O error): what it holds is unknown, not damaged.
  class ReadError : public FileError {
  public:
    using FileError::FileError;
  };

  // The largest file a save can be; a file larger than this is no save. A real
  // save is a few kilobytes.
  static constexpr size_t MAX_FILE_BYTES = size_t(256) << 10;

  // Throws WriteError when the file cannot be written; the file is then as before.
  // A text whose file would pass MAX_FILE_BYTES is refused (EFBIG, tooLarge): it
  // could never be read back. The bytes written.
  static std::string save(const std::string& name, const std::string& data, bool secure = true);
  // The same at any path: the file's bytes for `data`, written whole or not at all.
  static std::string saveAt(const std::string& path, const std::string& data, bool secure = true);
  // The stored text, or no value when there is no file. Throws ReadError when the
  // file cannot be opened or read now, and GameError when what was read is no save
  // (not zlib, damaged, not a string token) or what stands at the path is no regular
  // file, or is larger than MAX_FILE_BYTES. Temporary files that interrupted saves
  // left beside the file, and that no running copy of the game is writing, are
  // removed first.
  static std::optional<std::string> restore(const std::string& name, bool secure = true);
  // The bytes of the regular file at `path`, or no value when nothing is there; the
  // same errors as restore for what cannot be opened or is no regular file.
  static std::optional<std::string> readBytes(const std::string& path);
  // Removes the temporary files beside `path` that saves cut short left behind and
  // that no running copy of the game holds locked.
  static void removeLeftovers(const std::string& path);
  // Moves whatever stands at the file's path aside, as the file's name followed by
  // ".unreadable" (or "-2", "-3", ... where that name is taken; an existing name is
  // never replaced). The name it is kept under; an empty name when nothing is there;
  // no value when it cannot be moved.
  static std::optional<std::string> setAside(const std::string& name);
  // How the name of every temporary file of a save of `path` begins; a number no
  // other copy can foresee follows it.
  static std::string tempPrefix(const std::string& path);
  // Where a save of `path` is written: the file a link at `path` leads to (through
  // every link on the way), else `path` itself.
  static std::string writeTarget(const std::string& path);

  static std::string getFilePath(const std::string& name);
  static std::string oldFilePath(const std::string& name);
  // Whether `path` exists; creates its missing folders on the way.
  static bool checkDir(const std::string& path);
  static void fixSave(const std::string& name);
  static void clear(const std::string& name);

  // The file's bytes for a text, and the text of a file's bytes (the pipeline of
  // save and restore without the file).
  static std::string encode(const std::string& data, bool secure = true);
  // Throws ReadError when memory runs out on the way: the file is not damaged.
  static std::string decode(const std::string& bytes, bool secure = true);
};
