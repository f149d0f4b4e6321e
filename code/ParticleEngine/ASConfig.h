#pragma once

#include <string>

// Build-wide switches of the particle engine. Only the content scale is read: it
// multiplies positions, sizes, speeds, accelerations and radii, and at 1 leaves
// them in the units of the effect description.
class ASConfig {
public:
  static constexpr int ASCONTENT_SCALE_FACTOR = 1;
  static constexpr bool AS_RETINA_DISPLAY_SUPPORT = false;
  static constexpr bool AS_SPRITE_DEBUG_DRAW = false;
  static inline const std::string AS_RETINA_DISPLAY_FILENAME_SUFFIX = "-hd";
  static constexpr double AS_ANIMATION_INTERVAL = 0.1;
};
