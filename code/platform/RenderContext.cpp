#include "platform/RenderContext.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/BitmapData.h"

namespace platform {

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {
uint64_t liveGeneration = 0;
uint64_t nextGeneration = 1;

// A picture drawn at its own size in stage pixels: on a scaled stage each of its
// pixels is widened to scale × scale, unfiltered, as the stage at scale 1 would
// show it made larger.
bool sameSize(const SDL_Rect& src, const SDL_FRect& dst) {
  return std::fabs(dst.w - float(src.w)) < 0.01f && std::fabs(dst.h - float(src.h)) < 0.01f;
}
}  // namespace

RenderContext::RenderContext(SDL_Renderer* renderer) : renderer_(renderer) {
  liveGeneration = nextGeneration++;
}

RenderContext::~RenderContext() { liveGeneration = 0; }

uint64_t RenderContext::generation() { return liveGeneration; }

void RenderContext::useScaleMode(SDL_Texture* texture, bool smooth) {
  const SDL_ScaleMode mode = smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  SDL_ScaleMode now;
  if (SDL_GetTextureScaleMode(texture, &now) == 0 && now == mode) return;
  // Renderers read a texture's mode when they run their queue, not when a drawing
  // joins it.
  SDL_RenderFlush(renderer_);
  SDL_SetTextureScaleMode(texture, mode);
}

void RenderContext::drawQuads(const BitmapData* texture, bool smooth, bool additive, const Vertex* local,
                              int quadCount, double sx, double sy, double tx, double ty, double alpha) {
  if (quadCount <= 0 || !visibleAlpha(alpha)) return;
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
    if (tex) useScaleMode(tex, smooth);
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
      if (v[0].a == 0 && v[1].a == 0 && v[2].a == 0 && v[3].a == 0) {
        flushRun();  // nothing of it would show
        continue;
      }
      if (runLength > 0 && runStart + runLength != q) flushRun();
      if (runLength == 0) runStart = q;
      ++runLength;
      mark(std::min({v[0].x, v[1].x, v[2].x, v[3].x}), std::min({v[0].y, v[1].y, v[2].y, v[3].y}),
           std::max({v[0].x, v[1].x, v[2].x, v[3].x}), std::max({v[0].y, v[1].y, v[2].y, v[3].y}));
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
      const uint32_t rgb = uint32_t(v[0].r) << 16 | uint32_t(v[0].g) << 8 | v[0].b;
      if (!additive && v[0].a == 255 && rgb == background_) unmark(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
      else mark(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
      continue;
    }
    mark(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
    int flip = SDL_FLIP_NONE;
    if ((v[1].x < v[0].x) != (v[1].u < v[0].u)) flip |= SDL_FLIP_HORIZONTAL;
    if ((v[2].y < v[0].y) != (v[2].v < v[0].v)) flip |= SDL_FLIP_VERTICAL;
    SDL_Rect src{int(std::lround(std::min(v[0].u, v[1].u) * tw)), int(std::lround(std::min(v[0].v, v[2].v) * th)),
                 int(std::lround(std::fabs(v[1].u - v[0].u) * tw)), int(std::lround(std::fabs(v[2].v - v[0].v) * th))};
    if (src.w <= 0 || src.h <= 0) continue;
    const bool linear = smooth && !(scale_ > 1 && sameSize(src, dst));
    if (copyDirect(tex, src, dst, flip, linear, v[0].r, v[0].g, v[0].b, v[0].a, additive)) continue;
    useScaleMode(tex, linear);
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
  if (!image || !renderer_ || !visibleAlpha(alpha) || w == 0 || h == 0) return;
  const Uint8 alphaByte = Uint8(std::clamp(alpha, 0.0, 1.0) * 255 + 0.5);
  SDL_FRect dst{float(x), float(y), float(w), float(h)};
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  if (dst.w < 0) { dst.x += dst.w; dst.w = -dst.w; flip = SDL_RendererFlip(flip | SDL_FLIP_HORIZONTAL); }
  if (dst.h < 0) { dst.y += dst.h; dst.h = -dst.h; flip = SDL_RendererFlip(flip | SDL_FLIP_VERTICAL); }
  if (auto solid = image->solidColor()) {
    // One colour: a filled rectangle, with no picture or texture behind it.
    const Uint8 a = Uint8((*solid >> 24) * alphaByte / 255);
    if (a == 0) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, (*solid >> 16) & 0xFF, (*solid >> 8) & 0xFF, *solid & 0xFF, a);
    SDL_RenderFillRectF(renderer_, &dst);
    if (a == 255 && (*solid & 0xFFFFFFu) == background_) unmark(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
    else mark(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
    return;
  }
  SDL_Texture* tex = image->texture(renderer_);
  if (!tex) return;
  // A picture shown at its own size draws only the part that is not transparent
  // (a wide frame around a thin line costs nothing).
  const Rectangle& seen = image->visibleBounds();
  if (seen.isEmpty()) return;
  SDL_Rect src{0, 0, image->width(), image->height()};
  if (flip == SDL_FLIP_NONE && dst.w == float(image->width()) && dst.h == float(image->height())) {
    src = {int(seen.x), int(seen.y), int(seen.width), int(seen.height)};
    dst = {dst.x + src.x, dst.y + src.y, float(src.w), float(src.h)};
  }
  mark(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
  const bool linear = smooth && !(scale_ > 1 && sameSize(src, dst));
  if (copyDirect(tex, src, dst, flip, linear, 255, 255, 255, alphaByte, false)) return;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  useScaleMode(tex, linear);
  SDL_SetTextureAlphaMod(tex, alphaByte);
  SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0.0, nullptr, flip);
  SDL_SetTextureAlphaMod(tex, 255);
}

void RenderContext::beginFrame(uint32_t background) {
  background_ = background & 0xFFFFFFu;
  targetWidth_ = targetHeight_ = 0;
  scale_ = 1;
  software_ = nullptr;
  if (!renderer_) return;
  if (SDL_GetRendererOutputSize(renderer_, &targetWidth_, &targetHeight_) != 0) {
    targetWidth_ = targetHeight_ = 0;
    SDL_SetRenderDrawColor(renderer_, background_ >> 16 & 0xFF, background_ >> 8 & 0xFF, background_ & 0xFF, 255);
    SDL_RenderClear(renderer_);
    return;
  }
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  if (sx == sy && sx >= 1 && sx <= 64 && sx == std::floor(sx)) scale_ = int(sx);
  targetWidth_ /= scale_;
  targetHeight_ /= scale_;
  columns_ = (targetWidth_ + CELL - 1) / CELL;
  rows_ = (targetHeight_ + CELL - 1) / CELL;
  drawn_.assign(size_t(columns_) * size_t(rows_), 0);
  if (direct_) software_ = softwareTarget();
  stale_.assign(software_ ? drawn_.size() : 0, 1);
  if (!software_) {
    SDL_SetRenderDrawColor(renderer_, background_ >> 16 & 0xFF, background_ >> 8 & 0xFF, background_ & 0xFF, 255);
    SDL_RenderClear(renderer_);
  }
}

void RenderContext::endFrame() {
  if (stale_.empty()) return;
  for (int cy = 0; cy < rows_; ++cy) clearStale(0, columns_ - 1, cy);
}

void RenderContext::clearStale(int cx0, int cx1, int cy) {
  if (stale_.empty()) return;
  uint8_t* stale = &stale_[size_t(cy) * columns_];
  const size_t k = size_t(scale_);
  const uint32_t fill = 0xFF000000u | background_;
  for (int c = cx0; c <= cx1;) {
    if (!stale[c]) {
      ++c;
      continue;
    }
    int e = c;
    while (e <= cx1 && stale[e]) stale[e++] = 0;
    // Nothing queued touches a stale cell (whatever is drawn marks its cells first),
    // so the pixels are filled at once.
    const size_t x0 = size_t(c) * CELL * k, x1 = std::min(size_t(e) * CELL, size_t(targetWidth_)) * k;
    const size_t y0 = size_t(cy) * CELL * k, y1 = std::min(size_t(cy + 1) * CELL, size_t(targetHeight_)) * k;
    for (size_t y = y0; y < y1; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(software_->pixels) + y * size_t(software_->pitch));
      std::fill(row + x0, row + x1, fill);
    }
    c = e;
  }
}

void RenderContext::mark(float x0, float y0, float x1, float y1) {
  if (targetWidth_ == 0) return;
  // Whole pixels touched, clipped to the target.
  const int px0 = std::max(0, int(std::floor(std::max(x0, -1.0f)))), py0 = std::max(0, int(std::floor(std::max(y0, -1.0f))));
  const int px1 = std::min(targetWidth_, int(std::ceil(std::min(x1, 1e8f)))),
            py1 = std::min(targetHeight_, int(std::ceil(std::min(y1, 1e8f))));
  if (px0 >= px1 || py0 >= py1) return;
  for (int cy = py0 / CELL; cy <= (py1 - 1) / CELL; ++cy) {
    clearStale(px0 / CELL, (px1 - 1) / CELL, cy);
    std::fill_n(&drawn_[size_t(cy) * columns_ + px0 / CELL], (px1 - 1) / CELL - px0 / CELL + 1, uint8_t(1));
  }
}

void RenderContext::unmark(float x0, float y0, float x1, float y1) {
  if (targetWidth_ == 0) return;
  // Cells wholly inside the rectangle (a cell cut by the target's edge counts whole).
  const int cx0 = int(std::ceil(std::max(x0, 0.0f) / CELL)), cy0 = int(std::ceil(std::max(y0, 0.0f) / CELL));
  const int cx1 = x1 >= float(targetWidth_) ? columns_ : int(std::floor(std::max(x1, 0.0f) / CELL));
  const int cy1 = y1 >= float(targetHeight_) ? rows_ : int(std::floor(std::max(y1, 0.0f) / CELL));
  for (int cy = cy0; cy < cy1; ++cy) {
    for (int cx = cx0; cx < cx1; ++cx) {
      drawn_[size_t(cy) * columns_ + cx] = 0;
      // The fill, queued before, lays the background there.
      if (!stale_.empty()) stale_[size_t(cy) * columns_ + cx] = 0;
    }
  }
}

namespace {

// out = over + out * keep / 255 (rounded), saturated, byte by byte.
void darkenAndAdd(uint8_t* out, const uint8_t* over, size_t n, int keep) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), k = _mm_set1_epi16(short(keep)), half = _mm_set1_epi16(128);
  auto scale = [&](__m128i x) {
    x = _mm_add_epi16(_mm_mullo_epi16(x, k), half);
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    const __m128i kept = _mm_packus_epi16(scale(_mm_unpacklo_epi8(d, zero)), scale(_mm_unpackhi_epi8(d, zero)));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epu8(kept, o));
  }
#endif
  for (; i < n; ++i) {
    const unsigned v = unsigned(out[i]) * unsigned(keep) + 128;
    const unsigned sum = unsigned(over[i]) + ((v + (v >> 8)) >> 8);
    out[i] = uint8_t(sum > 255 ? 255 : sum);
  }
}

// The four pixels around a sampling point weighed by the point's place between
// them, in 128ths each way, and the sum cut to a byte: SDL's linear stretch.
inline uint32_t bilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(p00)), _mm_cvtsi32_si128(int(p01))), zero);
  const __m128i bottom =
      _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(p10)), _mm_cvtsi32_si128(int(p11))), zero);
  // Down first (each byte times 128 at most fits 16 bits), then across in pairs.
  const __m128i down = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(128 - fy))),
                                     _mm_mullo_epi16(bottom, _mm_set1_epi16(short(fy))));
  const __m128i pairs = _mm_unpacklo_epi16(down, _mm_srli_si128(down, 8));
  __m128i sum = _mm_madd_epi16(pairs, _mm_set1_epi32(int(fx << 16 | (128 - fx))));
  sum = _mm_srli_epi32(sum, 14);
  sum = _mm_packs_epi32(sum, sum);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
