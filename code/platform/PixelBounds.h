#pragma once

#include "platform/Geometry.h"

namespace platform {

// The smallest rectangle holding every cell (x, y) of a width × height grid of
// pixels for which `take(x, y)` answers true; empty when none does.
template <class Take>
Rectangle boundsWhere(int width, int height, Take&& take) {
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!take(x, y)) continue;
      if (x < x0) x0 = x;
      if (y < y0) y0 = y;
      if (x + 1 > x1) x1 = x + 1;
      y1 = y + 1;
    }
  }
  if (x0 >= x1) return {};
  return {double(x0), double(y0), double(x1 - x0), double(y1 - y0)};
}

}  // namespace platform
