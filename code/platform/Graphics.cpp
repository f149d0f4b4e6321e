#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Tilesheet.h"

namespace platform {
namespace {
uint8_t toByte(double v) { return v >= 0 ? uint8_t(std::min(v, 1.0) * 255.0 + 0.5) : 0; }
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
  // Quads are written in place and their bounds gathered as they go: this loop runs
  // for every particle of every emitter, every frame.
  const size_t first = vertices_.size();
  vertices_.resize(first + count * 4);
  Vertex* out = vertices_.data() + first;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  int tileId = -1;
  double lx[4] = {}, ly[4] = {};
  float us[4] = {}, vs[4] = {};
  for (size_t i = 0; i < count; ++i) {
    const double* d = &data[i * stride];
    // Values come from effect descriptions: keep every conversion to int and
    // float in range (NaN fails the id test and is skipped).
    if (!(d[2] >= 0 && d[2] < sheet.tileCount())) continue;
    const int id = int(d[2]);
    size_t k = 3;
    double s = scale ? std::clamp(d[k++], -kLimit, kLimit) : 1.0;
    double rot = rotation ? d[k++] : 0.0;
    if (!(std::fabs(rot) < 360.0)) rot = std::fmod(rot, 360.0);
    const double px = std::clamp(d[0], -kLimit, kLimit), py = std::clamp(d[1], -kLimit, kLimit);
    if (std::isnan(s) || std::isnan(rot) || std::isnan(px) || std::isnan(py)) continue;
    double cr = 1, cg = 1, cb = 1, ca = 1;
    if (rgb) { cr = d[k]; cg = d[k + 1]; cb = d[k + 2]; k += 3; }
    if (alpha) ca = d[k++];
    if (id != tileId) {
      // Emitters draw one tile many times: its corners and texture coordinates once.
      tileId = id;
      const Rectangle& rc = sheet.tileRect(id);
      const Point& c = sheet.tileCenter(id);
      lx[0] = lx[2] = -c.x;
      lx[1] = lx[3] = rc.width - c.x;
      ly[0] = ly[1] = -c.y;
      ly[2] = ly[3] = rc.height - c.y;
      us[0] = us[2] = float(rc.x / iw);
      us[1] = us[3] = float(rc.right() / iw);
      vs[0] = vs[1] = float(rc.y / ih);
      vs[2] = vs[3] = float(rc.bottom() / ih);
    }
    // Single precision is ample for a turn that ends in float vertices, and several
    // times cheaper.
    const float rad = float(rot * (M_PI / 180.0));
    const double cs = rot == 0 ? s : double(std::cos(rad)) * s, sn = rot == 0 ? 0.0 : double(std::sin(rad)) * s;
    const uint8_t br = toByte(cr), bg = toByte(cg), bb = toByte(cb), ba = toByte(ca);
    // The turned corners stay within the tile's size times kLimit of the centre, far
    // inside float's range; the centre is clamped once, the corners after.
    const float fx = float(px), fy = float(py), fc = float(cs), fs = float(sn);
    constexpr float limit = float(kLimit);
    for (int j = 0; j < 4; ++j) {
      const float x = std::clamp(fx + float(lx[j]) * fc - float(ly[j]) * fs, -limit, limit);
      const float y = std::clamp(fy + float(lx[j]) * fs + float(ly[j]) * fc, -limit, limit);
      out[j] = {x, y, br, bg, bb, ba, us[j], vs[j]};
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    out += 4;
    batch.quadCount++;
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
