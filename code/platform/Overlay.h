#pragma once

#include <cstdint>
#include <memory>

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Geometry.h"

namespace platform {

// A picture stretched over the whole stage at one opacity, over everything drawn
// before it. What does not change is made once per stage size: the stretched
// picture, and the picture over the stage's background. Each frame the parts of the
// stage where nothing was drawn below get a plain copy of the second, and only the
// rest is blended, so a veil over a mostly empty screen costs about one copy. With
// SDL's software renderer an opaque picture over black needs only the second (see
// RenderContext::drawCover); the first is made only if a frame needs it.
class Overlay : public DisplayObject {
public:
  struct Pictures {
    BitmapDataPtr stretched;  // the picture at the stage's size, its opacity laid in
    BitmapDataPtr composed;   // the same over the background, opaque
    // The one opacity (0-255) of every pixel of `stretched` when it has one and the
    // background is black, or -1.
    int uniformAlpha = -1;
  };

  // Stretches `area` of `image` to width × height (with smoothing, as the renderer
  // does) and lays it at `alpha` over `background` (0xRRGGBB). The results hold no
  // pixels once drawn (the stretched picture none until it is drawn) and make them
  // again from `image` when needed.
  static std::shared_ptr<const Pictures> compose(const BitmapDataPtr& image, const Rectangle& area, int width,
                                                 int height, double alpha, uint32_t background);

  explicit Overlay(std::shared_ptr<const Pictures> pictures) : pictures_(std::move(pictures)) {}
  const std::shared_ptr<const Pictures>& pictures() const { return pictures_; }
  Rectangle getLocalBounds() const override;

protected:
  void drawContent(RenderContext& ctx, const Transform& t) const override;

private:
  std::shared_ptr<const Pictures> pictures_;
};

using OverlayPtr = std::shared_ptr<Overlay>;

}  // namespace platform
