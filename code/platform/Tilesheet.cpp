/*
 * Keeps tile rectangles and centres in insertion order, with their indices as ids, and passes tile
 * drawing on to Graphics.
 */
#include "platform/Tilesheet.h"

#include "platform/Graphics.h"

namespace platform {

Tilesheet::Tilesheet(std::shared_ptr<BitmapData> image) : image_(std::move(image)) {}

int Tilesheet::addTileRect(const Rectangle& rect, const Point& center) {
  tiles_.push_back({rect, center});
  return static_cast<int>(tiles_.size()) - 1;
}

void Tilesheet::drawTiles(Graphics& graphics, const std::vector<double>& data, bool smooth, int flags) const {
  graphics.drawTiles(*this, data, smooth, flags);
}

}  // namespace platform
