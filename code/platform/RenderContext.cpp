#include "platform/RenderContext.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

#include "platform/BitmapData.h"

namespace platform {

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {
uint64_t liveGeneration = 0;
uint64_t nextGeneration = 1;
}  // namespace

RenderContext::RenderContext(SDL_Renderer* renderer) : renderer_(renderer) {
  liveGeneration = nextGeneration++;
}

RenderContext::~RenderContext() { liveGeneration = 0; }

uint64_t RenderContext::generation() { return liveGeneration; }

void RenderContext::drawQuads(const BitmapData* texture, bool smooth, bool additive, const Vertex* local,
                              int quadCount, double sx, double sy, double tx, double ty, double alpha) {
  if (quadCount <= 0 || alpha <= 0) return;
  // Without a renderer (benchmarks) the vertices are still built, then dropped.
  SDL_Texture* tex = (texture && renderer_) ? texture->texture(renderer_) : nullptr;
  if (texture && renderer_ && !tex) return;
  size_t nv = size_t(quadCount) * 4;
  if (scratch_.size() < nv) scratch_.resize(nv);
  if (indices_.size() < size_t(quadCount) * 6) {
    size_t have = indices_.size() / 6;
    indices_.resize(size_t(quadCount) * 6);
    for (size_t q = have; q < size_t(quadCount); ++q) {
      int b = int(q * 4);
      int* i = &indices_[q * 6];
      i[0] = b; i[1] = b + 1; i[2] = b + 2; i[3] = b + 2; i[4] = b + 1; i[5] = b + 3;
    }
  }
  const bool opaque = alpha >= 1.0;
  // SDL's software renderer samples texel floor(u * width): a coordinate of
  // exactly 1 reads one texel past the image. Keep coordinates a hair inside.
  const float uMax = texture ? 1.0f - 0.01f / float(texture->width()) : 1.0f;
  const float vMax = texture ? 1.0f - 0.01f / float(texture->height()) : 1.0f;
  for (size_t i = 0; i < nv; ++i) {
    Vertex v = local[i];
    v.x = float(tx + sx * v.x);
    v.y = float(ty + sy * v.y);
    v.u = std::clamp(v.u, 0.0f, uMax);
    v.v = std::clamp(v.v, 0.0f, vMax);
    if (!opaque) v.a = uint8_t(v.a * alpha + 0.5);
    scratch_[i] = v;
  }
  if (!renderer_) return;
  SDL_BlendMode mode = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  if (tex) {
    SDL_SetTextureBlendMode(tex, mode);
    SDL_SetTextureScaleMode(tex, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  } else {
    SDL_SetRenderDrawBlendMode(renderer_, mode);
  }
  SDL_RenderGeometry(renderer_, tex, reinterpret_cast<const SDL_Vertex*>(scratch_.data()), int(nv),
                     indices_.data(), quadCount * 6);
}

}  // namespace platform

namespace platform {

void RenderContext::drawImage(const BitmapData* image, bool smooth, double x, double y, double w, double h,
                              double alpha) {
  if (!image || !renderer_ || alpha <= 0 || w == 0 || h == 0) return;
  SDL_Texture* tex = image->texture(renderer_);
  if (!tex) return;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_SetTextureAlphaMod(tex, Uint8(std::clamp(alpha, 0.0, 1.0) * 255 + 0.5));
  SDL_FRect dst{float(x), float(y), float(w), float(h)};
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  if (dst.w < 0) { dst.x += dst.w; dst.w = -dst.w; flip = SDL_RendererFlip(flip | SDL_FLIP_HORIZONTAL); }
  if (dst.h < 0) { dst.y += dst.h; dst.h = -dst.h; flip = SDL_RendererFlip(flip | SDL_FLIP_VERTICAL); }
  SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0.0, nullptr, flip);
  SDL_SetTextureAlphaMod(tex, 255);
}

}  // namespace platform
