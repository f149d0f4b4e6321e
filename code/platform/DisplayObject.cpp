/*
 * Lays out and draws the display tree: each object composes its parent's Transform with its own
 * position, scale and alpha, then draws its content and its children in list order. Containers own
 * children through shared pointers, while each child keeps a raw pointer to its parent that every
 * add, remove and destructor keeps in step. Sizes come from getLocalBounds, so setting a width or
 * height only changes the scale.
 */
#include "platform/DisplayObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Stage.h"

namespace platform {

DisplayObject::~DisplayObject() = default;

bool DisplayObject::onStage() const {
  const DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  // Only a tree whose root is a Stage counts as displayed; a detached branch ends at some other
  // root.
  return dynamic_cast<const Stage*>(o) != nullptr;
}

double DisplayObject::width() const { return getLocalBounds().width * scaleX; }
double DisplayObject::height() const { return getLocalBounds().height * scaleY; }

void DisplayObject::setWidth(double w) {
  double base = getLocalBounds().width;
  // Content 50 wide and w 100 give scaleX 2; content of zero width leaves the scale unchanged.
  if (base > 0) scaleX = w / base;
}

void DisplayObject::setHeight(double h) {
  double base = getLocalBounds().height;
  if (base > 0) scaleY = h / base;
}

void DisplayObject::render(RenderContext& ctx, const Transform& parent) const {
  // A hidden or fully transparent object skips its children as well.
  if (!visible || alpha <= 0) return;
  Transform t = parent.then(x, y, scaleX, scaleY, alpha);
  drawContent(ctx, t);
  drawChildren(ctx, t);
}

double DisplayObject::tweenGet(TweenProp prop) const {
  switch (prop) {
    case TweenProp::Alpha: return alpha;
    case TweenProp::X: return x;
    case TweenProp::Y: return y;
    case TweenProp::ScaleX: return scaleX;
    case TweenProp::ScaleY: return scaleY;
    case TweenProp::Visible: return visible ? 1 : 0;
    // Properties not listed read as 0 and are ignored when set.
    default: return 0;
  }
}

void DisplayObject::tweenSet(TweenProp prop, double value) {
  switch (prop) {
    case TweenProp::Alpha: alpha = value; break;
    case TweenProp::X: x = value; break;
    case TweenProp::Y: y = value; break;
    case TweenProp::ScaleX: scaleX = value; break;
    case TweenProp::ScaleY: scaleY = value; break;
    case TweenProp::Visible: visible = value != 0; break;
    default: break;
  }
}

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children kept alive by other owners would otherwise still point at this container after it is
  // gone.
  for (auto& c : children_) c->parent_ = nullptr;
}

DisplayObjectPtr DisplayObjectContainer::addChild(const DisplayObjectPtr& child) {
  return addChildAt(child, -1);
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(const DisplayObjectPtr& child, int index) {
  if (!child) throw std::invalid_argument("addChild: null child");
  if (child.get() == this) throw std::invalid_argument("addChild: an object cannot contain itself");
  // A copy taken first: `child` may refer to an entry of the old parent's list, which the removal
  // below erases.
  DisplayObjectPtr keep = child;
  if (child->parent_) child->parent_->removeChild(child.get());
  // The index is checked after the removal, so re-adding to the same parent counts without the
  // child; -1 or any index past the end appends.
  if (index < 0 || index > numChildren()) index = numChildren();
  children_.insert(children_.begin() + index, keep);
  keep->parent_ = this;
  return keep;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObjectPtr& child) {
  return removeChild(child.get());
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObject* child) {
  int i = getChildIndex(child);
  if (i < 0) throw std::invalid_argument("removeChild: the object is not a child of this container");
  return removeChildAt(i);
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) throw std::out_of_range("removeChildAt: index out of range");
  // Copied before the erase so the returned pointer keeps the child alive.
  DisplayObjectPtr c = children_[index];
  children_.erase(children_.begin() + index);
  c->parent_ = nullptr;
  return c;
}

void DisplayObjectContainer::removeChildren() {
  for (auto& c : children_) c->parent_ = nullptr;
  children_.clear();
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const {
  return getChildIndex(child) >= 0;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[index];
}

void DisplayObjectContainer::swapChildren(const DisplayObjectPtr& a, const DisplayObjectPtr& b) {
  int ia = getChildIndex(a.get()), ib = getChildIndex(b.get());
  if (ia < 0 || ib < 0) throw std::invalid_argument("swapChildren: not a child of this container");
  std::swap(children_[ia], children_[ib]);
}

Rectangle DisplayObjectContainer::getLocalBounds() const {
  Rectangle r;
  for (const auto& c : children_) {
    Rectangle b = c->getLocalBounds();
    if (b.isEmpty()) continue;
    // Child bounds are scaled and offset into this container's space: a child at x 10 with scaleX
    // 2 and bounds x 5, width 20 spans 20 to 60.
    r = r.unite({c->x + b.x * c->scaleX, c->y + b.y * c->scaleY, b.width * c->scaleX, b.height * c->scaleY});
  }
  return r;
}

void DisplayObjectContainer::drawChildren(RenderContext& ctx, const Transform& t) const {
  for (const auto& c : children_) c->render(ctx, t);
}

}  // namespace platform
