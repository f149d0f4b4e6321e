/*
 * Sizes a Bitmap from its BitmapData and draws that image through the render context, scaling its
 * pixel size by the transform passed down the tree.
 */
#include "platform/Bitmap.h"

#include "platform/RenderContext.h"

namespace platform {

Rectangle Bitmap::getLocalBounds() const {
  if (!bitmapData) return {};
  return {0, 0, double(bitmapData->width()), double(bitmapData->height())};
}

void Bitmap::drawContent(RenderContext& ctx, const Transform& t) const {
  if (!bitmapData || bitmapData->width() == 0) return;
  ctx.drawImage(bitmapData.get(), smoothing, t.tx, t.ty, t.sx * bitmapData->width(), t.sy * bitmapData->height(),
                t.alpha);
}

}  // namespace platform