#else
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t a = p00 >> shift & 0xFF, b = p01 >> shift & 0xFF, c = p10 >> shift & 0xFF, d = p11 >> shift & 0xFF;
    const uint32_t left = a * (128 - fy) + c * fy, right = b * (128 - fy) + d * fy;
    out |= ((left * (128 - fx) + right * fx) >> 14) << shift;
  }
  return out;
#endif
}

// Where target pixel `i` of `count` samples a row or column of `size` source
// pixels, in SDL's own steps (16.16 fixed point). Nearest: the pixel its scaled
// blit takes. Filtering: the pixel left of (or above) the sampling point and the
// point's place towards the next one in 128ths, the point taken at the target
// pixel's centre and kept inside the source, as its linear stretch does.
inline void sampleAt(int i, int count, int size, bool linear, int& index, int& fraction) {
  const int64_t step = (int64_t(size) << 16) / count;
  if (!linear) {
    index = std::min(size - 1, int((step / 2 + i * step) >> 16));
    fraction = 0;
    return;
  }
  const int64_t at = (step + 1) / 2 - 0x8000 + i * step;
  if (at < 0 || size < 2) {
    index = 0;
    fraction = 0;
  } else if ((at >> 16) > size - 2) {
    index = size - 2;
    fraction = 128;
  } else {
    index = int(at >> 16);
    fraction = int(at >> 9 & 127);
  }
}

}  // namespace

