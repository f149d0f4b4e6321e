#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Tilesheet.h"

namespace platform {
namespace {
// 0 for NaN and below; without branches, as colours come four to a tile.
uint8_t toByte(double v) { return uint8_t(std::min(std::max(0.0, v), 1.0) * 255.0 + 0.5); }
Vertex vertex(float x, float y, uint32_t colour, float u, float v) {
  Vertex out;
  out.x = x;
  out.y = y;
  std::memcpy(&out.r, &colour, 4);
  out.u = u;
  out.v = v;
  return out;
}
// Coordinates and scales beyond this are far off any screen.
constexpr double kLimit = 1e7;
}  // namespace

void Graphics::clear() {
  batches_.clear();
  vertices_.clear();
  bounds_ = {};
  filling_ = false;
}

void Graphics::beginFill(uint32_t rgb, double alpha) {
  fillColor_ = rgb;
  fillAlpha_ = alpha;
  filling_ = true;
}

void Graphics::endFill() { filling_ = false; }

void Graphics::addQuad(const Vertex quad[4]) {
  vertices_.insert(vertices_.end(), quad, quad + 4);
  float l = std::min({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
  float r = std::max({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
  float t = std::min({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
  float b = std::max({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
  bounds_ = bounds_.unite({l, t, double(r) - l, double(b) - t});
}

void Graphics::drawRect(double x, double y, double w, double h) {
  if (!filling_ || w <= 0 || h <= 0) return;
  uint8_t r = (fillColor_ >> 16) & 0xFF, g = (fillColor_ >> 8) & 0xFF, b = fillColor_ & 0xFF, a = toByte(fillAlpha_);
  float x0 = float(x), y0 = float(y), x1 = float(x + w), y1 = float(y + h);
  Vertex q[4] = {{x0, y0, r, g, b, a, 0, 0}, {x1, y0, r, g, b, a, 0, 0}, {x0, y1, r, g, b, a, 0, 0}, {x1, y1, r, g, b, a, 0, 0}};
  size_t first = vertices_.size() / 4;
  addQuad(q);
  if (!batches_.empty() && !batches_.back().texture && !batches_.back().additive) {
    batches_.back().quadCount++;
  } else {
    batches_.push_back({nullptr, false, false, first, 1});
  }
}

void Graphics::drawTiles(const Tilesheet& sheet, const std::vector<double>& data, bool smooth, int flags) {
  const bool scale = flags & Tilesheet::TILE_SCALE, rotation = flags & Tilesheet::TILE_ROTATION,
             rgb = flags & Tilesheet::TILE_RGB, alpha = flags & Tilesheet::TILE_ALPHA;
  const size_t stride = 3 + (scale ? 1 : 0) + (rotation ? 1 : 0) + (rgb ? 3 : 0) + (alpha ? 1 : 0);
  const auto& image = sheet.image();
  if (!image || image->width() == 0 || image->height() == 0) return;
  const double iw = image->width(), ih = image->height();
  const size_t count = data.size() / stride;
  if (count == 0) return;
  Batch batch{image, smooth, (flags & Tilesheet::TILE_BLEND_ADD) != 0, vertices_.size() / 4, 0};
  // Grown by doubling: an emitter whose particle count creeps up would otherwise
  // reallocate on every frame it reaches a new high.
  const size_t needed = vertices_.size() + count * 4;
  if (needed > vertices_.capacity()) vertices_.reserve(std::max(needed, vertices_.capacity() * 2));
  // Quads are written in place and their bounds gathered as they go: this runs for
  // every particle of every emitter, every frame. Tiles go in blocks: first each
  // is read and checked, then the turns are worked out in a loop of their own (the
  // library's sine and cosine cost half as much where the call has nothing else to
  // save around it), then the quads are written.
  const size_t first = vertices_.size();
  vertices_.resize(first + count * 4);
  Vertex* out = vertices_.data() + first;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  const double tiles = sheet.tileCount();
  int tileId = -1;
  // The tile's corners from its centre: left and right, top and bottom.
  float left = 0, right = 0, top = 0, bottom = 0;
  float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  constexpr float limit = float(kLimit);
  struct Wanted {
    double scale, rotation;
    float x, y, cos, sin;
    uint32_t colour;
    int id;
  };
  constexpr size_t kBlock = 64;
  Wanted wanted[kBlock];
  const double* d = data.data();
  for (size_t done = 0; done < count;) {
    const size_t end = std::min(count, done + kBlock);
    size_t n = 0;
    // Reads the block; `Every` says that all four values follow each tile's id, as
    // emitters draw them, so that their places are known when this is compiled.
    auto read = [&]<bool Every>() {
      const bool withScale = Every || scale, withRotation = Every || rotation, withRgb = Every || rgb,
                 withAlpha = Every || alpha;
      const size_t step = Every ? 9 : stride;
      for (; done < end; ++done, d += step) {
        // Values come from effect descriptions: keep every conversion to int and
        // float in range (NaN fails the id test and is skipped).
        if (!(d[2] >= 0 && d[2] < tiles)) continue;
        size_t k = 3;
        const double s = withScale ? std::clamp(d[k++], -kLimit, kLimit) : 1.0;
        double rot = withRotation ? d[k++] : 0.0;
        if (!(std::fabs(rot) < 360.0)) [[unlikely]] rot = std::fmod(rot, 360.0);
        const double px = std::clamp(d[0], -kLimit, kLimit), py = std::clamp(d[1], -kLimit, kLimit);
        if (std::isnan(s) || std::isnan(rot) || std::isnan(px) || std::isnan(py)) [[unlikely]] continue;
        uint8_t c[4] = {255, 255, 255, 255};
        if (withRgb) { c[0] = toByte(d[k]); c[1] = toByte(d[k + 1]); c[2] = toByte(d[k + 2]); k += 3; }
        if (withAlpha) c[3] = toByte(d[k]);
        Wanted& w = wanted[n++];
        w.scale = s;
        w.rotation = rot;
        w.x = float(px);
        w.y = float(py);
        std::memcpy(&w.colour, c, 4);
        w.id = int(d[2]);
      }
    };
    if (scale && rotation && rgb && alpha) read.template operator()<true>();
    else read.template operator()<false>();
    // Single precision is ample for a turn that ends in float vertices, and several
    // times cheaper; a tile that is not turned needs neither.
    for (size_t j = 0; j < n; ++j) {
      Wanted& w = wanted[j];
      if (w.rotation == 0) {
        w.cos = float(w.scale);
        w.sin = 0;
      } else {
        const float rad = float(w.rotation * (M_PI / 180.0));
        w.cos = float(double(std::cos(rad)) * w.scale);
        w.sin = float(double(std::sin(rad)) * w.scale);
      }
    }
    for (size_t j = 0; j < n; ++j) {
      const Wanted& w = wanted[j];
      if (w.id != tileId) [[unlikely]] {
        // Emitters draw one tile many times: its corners and texture coordinates once.
        tileId = w.id;
        const Rectangle& rc = sheet.tileRect(w.id);
        const Point& c = sheet.tileCenter(w.id);
        left = float(-c.x);
        right = float(rc.width - c.x);
        top = float(-c.y);
        bottom = float(rc.height - c.y);
        u0 = float(rc.x / iw);
        u1 = float(rc.right() / iw);
        v0 = float(rc.y / ih);
        v1 = float(rc.bottom() / ih);
      }
      // The turned corners stay within the tile's size times kLimit of the centre,
      // far inside float's range; the centre is clamped once, the corners after.
      const float fc = w.cos, fs = w.sin;
      const float lc = left * fc, rc = right * fc, ls = left * fs, rs = right * fs;
      const float tc = top * fc, bc = bottom * fc, ts = top * fs, bs = bottom * fs;
      const float x0 = std::clamp(w.x + lc - ts, -limit, limit), y0 = std::clamp(w.y + ls + tc, -limit, limit);
      const float x1 = std::clamp(w.x + rc - ts, -limit, limit), y1 = std::clamp(w.y + rs + tc, -limit, limit);
      const float x2 = std::clamp(w.x + lc - bs, -limit, limit), y2 = std::clamp(w.y + ls + bc, -limit, limit);
      const float x3 = std::clamp(w.x + rc - bs, -limit, limit), y3 = std::clamp(w.y + rs + bc, -limit, limit);
      out[0] = vertex(x0, y0, w.colour, u0, v0);
      out[1] = vertex(x1, y1, w.colour, u1, v0);
      out[2] = vertex(x2, y2, w.colour, u0, v1);
      out[3] = vertex(x3, y3, w.colour, u1, v1);
      minX = std::min(minX, std::min(std::min(x0, x1), std::min(x2, x3)));
      maxX = std::max(maxX, std::max(std::max(x0, x1), std::max(x2, x3)));
      minY = std::min(minY, std::min(std::min(y0, y1), std::min(y2, y3)));
      maxY = std::max(maxY, std::max(std::max(y0, y1), std::max(y2, y3)));
      out += 4;
    }
    batch.quadCount += n;
  }
  vertices_.resize(first + batch.quadCount * 4);
  if (batch.quadCount) {
    bounds_ = bounds_.unite({minX, minY, double(maxX) - minX, double(maxY) - minY});
    batches_.push_back(std::move(batch));
  }
}

void Graphics::draw(RenderContext& ctx, const Transform& t) const {
  for (const auto& b : batches_) {
    ctx.drawQuads(b.texture.get(), b.smooth, b.additive, &vertices_[b.firstQuad * 4], int(b.quadCount), t.sx, t.sy,
                  t.tx, t.ty, t.alpha);
  }
}

}  // namespace platform
