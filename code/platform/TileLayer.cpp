/*
 * A tile tree in which groups own their children through shared pointers and each child keeps a
 * raw pointer back to its group. A layer flattens the visible tree into a vertex list that its
 * view draws as one batch. The view keeps the last quads and bounds until render() is called
 * again.
 */
#include "platform/TileLayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/Quote.h"

namespace platform {

double TileBase::tweenGet(TweenProp prop) const {
  switch (prop) {
    case TweenProp::Alpha: return alpha;
    case TweenProp::X: return x;
    case TweenProp::Y: return y;
    // Visible reads as 1 or 0, and any nonzero value written shows the node.
    case TweenProp::Visible: return visible ? 1 : 0;
    default: return 0;
  }
}

void TileBase::tweenSet(TweenProp prop, double value) {
  switch (prop) {
    case TweenProp::Alpha: alpha = value; break;
    case TweenProp::X: x = value; break;
    case TweenProp::Y: y = value; break;
    case TweenProp::Visible: visible = value != 0; break;
    default: break;
  }
}

TileSprite::TileSprite(const TileLayer& layer, const std::string& name) : name_(name) {
  id_ = layer.sheet()->tileId(name);
  // The id and frame size are fixed here from the layer's sheet; the sprite is not added to the
  // layer.
  if (id_ < 0) throw std::runtime_error("Unknown tile " + Quote::of(name));
  frameWidth_ = layer.sheet()->frameWidth(id_);
  frameHeight_ = layer.sheet()->frameHeight(id_);
}

double TileSprite::tweenGet(TweenProp prop) const {
  if (prop == TweenProp::ScaleX) return scaleX;
  if (prop == TweenProp::ScaleY) return scaleY;
  return TileBase::tweenGet(prop);
}

void TileSprite::tweenSet(TweenProp prop, double value) {
  if (prop == TweenProp::ScaleX) scaleX = value;
  else if (prop == TweenProp::ScaleY) scaleY = value;
  else TileBase::tweenSet(prop, value);
}

TileGroup::~TileGroup() {
  // Children may outlive the group through other shared pointers, so their back-pointers are
  // cleared rather than left dangling.
  for (auto& c : children_) c->parent_ = nullptr;
}

void TileGroup::addChild(const std::shared_ptr<TileBase>& child) { addChildAt(child, -1); }

void TileGroup::addChildAt(const std::shared_ptr<TileBase>& child, int index) {
  if (!child || child.get() == this) throw std::invalid_argument("addChild: bad tile");
  // The copy holds the child while its old parent drops it, which may release the last other
  // reference. A move within this group removes the child first, so the index counts the list
  // without it.
  auto keep = child;
  if (child->parent_) child->parent_->removeChild(child.get());
  // A negative or too-large index appends; addChild passes -1.
  if (index < 0 || index > numChildren()) index = numChildren();
  children_.insert(children_.begin() + index, keep);
  keep->parent_ = this;
}

void TileGroup::removeChild(const std::shared_ptr<TileBase>& child) { removeChild(child.get()); }

void TileGroup::removeChild(const TileBase* child) {
  int i = indexOf(child);
  if (i >= 0) removeChildAt(i);
}

void TileGroup::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) return;
  children_[index]->parent_ = nullptr;
  children_.erase(children_.begin() + index);
}

void TileGroup::removeAllChildren() {
  for (auto& c : children_) c->parent_ = nullptr;
  children_.clear();
}

int TileGroup::indexOf(const TileBase* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

TileLayer::TileLayer(SparrowTilesheetPtr sheet, bool smooth, bool additive)
    : sheet_(std::move(sheet)), smooth_(smooth), additive_(additive), view_(std::make_shared<TileLayerView>()) {
  if (!sheet_) throw std::invalid_argument("TileLayer: no tile sheet");
  view_->mouseEnabled = false;
  view_->sheet_ = sheet_;
  view_->smooth_ = smooth;
  view_->additive_ = additive;
}

void TileLayer::render() {
  // The view is emptied first, so a rebuild never adds to the previous quads; the layer's own x, y
  // and alpha are the root offset and opacity.
  view_->quads_.clear();
  view_->bounds_ = {};
  build(*this, x, y, alpha);
}

void TileLayer::build(const TileGroup& group, double ox, double oy, double groupAlpha) {
  const auto& image = sheet_->image();
  if (!image || image->width() == 0) return;
  const double iw = image->width(), ih = image->height();
  for (const auto& node : group.children()) {
    // A hidden or fully transparent node skips its whole subtree. Alpha multiplies down the tree:
    // a group at 0.5 holding a tile at 0.5 gives 0.25.
    if (!node->visible || node->alpha <= 0) continue;
    double a = groupAlpha * node->alpha;
    if (auto* g = dynamic_cast<const TileGroup*>(node.get())) {
      build(*g, ox + g->x, oy + g->y, a);
      continue;
    }
    const auto* s = static_cast<const TileSprite*>(node.get());
    const Rectangle& r = sheet_->tileRect(s->tileId());
    const Point& c = sheet_->tileCenter(s->tileId());
    const double px = ox + s->x, py = oy + s->y;
    const double rad = s->rotation * M_PI / 180.0;
    const double cs = std::cos(rad), sn = std::sin(rad);
    // Corners relative to the tile centre, ordered top-left, top-right, bottom-left, bottom-right
    // to match the texture coordinates: a 40 × 20 rectangle centred at (20, 10) gives x -20, 20
    // and y -10, 10.
    const double lx[4] = {-c.x, r.width - c.x, -c.x, r.width - c.x};
    const double ly[4] = {-c.y, -c.y, r.height - c.y, r.height - c.y};
    const float u0 = float(r.x / iw), v0 = float(r.y / ih), u1 = float(r.right() / iw), v1 = float(r.bottom() / ih);
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    // Alpha becomes a rounded byte, so 0.5 gives 128.
    const uint8_t ab = uint8_t(std::clamp(a, 0.0, 1.0) * 255 + 0.5);
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int j = 0; j < 4; ++j) {
      // Each corner is scaled, rotated and then moved to the node's position; with y pointing
      // down, a positive angle turns clockwise.
      double qx = lx[j] * s->scaleX, qy = ly[j] * s->scaleY;
      Vertex v{float(px + qx * cs - qy * sn), float(py + qx * sn + qy * cs), 255, 255, 255, ab, us[j], vs[j]};
      minX = std::min(minX, v.x); maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y); maxY = std::max(maxY, v.y);
      view_->quads_.push_back(v);
    }
    // The layer's bounds grow by each sprite's axis-aligned box around its rotated corners.
    view_->bounds_ = view_->bounds_.unite({minX, minY, double(maxX) - minX, double(maxY) - minY});
  }
}

Rectangle TileLayerView::getLocalBounds() const { return bounds_.unite(DisplayObjectContainer::getLocalBounds()); }

void TileLayerView::drawContent(RenderContext& ctx, const Transform& t) const {
  // Each quad has four vertices, so the count is size / 4; the display transform is applied at
  // draw time, not stored in the vertices.
  if (!sheet_ || quads_.empty()) return;
  ctx.drawQuads(sheet_->image().get(), smooth_, additive_, quads_.data(),
                int(quads_.size() / 4), t.sx, t.sy, t.tx, t.ty, t.alpha);
}

TileLayer* layerOf(const TileBase& node) {
  // Climbs to the root; the result is non-null only when that root is a TileLayer.
  const TileBase* at = &node;
  while (at->parent()) at = at->parent();
  return dynamic_cast<TileLayer*>(const_cast<TileBase*>(at));
}

}  // namespace platform