bool RenderContext::copyDirect(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, int flip, bool linear,
                               uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool additive) {
  if (!software_ || !texture) return false;
  // The rectangle SDL's software renderer fills: target pixels, each value cut to a
  // whole pixel on its own.
  const float k = float(scale_);
  const SDL_Rect to{int(dst.x * k), int(dst.y * k), int(dst.w * k), int(dst.h * k)};
  if (flip == SDL_FLIP_NONE && to.w == src.w && to.h == src.h) return false;
  const SDL_Rect all{0, 0, software_->w, software_->h};
  SDL_Rect seen;
  if (!SDL_IntersectRect(&to, &all, &seen)) return true;
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &locked, &pitch) != 0) return false;
  SDL_RenderFlush(renderer_);  // what was drawn before lies below
  if (sourceColumn_.size() < size_t(seen.w)) {
    sourceColumn_.resize(size_t(seen.w));
    columnWeight_.resize(size_t(seen.w));
  }
  for (int i = 0; i < seen.w; ++i) {
    int x = seen.x + i - to.x;
    if (flip & SDL_FLIP_HORIZONTAL) x = to.w - 1 - x;
    sampleAt(x, to.w, src.w, linear, sourceColumn_[i], columnWeight_[i]);
    sourceColumn_[i] += src.x;
  }
  // SDL blends a stretched copy one of two ways: through its blit for pictures
  // with their own opacity only, except that an unfiltered one lying wholly inside
  // the target goes through its general blit, as every copy with colour or opacity
  // multiplied in does.
  const bool tinted = (r & g & b) != 255;
  const bool inside = to.x >= 0 && to.y >= 0 && to.x + to.w <= software_->w && to.y + to.h <= software_->h;
  const bool plain = !tinted && a == 255 && !additive && (linear || flip != SDL_FLIP_NONE || !inside);
  const auto* pixels = static_cast<const uint8_t*>(locked);
  for (int j = 0; j < seen.h; ++j) {
    int y = seen.y + j - to.y;
    if (flip & SDL_FLIP_VERTICAL) y = to.h - 1 - y;
    int row = 0, rowWeight = 0;
    sampleAt(y, to.h, src.h, linear, row, rowWeight);
    const auto* top = reinterpret_cast<const uint32_t*>(pixels + size_t(src.y + row) * size_t(pitch));
    const auto* bottom = rowWeight ? reinterpret_cast<const uint32_t*>(pixels + size_t(src.y + row + 1) * size_t(pitch))
                                   : top;
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(software_->pixels) +
                                            size_t(seen.y + j) * size_t(software_->pitch)) + seen.x;
    for (int i = 0; i < seen.w; ++i) {
      const int c = sourceColumn_[i];
      uint32_t p = top[c];
      if (linear) {
        const int fx = columnWeight_[i], next = c + (fx != 0);
        const uint32_t p01 = top[next], p10 = bottom[c], p11 = bottom[next];
        if (((p | p01 | p10 | p11) >> 24) == 0) continue;  // clear all round: nothing shows
        p = bilinear(p, p01, p10, p11, uint32_t(fx), uint32_t(rowWeight));
      }
      const uint32_t d = out[i];
      uint32_t pa = p >> 24;
      if (plain) {
        // SDL's blit of a picture's own opacity: the opaque copied, the rest weighed
        // with alpha and 255 - alpha, each part cut to a byte on its own.
        if (pa == 255) {
          out[i] = (d & 0xFF000000u) | (p & 0xFFFFFFu);
        } else if (pa != 0) {
          const uint32_t keep = 255 - pa;
          const uint32_t rb = (((p & 0xFF00FFu) * pa >> 8) & 0xFF00FFu) + (((d & 0xFF00FFu) * keep >> 8) & 0xFF00FFu);
          const uint32_t g = (((p & 0xFF00u) * pa >> 8) & 0xFF00u) + (((d & 0xFF00u) * keep >> 8) & 0xFF00u);
          out[i] = (d & 0xFF000000u) | rb | g;
        }
        continue;
      }
      // SDL's blit with its colour and opacity multiplied in: each step cut to a byte.
      pa = pa * a / 255;
      if (pa == 0) continue;
      uint32_t pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
      if (tinted) {
        pr = pr * r / 255;
        pg = pg * g / 255;
        pb = pb * b / 255;
      }
      if (pa < 255) {
        pr = pr * pa / 255;
        pg = pg * pa / 255;
        pb = pb * pa / 255;
      }
      uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
      if (additive) {
        dr = std::min(255u, dr + pr);
        dg = std::min(255u, dg + pg);
        db = std::min(255u, db + pb);
      } else {
        dr = pr + (255 - pa) * dr / 255;
        dg = pg + (255 - pa) * dg / 255;
        db = pb + (255 - pa) * db / 255;
      }
      out[i] = (d & 0xFF000000u) | dr << 16 | dg << 8 | db;
    }
  }
  SDL_UnlockTexture(texture);
  return true;
}

