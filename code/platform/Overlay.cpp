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
  if (!src || !dst) return out;
  SDL_Rect from{int(std::lround(area.x)), int(std::lround(area.y)), int(std::lround(area.width)),
                int(std::lround(area.height))};
  SDL_IntersectRect(&from, &src->clip_rect, &from);
  if (from.w > 0 && from.h > 0) SDL_SoftStretchLinear(src.get(), &from, dst.get(), nullptr);
  return out;
}

std::vector<uint32_t> over(std::vector<uint32_t> picture, int width, int height, double alpha, uint32_t background) {
  std::vector<uint32_t> out(size_t(width) * size_t(height), 0xFF000000u | background);
  Surface src = wrap(picture, width, height);
  Surface dst = wrap(out, width, height);
  if (!src || !dst) return out;
  SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(src.get(), Uint8(std::clamp(alpha, 0.0, 1.0) * 255 + 0.5));
  SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr);
  return out;
}

}  // namespace

std::shared_ptr<const Overlay::Pictures> Overlay::compose(const BitmapDataPtr& image, const Rectangle& area,
                                                          int width, int height, double alpha,
                                                          uint32_t background) {
  auto p = std::make_shared<Pictures>();
  p->alpha = alpha;
  width = std::max(0, width);
  height = std::max(0, height);
  p->stretched = std::make_shared<BitmapData>(width, height, stretch(*image, area, width, height));
  p->composed = std::make_shared<BitmapData>(width, height, over(p->stretched->pixels(), width, height, alpha, background));
  p->stretched->setPixelSource([image, area, width, height] { return stretch(*image, area, width, height); });
  p->composed->setPixelSource([image, area, width, height, alpha, background] {
    return over(stretch(*image, area, width, height), width, height, alpha, background);
  });
  return p;
}

Rectangle Overlay::getLocalBounds() const {
  if (!pictures_ || !pictures_->stretched) return {};
  return pictures_->stretched->rect();
}

void Overlay::drawContent(RenderContext& ctx, const Transform& t) const {
  if (!pictures_ || !pictures_->stretched) return;
  const double alpha = t.alpha * pictures_->alpha;
  if (t.sx == 1 && t.sy == 1 && t.tx == 0 && t.ty == 0 && t.alpha == 1) {
    ctx.drawCover(pictures_->stretched.get(), pictures_->composed.get(), alpha);
  } else {
    ctx.drawImage(pictures_->stretched.get(), true, t.tx, t.ty, t.sx * pictures_->stretched->width(),
                  t.sy * pictures_->stretched->height(), alpha);
  }
}

}  // namespace platform
