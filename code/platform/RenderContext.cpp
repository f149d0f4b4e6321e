#include "platform/RenderContext.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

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
  for (size_t i = 0; i < nv; ++i) {
    Vertex v = local[i];
    v.x = float(tx + sx * v.x);
    v.y = float(ty + sy * v.y);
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
  // Upright quads of one colour go through SDL's copy, which every renderer draws
  // exactly; the software renderer's triangles misdraw large ones. Turned quads
  // (particles) are drawn as triangles, in runs.
  const float tw = texture ? float(texture->width()) : 1.0f, th = texture ? float(texture->height()) : 1.0f;
  // SDL's software renderer samples texel floor(u * width): a coordinate of
  // exactly 1 reads one texel past the image. Keep coordinates a hair inside.
  const float uMax = 1.0f - 0.01f / tw, vMax = 1.0f - 0.01f / th;
  size_t runStart = 0, runLength = 0;
  auto flushRun = [&] {
    if (runLength == 0) return;
    Vertex* first = &scratch_[runStart * 4];
    for (size_t i = 0; i < runLength * 4; ++i) {
      first[i].u = std::clamp(first[i].u, 0.0f, uMax);
      first[i].v = std::clamp(first[i].v, 0.0f, vMax);
    }
    SDL_RenderGeometry(renderer_, tex, reinterpret_cast<const SDL_Vertex*>(first), int(runLength * 4),
                       indices_.data(), int(runLength * 6));
    runLength = 0;
  };
  bool modulated = false;
  for (size_t q = 0; q < size_t(quadCount); ++q) {
    const Vertex* v = &scratch_[q * 4];
    const bool upright = v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[2].x && v[1].x == v[3].x &&
                         v[0].u == v[2].u && v[1].u == v[3].u && v[0].v == v[1].v && v[2].v == v[3].v;
    const bool oneColour = std::memcmp(&v[0].r, &v[1].r, 4) == 0 && std::memcmp(&v[0].r, &v[2].r, 4) == 0 &&
                           std::memcmp(&v[0].r, &v[3].r, 4) == 0;
    if (!upright || !oneColour) {
      if (runLength > 0 && runStart + runLength != q) flushRun();
      if (runLength == 0) runStart = q;
      ++runLength;
      continue;
    }
    flushRun();
    if (v[0].a == 0) continue;
    SDL_FRect dst{std::min(v[0].x, v[1].x), std::min(v[0].y, v[2].y), std::fabs(v[1].x - v[0].x),
                  std::fabs(v[2].y - v[0].y)};
    if (dst.w <= 0 || dst.h <= 0) continue;
    if (!tex) {
      SDL_SetRenderDrawColor(renderer_, v[0].r, v[0].g, v[0].b, v[0].a);
      SDL_RenderFillRectF(renderer_, &dst);
      continue;
    }
    int flip = SDL_FLIP_NONE;
    if ((v[1].x < v[0].x) != (v[1].u < v[0].u)) flip |= SDL_FLIP_HORIZONTAL;
    if ((v[2].y < v[0].y) != (v[2].v < v[0].v)) flip |= SDL_FLIP_VERTICAL;
    SDL_Rect src{int(std::lround(std::min(v[0].u, v[1].u) * tw)), int(std::lround(std::min(v[0].v, v[2].v) * th)),
                 int(std::lround(std::fabs(v[1].u - v[0].u) * tw)), int(std::lround(std::fabs(v[2].v - v[0].v) * th))};
    if (src.w <= 0 || src.h <= 0) continue;
    SDL_SetTextureColorMod(tex, v[0].r, v[0].g, v[0].b);
    SDL_SetTextureAlphaMod(tex, v[0].a);
    modulated = true;
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0.0, nullptr, SDL_RendererFlip(flip));
  }
  flushRun();
  if (modulated) {
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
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
