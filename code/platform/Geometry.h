#pragma once

namespace platform {

struct Point {
  double x = 0;
  double y = 0;
};

struct Rectangle {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  // The smallest rectangle holding both; an empty rectangle adds nothing.
  Rectangle unite(const Rectangle& o) const;
};

}  // namespace platform
