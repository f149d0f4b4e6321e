/*
 * Draws small path sketches as tiles in a shared group. add places a dot, at most one half segment
 * back and the cell's own exits, and reset empties the group.
 */
#include "MiniMap.h"

#include <string>

#include "GameError.h"

MiniMap::MiniMap(platform::TileGroupPtr group) : group(std::move(group)) {}

void MiniMap::add(double x, double y, bool left, bool right, bool up, bool down, bool backRight, bool backLeft,
                  bool backDown, bool backUp, bool red) {
  const platform::TileLayer* layer = platform::layerOf(*group);
  if (!layer) throw GameError("MiniMap: the sketch group is in no tile layer");
  const std::string suffix = red ? "_red" : "";
  auto put = [&](const char* name, double atX, double atY) {
    auto tile = std::make_shared<platform::TileSprite>(*layer, name + suffix);
    tile->x = atX;
    tile->y = atY;
    group->addChild(tile);
  };
  // Segment sizes come from measuring a plain "hmappath" and "vmappath" tile in the group's layer.
  const double w = platform::TileSprite(*layer, "hmappath").width();
  const double h = platform::TileSprite(*layer, "vmappath").height();

  put("dotmappath", x, y);
  if (backRight) {
    put("hmappath", x + w / 2, y);
  } else if (backLeft) {
    put("hmappath", x - w / 2, y);
  } else if (backDown) {
    put("vmappath", x, y + h / 2);
  } else if (backUp) {
    put("vmappath", x, y - h / 2);
  }
  // Each exit is a half segment out from the dot plus an end marker a full segment away. The
  // marker is a dot sideways, and "up" or "down" vertically.
  if (left) {
    put("hmappath", x - w / 2, y);
    put("dotmappath", x - w, y);
  }
  if (right) {
    put("hmappath", x + w / 2, y);
    put("dotmappath", x + w, y);
  }
  if (up) {
    put("vmappath", x, y - h / 2);
    put("upmappath", x, y - h);
  }
  if (down) {
    put("vmappath", x, y + h / 2);
    put("downmappath", x, y + h);
  }
}

void MiniMap::reset() { group->removeAllChildren(); }