SDL_Surface* RenderContext::softwareTarget() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return nullptr;
  if (SDL_GetRenderTarget(renderer_)) return nullptr;
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface || surface->w / scale_ != targetWidth_ || surface->h / scale_ != targetHeight_ || SDL_MUSTLOCK(surface))
    return nullptr;
  const SDL_PixelFormat* f = surface->format;
  if (f->BytesPerPixel != 4 || f->Rmask != 0xFF0000u || f->Gmask != 0xFF00u || f->Bmask != 0xFFu) return nullptr;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  SDL_Rect viewport;
  SDL_RenderGetViewport(renderer_, &viewport);
  if (sx != float(scale_) || sy != float(scale_) || viewport.x != 0 || viewport.y != 0) return nullptr;
  return surface;
}

void RenderContext::veilSoftware(SDL_Surface* target, const std::vector<uint32_t>& composed, int keep) {
  const size_t width = size_t(targetWidth_), k = size_t(scale_);
  if (k > 1) widened_.resize(width * k);
  for (int row = 0; row < rows_; ++row) {
    const uint8_t* cells = &drawn_[size_t(row) * columns_];
    for (int y = row * CELL; y < std::min((row + 1) * CELL, targetHeight_); ++y) {
      const uint32_t* line = composed.data() + size_t(y) * width;
      if (k > 1) {
        uint32_t* wide = widened_.data();
        for (size_t x = 0; x < width; ++x, wide += k) std::fill_n(wide, k, line[x]);
        line = widened_.data();
      }
      const auto* over = reinterpret_cast<const uint8_t*>(line);
      for (size_t copy = 0; copy < k; ++copy) {
        auto* out = static_cast<uint8_t*>(target->pixels) + (size_t(y) * k + copy) * size_t(target->pitch);
        for (int c = 0; c < columns_;) {
          int e = c + 1;
          while (e < columns_ && cells[e] == cells[c]) ++e;
          const size_t from = size_t(c) * CELL * k * 4, to = std::min(size_t(e) * CELL, width) * k * 4;
          if (!cells[c]) {
            std::memcpy(out + from, over + from, to - from);  // only the background lies here
          } else {
            darkenAndAdd(out + from, over + from, to - from, keep);
          }
          c = e;
        }
      }
    }
  }
}

