#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Save.h"

namespace testing_support {

// The ways a player's save folder refuses a save, made real on this machine for as
// long as a BlockedSave lives (or until clear()):
// - ReadOnlyFolder: the save folder allows no writing;
// - FullDisk: every write into a temporary save file finds no space left (the save's
//   disk is a TestDisk meanwhile);
// - FolderInTheWay: a folder stands at every name the temporary file could take
//   (the disk hands out one number only meanwhile);
// - FolderIsAFile: a file has taken the save folder's place (the folder and its
//   save are kept aside meanwhile);
// - UnreadableInReadOnlyFolder: the save file allows no reading, in a save folder
//   that allows no writing;
// - UnsearchableFolder: the save folder cannot be searched (its search bits off), so
//   nothing in it can be read, written or even looked at;
// - UnreadableFile: the save file allows no reading, in a folder that allows writing;
// - NoDescriptorsLeft: the process has used up the file descriptors it may open
//   (never made under the sanitizers, whose runtime needs descriptors of its own).
// The save folder is that of the current HOME and must exist already. A test run
// as root has its permission override lowered on this thread (and on the save's own
// thread for each call it makes on the disk) while a folder or
// file refuses it, since root would read and write there anyway.
enum class Blockage {
  ReadOnlyFolder,
  FullDisk,
  FolderInTheWay,
  FolderIsAFile,
  UnreadableInReadOnlyFolder,
  UnsearchableFolder,
  UnreadableFile,
  NoDescriptorsLeft
};

class BlockedSave {
public:
  explicit BlockedSave(Blockage kind);
  ~BlockedSave();
  BlockedSave(const BlockedSave&) = delete;
  BlockedSave& operator=(const BlockedSave&) = delete;

  // Clears the way: the save folder is as it was.
  void clear();
  // Whether the blockage is real here: a machine without /dev/full, or one whose
  // root keeps its permission override, cannot make every blockage.
  bool holds() const;
  // The trouble a save finds in this blockage (a load that cannot read the file in
  // place tells its own: Unopened).
  static Save::WriteTrouble trouble(Blockage kind);
  // Where the save file waits while a file has taken its folder's place.
  std::string keptFile() const;
  static const char* name(Blockage kind);

private:
  Blockage kind_;
  std::string folder_;
  bool blocked_ = false;
  bool lowered_ = false;
  // NoDescriptorsLeft: the descriptors taken, and the limit they were taken under.
  std::vector<int> taken_;
  unsigned long long openLimit_ = 0;
  // FullDisk, FolderInTheWay: the disk in the save's place, and the folder in the way.
  std::unique_ptr<class DiskInUse> disk_;
  std::string inTheWay_;
};

}  // namespace testing_support
