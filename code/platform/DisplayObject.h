#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Signal.h"
#include "platform/Tweenable.h"

namespace platform {

class DisplayObjectContainer;
class RenderContext;

// Where a display object lands on the stage: scale, then translation; alpha is
// multiplied down the tree.
struct Transform {
  double sx = 1, sy = 1, tx = 0, ty = 0, alpha = 1;

  Transform then(double x, double y, double scaleX, double scaleY, double a) const {
    return {sx * scaleX, sy * scaleY, tx + sx * x, ty + sy * y, alpha * a};
  }
  double mapX(double lx) const { return tx + sx * lx; }
  double mapY(double ly) const { return ty + sy * ly; }
};

// Base of everything on the display list.
class DisplayObject : public Tweenable {
public:
  DisplayObject() = default;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;
  ~DisplayObject() override;

  double x = 0, y = 0, scaleX = 1, scaleY = 1, alpha = 1;
  bool visible = true;
  bool mouseEnabled = true;
  std::string name;

  // Called once per frame, before the stage's own frame listeners, while the
  // object is on the displayed tree.
  Signal<> enterFrame;

  DisplayObjectContainer* parent() const { return parent_; }
  bool onStage() const;

  // Bounds of the content in the object's own coordinates (scale not applied).
  virtual Rectangle getLocalBounds() const { return {}; }
  double width() const;
  double height() const;
  // Sets the scale so that the object shows the given size.
  void setWidth(double w);
  void setHeight(double h);

  // Draws the object and its children with the parent's transform.
  void render(RenderContext& ctx, const Transform& parent) const;

  double tweenGet(TweenProp prop) const override;
  void tweenSet(TweenProp prop, double value) override;

  template <class T>
  std::shared_ptr<T> sharedAs() {
    return std::static_pointer_cast<T>(shared_from_this());
  }

protected:
  virtual void drawContent(RenderContext& ctx, const Transform& t) const {}
  virtual void drawChildren(RenderContext& ctx, const Transform& t) const {}

private:
  friend class DisplayObjectContainer;
  DisplayObjectContainer* parent_ = nullptr;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

// A display object holding children, drawn in list order (later ones on top).
class DisplayObjectContainer : public DisplayObject {
public:
  ~DisplayObjectContainer() override;

  // Appends the child (taking it from its former parent first) and returns it.
  DisplayObjectPtr addChild(const DisplayObjectPtr& child);
  DisplayObjectPtr addChildAt(const DisplayObjectPtr& child, int index);
  // Removes the child; throws std::invalid_argument when it is not a child.
  DisplayObjectPtr removeChild(const DisplayObjectPtr& child);
  DisplayObjectPtr removeChild(const DisplayObject* child);
  DisplayObjectPtr removeChildAt(int index);
  void removeChildren();
  bool contains(const DisplayObject* child) const;
  int getChildIndex(const DisplayObject* child) const;
  DisplayObjectPtr getChildAt(int index) const;
  int numChildren() const { return static_cast<int>(children_.size()); }
  void swapChildren(const DisplayObjectPtr& a, const DisplayObjectPtr& b);
  const std::vector<DisplayObjectPtr>& children() const { return children_; }

  Rectangle getLocalBounds() const override;

protected:
  void drawChildren(RenderContext& ctx, const Transform& t) const override;

private:
  std::vector<DisplayObjectPtr> children_;
};

// Walks the tree below `root` (root included) in display order.
template <class Fn>
void forEachInTree(const DisplayObjectPtr& root, Fn&& fn) {
  fn(root);
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(root.get())) {
    for (const auto& child : c->children()) forEachInTree(child, fn);
  }
}

}  // namespace platform
