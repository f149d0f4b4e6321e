#pragma once

#include <string>

#include "Save.h"

namespace testing_support {

// The ways a player's save folder refuses a save, made real on this machine for as
// long as a BlockedSave lives (or until clear()):
// - ReadOnlyFolder: the save folder allows no writing;
// - FullDisk: every write into the save file's temporary file finds no space left
//   (it leads to /dev/full, in a folder that keeps it there);
// - FolderInTheWay: a folder stands where the temporary file would be written;
// - FolderIsAFile: a file has taken the save folder's place (the folder and its
//   save are kept aside meanwhile).
// The save folder is that of the current HOME and must exist already. A test run
// as root has its permission override lowered on this thread while a folder
// refuses writing, since root would write there anyway.
enum class Blockage { ReadOnlyFolder, FullDisk, FolderInTheWay, FolderIsAFile };

class BlockedSave {
public:
  explicit BlockedSave(Blockage kind);
  ~BlockedSave();
  BlockedSave(const BlockedSave&) = delete;
  BlockedSave& operator=(const BlockedSave&) = delete;

  // Clears the way: the save folder is as it was.
  void clear();
  // Whether the folder really refuses writing here: a machine without /dev/full,
  // or one whose root keeps its permission override, cannot make every blockage.
  bool holds() const;
  // The trouble the game finds in this blockage.
  static Save::WriteTrouble trouble(Blockage kind);
  static const char* name(Blockage kind);

private:
  Blockage kind_;
  std::string folder_;
  bool blocked_ = false;
  bool lowered_ = false;
};

}  // namespace testing_support
