#include "platform/Bitmap.h"

#include "platform/RenderContext.h"

namespace platform {

Rectangle Bitmap::getLocalBounds() const {
  if (!bitmapData) return {};
  return {0, 0, double(bitmapData->width()), double(bitmapData->height())};
}

void Bitmap::drawContent(RenderContext& ctx, const Transform& t) const {
  if (!bitmapData || bitmapData->width() == 0) return;
  const float w = float(bitmapData->width()), h = float(bitmapData->height());
  const Vertex q[4] = {{0, 0, 255, 255, 255, 255, 0, 0},
                       {w, 0, 255, 255, 255, 255, 1, 0},
                       {0, h, 255, 255, 255, 255, 0, 1},
                       {w, h, 255, 255, 255, 255, 1, 1}};
  ctx.drawQuads(bitmapData.get(), smoothing, false, q, 1, t.sx, t.sy, t.tx, t.ty, t.alpha);
}

}  // namespace platform
