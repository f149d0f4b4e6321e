#pragma once

#include <cstdint>
#include <vector>

struct SDL_FRect;
struct SDL_Rect;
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

  // Starts a frame on a target cleared to `background` (0xRRGGBB). From here until
  // the next frame the context notes which cells of the target (CELL × CELL pixels)
  // anything was drawn into. Coordinates are stage pixels: with the renderer's
  // scale at k (a large screen, see StageFit) each covers k × k of the target's own.
  // Where the context reaches the software renderer's pixels it clears a cell only
  // when something is first drawn into it, or at endFrame: a cell the stage's cover
  // lays its copy over is never cleared for nothing.
  void beginFrame(uint32_t background);
  // Ends the frame before it is shown or read: the cells nothing was drawn into
  // hold the background.
  void endFrame();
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

  // For tests and measurements: whether the context clears the software renderer's
  // pixels itself and draws pictures stretched or mirrored straight into them (the
  // default), or leaves both to SDL as on any other renderer. Read at the next frame.
  void drawDirectly(bool on) { direct_ = on; }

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
  // Draws `src` of `texture` over `dst` (stage pixels) as SDL's software renderer
  // would, stretched (`linear` filtering or nearest), mirrored by `flip`, its colour
  // multiplied by (r, g, b) and its opacity by `a`, blended or added, but straight
  // into the target's pixels, one row at a time: SDL makes a surface the size of
  // `dst` for each such copy (and for any stretched copy reaching past the target's
  // edge). False where that cannot be done (another renderer, a texture whose
  // pixels cannot be reached, a plain copy SDL draws without one): SDL draws it.
  bool copyDirect(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, int flip, bool linear,
                  uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool additive);
  // Sets how `texture` is sampled where it is drawn larger or smaller; drawings
  // already queued keep the mode they were queued with.
  void useScaleMode(SDL_Texture* texture, bool smooth);
  // An opaque fill of the background colour puts the cells it covers whole back
  // to the background.
  void unmark(float x0, float y0, float x1, float y1);
  // Fills the cells from (cx0, cy) to (cx1, cy) that still hold the last frame with
  // the background, straight in the target's pixels.
  void clearStale(int cx0, int cx1, int cy);

  SDL_Renderer* renderer_;
  int targetWidth_ = 0, targetHeight_ = 0;  // in stage pixels; 0 until a frame begins
  int scale_ = 1;                           // target pixels per stage pixel
  int columns_ = 0, rows_ = 0;
  uint32_t background_ = 0;
  std::vector<uint8_t> drawn_;
  // Cells that still hold the last frame's pixels (only while the context clears).
  std::vector<uint8_t> stale_;
  std::vector<Vertex> scratch_;
  std::vector<int> indices_;
  std::vector<uint32_t> widened_;  // one row of the veil at the target's scale
  bool direct_ = true;
  SDL_Surface* software_ = nullptr;  // softwareTarget() for this frame
  // For each target column of a direct copy: its source column and, filtering, the
  // weight of the next one (in 128ths).
  std::vector<int> sourceColumn_;
  std::vector<int> columnWeight_;
};

}  // namespace platform
