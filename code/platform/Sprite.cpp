/*
 * A sprite's bounds unite its own drawing with its children's, and its own drawing comes from its
 * Graphics.
 */
#include "platform/Sprite.h"

namespace platform {

Rectangle Sprite::getLocalBounds() const {
  return graphics.bounds().unite(DisplayObjectContainer::getLocalBounds());
}

void Sprite::drawContent(RenderContext& ctx, const Transform& t) const { graphics.draw(ctx, t); }

}  // namespace platform
