#pragma once

#include <memory>

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"

namespace platform {

// Shows one BitmapData at its own size, top-left at (x, y).
class Bitmap : public DisplayObject {
public:
  explicit Bitmap(BitmapDataPtr data = nullptr, bool smoothing = false)
      : bitmapData(std::move(data)), smoothing(smoothing) {}

  BitmapDataPtr bitmapData;
  bool smoothing;

  Rectangle getLocalBounds() const override;

protected:
  void drawContent(RenderContext& ctx, const Transform& t) const override;
};

using BitmapPtr = std::shared_ptr<Bitmap>;

}  // namespace platform
