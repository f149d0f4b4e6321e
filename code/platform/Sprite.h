#pragma once

#include <memory>

#include "platform/DisplayObject.h"
#include "platform/Graphics.h"

namespace platform {

// A display container with a drawing of its own under its children.
class Sprite : public DisplayObjectContainer {
public:
  Graphics graphics;
  Rectangle getLocalBounds() const override;

protected:
  void drawContent(RenderContext& ctx, const Transform& t) const override;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace platform
