#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/BitmapData.h"
#include "platform/Tilesheet.h"

namespace platform {

// A texture atlas in the Sparrow XML form: one image, its SubTexture rectangles by
// name, each centred on the middle of its untrimmed frame.
class SparrowTilesheet : public Tilesheet {
public:
  // Throws std::runtime_error when the text is not XML.
  SparrowTilesheet(BitmapDataPtr image, std::string_view xml);

  // The tile's id, or -1 for a name the atlas lacks.
  int tileId(const std::string& name) const;
  // Size of the tile's untrimmed frame.
  double frameWidth(int id) const { return frames_.at(id).width; }
  double frameHeight(int id) const { return frames_.at(id).height; }

private:
  struct Frame {
    double width;
    double height;
  };
  std::unordered_map<std::string, int> ids_;
  std::vector<Frame> frames_;
};

using SparrowTilesheetPtr = std::shared_ptr<SparrowTilesheet>;

}  // namespace platform
