#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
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
  // Leaves the vertices a resize adds unwritten: the tile loop fills every one, and
  // zeroing them first cost as much as a third of building them.
  template <class T>
  struct UnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
      ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };
  void addQuad(const Vertex quad[4]);

  std::vector<Batch> batches_;
  std::vector<Vertex, UnfilledAllocator<Vertex>> vertices_;
  Rectangle bounds_;
  uint32_t fillColor_ = 0;
  double fillAlpha_ = 1;
  bool filling_ = false;
};

}  // namespace platform
