#pragma once

#include <string>

// A width and a height.
class ASSize {
public:
  double height = 0;
  double width = 0;

  explicit ASSize(double width = 0, double height = 0) : height(height), width(width) {}
  std::string toString() const;
};
