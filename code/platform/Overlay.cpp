/*
 * Builds and draws a picture stretched over the stage at one opacity. compose makes two pictures
 * with SDL's software surfaces: the stretched, faded picture, and that picture blended over an
 * opaque background. It then drops their pixels and the source image's pixels, leaving closures
 * that can rebuild them from the image. An Overlay only holds the result; getLocalBounds and
 * drawContent read it, and do nothing when there is none.
 */
#include "platform/Overlay.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/RenderContext.h"

namespace platform {

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The surface borrows the vector's buffer without copying it, so the vector must outlive the
// surface and must not be resized while it exists; the pitch is four bytes per ARGB8888 pixel.
Surface wrap(std::vector<uint32_t>& pixels, int w, int h) {
  return Surface(SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888));
}

// `area` of the image stretched to width × height with SDL's own linear filter, the
// one its software renderer stretches with.
std::vector<uint32_t> stretch(const BitmapData& image, const Rectangle& area, int width, int height) {
  std::vector<uint32_t> out(size_t(width) * size_t(height), 0);
  std::vector<uint32_t> in = image.pixels();
  Surface src = wrap(in, image.width(), image.height());
  Surface dst = wrap(out, width, height);
  // If either surface cannot be made, the picture stays fully transparent.
  if (!src || !dst) return out;
  SDL_Rect from{int(std::lround(area.x)), int(std::lround(area.y)), int(std::lround(area.width)),
                int(std::lround(area.height))};
  // Clips the rounded area to the source surface, so the stretch only reads inside the image; an
  // area wholly outside leaves `out` transparent.
  SDL_IntersectRect(&from, &src->clip_rect, &from);
  if (from.w > 0 && from.h > 0) SDL_SoftStretchLinear(src.get(), &from, dst.get(), nullptr);
  return out;
}

// The opacity is laid into the picture's own alpha, as the renderer would apply it,
// so drawing it needs no per-pixel modulation.
std::vector<uint32_t> fade(std::vector<uint32_t> picture, double alpha) {
  // Rounds the opacity to 0-255, e.g. 0.5 gives 128, and a pixel of alpha 255 then gets
  // 255*128/255 = 128; colour channels are left as they are.
  const uint32_t a = uint32_t(std::clamp(alpha, 0.0, 1.0) * 255 + 0.5);
  for (auto& p : picture) p = ((p >> 24) * a / 255) << 24 | (p & 0xFFFFFFu);
  return picture;
}

std::vector<uint32_t> over(std::vector<uint32_t> faded, int width, int height, uint32_t background) {
  // Every pixel starts as the background made opaque, so blending onto it gives an opaque picture.
  std::vector<uint32_t> out(size_t(width) * size_t(height), 0xFF000000u | background);
  Surface src = wrap(faded, width, height);
  Surface dst = wrap(out, width, height);
  if (!src || !dst) return out;
  SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
  SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr);
  return out;
}

}  // namespace

std::shared_ptr<const Overlay::Pictures> Overlay::compose(const BitmapDataPtr& image, const Rectangle& area,
                                                          int width, int height, double alpha,
                                                          uint32_t background) {
  auto p = std::make_shared<Pictures>();
  // Negative sizes become 0, giving empty pictures.
  width = std::max(0, width);
  height = std::max(0, height);
  // Captures the image's shared pointer and the parameters by value, so the pixel sources below
  // can rebuild the pictures after the pixels are released.
  auto faded = [image, area, width, height, alpha] { return fade(stretch(*image, area, width, height), alpha); };
  std::vector<uint32_t> pixels = faded();
  // A single alpha is recorded only over a black background, matching the meaning of uniformAlpha.
  if (background == 0 && !pixels.empty() &&
      std::all_of(pixels.begin(), pixels.end(), [a = pixels.front() >> 24](uint32_t px) { return px >> 24 == a; }))
    p->uniformAlpha = int(pixels.front() >> 24);
  // `over` takes a copy of `pixels`, which must happen before the move into `stretched` below.
  p->composed = std::make_shared<BitmapData>(width, height, over(pixels, width, height, background));
  p->composed->setPixelSource([faded, width, height, background] { return over(faded(), width, height, background); });
  p->stretched = std::make_shared<BitmapData>(width, height, std::move(pixels));
  p->stretched->setPixelSource(faded);
  p->stretched->releasePixels();  // made again if a frame needs it
  image->releasePixels();  // read again only if the pictures must be made again
  return p;
}

Rectangle Overlay::getLocalBounds() const {
  if (!pictures_ || !pictures_->stretched) return {};
  return pictures_->stretched->rect();
}

void Overlay::drawContent(RenderContext& ctx, const Transform& t) const {
  if (!pictures_ || !pictures_->stretched) return;
  // Only an untransformed, fully opaque draw can use the prebuilt composed picture; any other
  // transform stretches and fades `stretched` at draw time.
  if (t.sx == 1 && t.sy == 1 && t.tx == 0 && t.ty == 0 && t.alpha == 1) {
    ctx.drawCover(pictures_->stretched.get(), pictures_->composed.get(), 1.0, pictures_->uniformAlpha);
  } else {
    ctx.drawImage(pictures_->stretched.get(), true, t.tx, t.ty, t.sx * pictures_->stretched->width(),
                  t.sy * pictures_->stretched->height(), t.alpha);
  }
}

}  // namespace platform
