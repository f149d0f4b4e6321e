#pragma once

#include "ASParticleMode.h"
#include "CCTypes.h"
#include "platform/Geometry.h"

// One particle of an emitter: what is left of its life, where it is, and its
// colour, size and spin with their changes per second. In radius mode the mode
// record holds the angle in radians and `degreesPerSecond` in radians per second.
struct ASParticle {
  ASParticleMode mode;
  double timeToLive = 0;
  double deltaRotation = 0;
  double rotation = 0;
  double deltaSize = 0;
  double size = 0;
  ccColor4F deltaColor;
  ccColor4F color;
  platform::Point pos;
  // Where the particle was emitted; nothing reads it.
  platform::Point startPos;
};
