#pragma once

#include <cstdint>
#include <vector>

struct SDL_Renderer;

namespace platform {

class BitmapData;

// One vertex as SDL's geometry call takes it.
struct Vertex {
  float x, y;
  uint8_t r, g, b, a;
  float u, v;
};

// Hands the display list's drawing to SDL's renderer: textured triangles in
// batches, with the transform applied on the way. Its buffers are reused from
// frame to frame, so drawing a built scene allocates nothing.
class RenderContext {
public:
  explicit RenderContext(SDL_Renderer* renderer);
  ~RenderContext();

  SDL_Renderer* renderer() const { return renderer_; }

  // Draws quads (four vertices each, in the order top-left, top-right,
  // bottom-left, bottom-right) given in local coordinates: each vertex is mapped
  // through scale and translation and its alpha multiplied by `alpha`.
  // `texture` may be null for plain coloured quads.
  void drawQuads(const BitmapData* texture, bool smooth, bool additive, const Vertex* local, int quadCount,
                 double sx, double sy, double tx, double ty, double alpha);

  // Draws a whole image into the rectangle (x, y, w, h) with the given opacity.
  void drawImage(const BitmapData* image, bool smooth, double x, double y, double w, double h, double alpha);

  // Counts renderers made, so textures can tell whether theirs still exists.
  static uint64_t generation();

private:
  SDL_Renderer* renderer_;
  std::vector<Vertex> scratch_;
  std::vector<int> indices_;
};

}  // namespace platform
