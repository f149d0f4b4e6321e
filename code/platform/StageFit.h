#pragma once

namespace platform {

// How the stage sits on the window's drawing surface. A screen that holds the
// game's high-resolution layout two or more times in both directions draws the
// stage that many times larger, so a 3840 × 2160 screen (or a 1920 × 1080 desktop
// scaled two times, whose renderer has 3840 × 2160 pixels) shows the game as a
// 1920 × 1080 screen would, at twice the size, rather than small in its middle.
// The stage is the whole number of stage pixels that fit: the fewer than `scale`
// pixels left over at the right and bottom edges keep the background colour.
struct StageFit {
  // The smallest stage the game lays out for high resolution.
  static constexpr int kLargeWidth = 1600;
  static constexpr int kLargeHeight = 1000;

  int width = 0, height = 0;  // the stage, in its own pixels
  int scale = 1;              // renderer pixels per stage pixel, in each direction
  // Stage pixels per window point: mouse positions come in points, which on a
  // scaled desktop are larger than the renderer's pixels.
  double pointX = 1, pointY = 1;

  // For a renderer of output × output pixels in a window of window × window points.
  static StageFit of(int outputWidth, int outputHeight, int windowWidth, int windowHeight);
};

}  // namespace platform
