#pragma once

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/TileLayer.h"

// The row of colours still to confirm along the bottom of the game screen, one
// tile per colour, re-centred as colours go; the colour of an open pair gets a
// small flame above its tile. The tiles live in a group of the screen's interface
// layer (the group must be in a tile layer before draw() or update()). A disabled
// bar (the special labyrinths) does nothing and never reports a win.
class ColorBar {
public:
  ColorBar(const std::vector<std::string>& colours, platform::TileGroupPtr group, bool enabled = true);
  virtual ~ColorBar() = default;

  // The y of the row, set by draw(); the timer bar is placed by it.
  double y = 0;
  // The lowest the tiles may reach: the row rises above what lies under it.
  double bottom = std::numeric_limits<double>::infinity();
  bool enabled = true;
  // The colours still to confirm, in the order first listed, each with -1.
  std::vector<std::pair<std::string, int>> pics;
  platform::TileGroupPtr group;
  // Number of colours still to confirm.
  int count = 0;

  // True once every colour is confirmed (always false when disabled).
  virtual bool checkWin();
  // A pair of that colour is confirmed.
  virtual void confirmColor(const std::string& colour);
  // Redraws the row; with `active`, marks the colour `pic` with a flame.
  virtual void update(bool active, const std::string& pic);
  // Takes every tile out of the group.
  virtual void dispose();
  // First display of the row.
  virtual void draw();

private:
  // Whether the colour is still to confirm.
  bool has(const std::string& colour) const;
};

using ColorBarPtr = std::shared_ptr<ColorBar>;
