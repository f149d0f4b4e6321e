#pragma once

#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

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
  // An image of one colour is drawn as a filled rectangle.
  void drawImage(const BitmapData* image, bool smooth, double x, double y, double w, double h, double alpha);

  // Starts a frame: the target has just been cleared to `background` (0xRRGGBB).
  // From here until the next frame the context notes which cells of the target
  // (CELL × CELL pixels) anything was drawn into. Coordinates are stage pixels: with
  // the renderer's scale at k (a large screen, see StageFit) each covers k × k of
  // the target's own.
  void beginFrame(uint32_t background);
  static constexpr int CELL = 32;
  // Draws `picture` (at the stage's size) at opacity `alpha` over everything drawn so
  // far. Where nothing was drawn since the frame began, the target holds the
  // background, so there `composed` (the picture over the background, opaque) is
  // copied instead of blending: the same pixels at the cost of a copy. When every
  // pixel of `picture` has the one opacity `uniformAlpha` (0-255, or -1), the
  // background is black and SDL's software renderer draws into memory we can reach,
  // the cover is laid there from `composed` alone and `picture` is never made.
  void drawCover(const BitmapData* picture, const BitmapData* composed, double alpha, int uniformAlpha = -1);

  // Whether an opacity shows at all once rounded to 8 bits.
  static bool visibleAlpha(double alpha) { return alpha * 255.0 >= 0.5; }

  // Counts renderers made, so textures can tell whether theirs still exists.
  static uint64_t generation();

private:
  // Notes that something was drawn over (x0, y0)-(x1, y1) in target pixels.
  void mark(float x0, float y0, float x1, float y1);
  // The pixels SDL's software renderer draws into, when it draws straight into the
  // window's (no render target or offset, the stage's own scale); null for any
  // other renderer.
  SDL_Surface* softwareTarget() const;
  // The cover of drawCover laid straight into those pixels: the composed picture
  // copied over the background, and added where the picture's opacity has darkened
  // what lies below to `keep` / 255 of itself; each of its pixels widened to
  // scale × scale.
  void veilSoftware(SDL_Surface* target, const std::vector<uint32_t>& composed, int keep);
  // Sets how `texture` is sampled where it is drawn larger or smaller; drawings
  // already queued keep the mode they were queued with.
  void useScaleMode(SDL_Texture* texture, bool smooth);
  // An opaque fill of the background colour puts the cells it covers whole back
  // to the background.
  void unmark(float x0, float y0, float x1, float y1);

  SDL_Renderer* renderer_;
  int targetWidth_ = 0, targetHeight_ = 0;  // in stage pixels; 0 until a frame begins
  int scale_ = 1;                           // target pixels per stage pixel
  int columns_ = 0, rows_ = 0;
  uint32_t background_ = 0;
  std::vector<uint8_t> drawn_;
  std::vector<Vertex> scratch_;
  std::vector<int> indices_;
  std::vector<uint32_t> widened_;  // one row of the veil at the target's scale
};

}  // namespace platform
