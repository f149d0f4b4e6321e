#include "platform/RenderContext.h"

#include <SDL.h>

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
  SDL_RenderGeometry(renderer_, tex, reinterpret_cast<const SDL_Vertex*>(scratch_.data()), int(nv),
                     indices_.data(), quadCount * 6);
}

}  // namespace platform
