#pragma once

#include "CCTypes.h"
#include "platform/Geometry.h"

// One particle of an emitter: what is left of its life, where it is, and its
// colour, size and spin with their changes per second. In radius mode the mode
// record holds the angle in radians and `degreesPerSecond` in radians per second.
struct ASParticle {
  // The particle's own mode values, named as in the emitter's mode record: only
  // the members that differ from particle to particle. The emitter's record is
  // twice the size, and every survivor behind a dead particle is moved each frame.
  struct Mode {
    struct Gravity {
      platform::Point dir;
      double tangentialAccel = 0;
      double radialAccel = 0;
    };
    struct Radius {
      double deltaRadius = 0;
      double angle = 0;
      double degreesPerSecond = 0;
      double radius = 0;
    };
    Gravity A;
    Radius B;
  };

  Mode mode;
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
