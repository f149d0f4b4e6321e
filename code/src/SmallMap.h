#pragma once

#include <memory>

#include "platform/TileLayer.h"

// A dot at each edge of the screen behind which the current cell has a
// neighbour, plain or red. The group must already be in a tile layer.
class SmallMap {
public:
  static constexpr int MARGIN = 8;

  // Adds the eight dots, visible, to the group.
  SmallMap(platform::TileGroupPtr group, bool enabled);
  virtual ~SmallMap() = default;

  platform::TileGroupPtr group;
  bool enabled;
  platform::TileSpritePtr block_left, block_right, block_up, block_down;
  platform::TileSpritePtr block_left_red, block_right_red, block_up_red, block_down_red;

  // Show that side's red dot when `red`, else its plain one; other sides stay.
  virtual void up(bool red = false);
  virtual void down(bool red = false);
  virtual void right(bool red = false);
  virtual void left(bool red = false);
  // Hides all eight dots.
  virtual void reset();
  // Takes every child out of the group.
  virtual void cleanup();
};

using SmallMapPtr = std::shared_ptr<SmallMap>;
