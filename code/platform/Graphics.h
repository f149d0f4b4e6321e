#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Geometry.h"
#include "platform/RenderContext.h"

namespace platform {

class BitmapData;
class Tilesheet;
struct Transform;

// A sprite's own drawing, under its children: filled rectangles and batched tiles.
// Everything is kept in local coordinates and drawn each frame until `clear`.
class Graphics {
public:
  void clear();
  void beginFill(uint32_t rgb, double alpha = 1.0);
  void drawRect(double x, double y, double width, double height);
  void endFill();

  // Draws tiles of `sheet`: per tile x, y, tile id, then scale (TILE_SCALE),
  // rotation in degrees clockwise (TILE_ROTATION), r, g, b from 0 to 1
  // (TILE_RGB) and alpha (TILE_ALPHA), in that order as the flags ask.
  // TILE_BLEND_ADD adds the tiles to what lies below.
  void drawTiles(const Tilesheet& sheet, const std::vector<double>& data, bool smooth = false, int flags = 0);

  bool empty() const { return batches_.empty(); }
  Rectangle bounds() const { return bounds_; }
  void draw(RenderContext& ctx, const Transform& t) const;

private:
  struct Batch {
    std::shared_ptr<BitmapData> texture;
    bool smooth = false;
    bool additive = false;
    size_t firstQuad = 0;
    size_t quadCount = 0;
  };
  void addQuad(const Vertex quad[4]);

  std::vector<Batch> batches_;
  std::vector<Vertex> vertices_;
  Rectangle bounds_;
  uint32_t fillColor_ = 0;
  double fillAlpha_ = 1;
  bool filling_ = false;
};

}  // namespace platform
