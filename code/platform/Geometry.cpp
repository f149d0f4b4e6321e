/*
 * Unites rectangles by their outer edges, letting an empty side fall away so zero-size rectangles
 * never stretch the union.
 */
#include "platform/Geometry.h"

#include <algorithm>

namespace platform {

Rectangle Rectangle::unite(const Rectangle& o) const {
  if (o.isEmpty()) return *this;
  if (isEmpty()) return o;
  double l = std::min(x, o.x), t = std::min(y, o.y);
  double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
  return {l, t, r - l, b - t};
}

}  // namespace platform
