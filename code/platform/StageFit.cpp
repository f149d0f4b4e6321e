/*
 * Works out the whole-number stage scale and the window-point ratios for a renderer and window
 * size.
 */
#include "platform/StageFit.h"

#include <algorithm>

namespace platform {

StageFit StageFit::of(int outputWidth, int outputHeight, int windowWidth, int windowHeight) {
  StageFit fit;
  outputWidth = std::max(outputWidth, 0);
  outputHeight = std::max(outputHeight, 0);
  // The scale is how many whole times the large layout fits both ways, at least 1. A 3840 × 2160
  // output gives min(2, 2) = 2, for a stage of 1920 × 1080.
  fit.scale = std::max(1, std::min(outputWidth / kLargeWidth, outputHeight / kLargeHeight));
  fit.width = outputWidth / fit.scale;
  fit.height = outputHeight / fit.scale;
  if (windowWidth > 0 && outputWidth > 0) fit.pointX = double(outputWidth) / windowWidth / fit.scale;
  if (windowHeight > 0 && outputHeight > 0) fit.pointY = double(outputHeight) / windowHeight / fit.scale;
  return fit;
}

}  // namespace platform
