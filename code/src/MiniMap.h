#pragma once

#include <memory>

#include "platform/TileLayer.h"

// A small path sketch of a neighbouring cell: its dot, the half segment back
// towards the current cell and its own exits. The game screen's four sketches
// share one group, so resetting one clears them all. The group must be in a
// tile layer when add() is called.
class MiniMap {
public:
  explicit MiniMap(platform::TileGroupPtr group);
  virtual ~MiniMap() = default;

  platform::TileGroupPtr group;

  // Sketches a cell at (x, y). The first true back flag draws the segment back;
  // left, right, up and down draw the cell's own exits. `red` draws it all red.
  virtual void add(double x, double y, bool left, bool right, bool up, bool down, bool backRight,
                   bool backLeft, bool backDown, bool backUp, bool red = false);
  // Takes every tile out of the group.
  virtual void reset();
};

using MiniMapPtr = std::shared_ptr<MiniMap>;