void RenderContext::drawCover(const BitmapData* picture, const BitmapData* composed, double alpha,
                              int uniformAlpha) {
  if (!picture || !renderer_ || !visibleAlpha(alpha)) return;
  const Uint8 alphaByte = Uint8(std::clamp(alpha, 0.0, 1.0) * 255 + 0.5);
  const bool fits = targetWidth_ == picture->width() && targetHeight_ == picture->height() && composed &&
                    composed->width() == picture->width() && composed->height() == picture->height();
  if (fits && alphaByte == 255 && background_ == 0 && uniformAlpha >= 0 && uniformAlpha <= 255) {
    if (SDL_Surface* target = softwareTarget()) {
      // SDL's software renderer draws into memory we can reach: over black, an
      // opaque picture at opacity a is the composed copy plus what lies below
      // darkened by a, laid in one pass, and the picture itself is never made.
      SDL_RenderFlush(renderer_);
      veilSoftware(target, composed->pixels(), 255 - uniformAlpha);
      std::fill(drawn_.begin(), drawn_.end(), uint8_t(1));
      std::fill(stale_.begin(), stale_.end(), uint8_t(0));  // each pixel laid anew
      return;
    }
  }
  SDL_Texture* tex = picture->texture(renderer_);
  if (!tex) return;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(tex, alphaByte);
  useScaleMode(tex, false);
  SDL_Texture* plain = fits ? composed->texture(renderer_) : nullptr;
  if (!plain) {
    // No notes for this target: blend over all of it, once every cell is cleared.
    endFrame();
    SDL_RenderCopy(renderer_, tex, nullptr, nullptr);
    SDL_SetTextureAlphaMod(tex, 255);
    std::fill(drawn_.begin(), drawn_.end(), uint8_t(1));
    return;
  }
  SDL_SetTextureBlendMode(plain, SDL_BLENDMODE_NONE);
  useScaleMode(plain, false);
  // Runs of cells alike along a row, and rows alike stacked into one rectangle.
  auto sameRow = [&](int a, int b) {
    return std::equal(drawn_.begin() + size_t(a) * columns_, drawn_.begin() + size_t(a + 1) * columns_,
                      drawn_.begin() + size_t(b) * columns_);
  };
  for (int row = 0; row < rows_;) {
    int rowEnd = row + 1;
    while (rowEnd < rows_ && sameRow(row, rowEnd)) ++rowEnd;
    const uint8_t* cells = &drawn_[size_t(row) * columns_];
    for (int c = 0; c < columns_;) {
      int e = c + 1;
      while (e < columns_ && cells[e] == cells[c]) ++e;
      SDL_Rect r{c * CELL, row * CELL, std::min(e * CELL, targetWidth_) - c * CELL,
                 std::min(rowEnd * CELL, targetHeight_) - row * CELL};
      SDL_RenderCopy(renderer_, cells[c] ? tex : plain, &r, &r);
      c = e;
    }
    row = rowEnd;
  }
  SDL_SetTextureAlphaMod(tex, 255);
  std::fill(drawn_.begin(), drawn_.end(), uint8_t(1));
  std::fill(stale_.begin(), stale_.end(), uint8_t(0));  // the plain copy lies where nothing was drawn
}

}  // namespace platform
