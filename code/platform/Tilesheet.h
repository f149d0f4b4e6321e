#pragma once

#include <memory>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

class BitmapData;
class Graphics;

// Rectangles cut from one image, each with the point it is centred on, drawn
// many at a time through Graphics::drawTiles.
class Tilesheet {
public:
  static constexpr int TILE_SCALE = 0x0001;
  static constexpr int TILE_ROTATION = 0x0002;
  static constexpr int TILE_RGB = 0x0004;
  static constexpr int TILE_ALPHA = 0x0008;
  static constexpr int TILE_BLEND_ADD = 0x10000;

  explicit Tilesheet(std::shared_ptr<BitmapData> image);

  // Adds a tile; `center` is measured from the rectangle's top-left corner.
  // Returns the tile's id, counting from 0.
  int addTileRect(const Rectangle& rect, const Point& center = {});
  int tileCount() const { return static_cast<int>(tiles_.size()); }
  const Rectangle& tileRect(int id) const { return tiles_.at(id).rect; }
  const Point& tileCenter(int id) const { return tiles_.at(id).center; }
  const std::shared_ptr<BitmapData>& image() const { return image_; }

  void drawTiles(Graphics& graphics, const std::vector<double>& data, bool smooth = false, int flags = 0) const;

private:
  struct Tile {
    Rectangle rect;
    Point center;
  };
  std::shared_ptr<BitmapData> image_;
  std::vector<Tile> tiles_;
};

}  // namespace platform
