#pragma once

#include <optional>
#include <string>

#include "GameError.h"

// Keeps one named text per user on disk: the save file. A secure file holds the text
// as a string token of the generic serialisation, enciphered with `Tea` under `KEY`
// and compressed with zlib at level 3; an insecure one holds the string token as is.
// A save goes to a temporary file in the same folder, which is synced and then
// renamed over the old file, so a crash or a full disk never leaves half a save.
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

  // The file could not be written: the system's error number tells why (a folder
  // that refuses writing, a full disk, something in the way).
  class WriteError : public GameError {
  public:
    WriteError(const std::string& message, int code) : GameError(message), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
  };

  // Throws WriteError when the file cannot be written; the file is then as before.
  static void save(const std::string& name, const std::string& data, bool secure = true);
  // The stored text, or no value when there is no file. Throws GameError when the
  // file cannot be read back (not zlib, damaged, not a string token) or at all, or
  // when a folder on the way cannot be made or searched. A temporary file that an interrupted
  // save left beside the file is removed first.
  static std::optional<std::string> restore(const std::string& name, bool secure = true);

  static std::string getFilePath(const std::string& name);
  static std::string oldFilePath(const std::string& name);
  // Whether `path` exists; creates its missing folders on the way.
  static bool checkDir(const std::string& path);
  static void fixSave(const std::string& name);
  static void clear(const std::string& name);

  // The file's bytes for a text, and the text of a file's bytes (the pipeline of
  // save and restore without the file).
  static std::string encode(const std::string& data, bool secure = true);
  static std::string decode(const std::string& bytes, bool secure = true);
};
