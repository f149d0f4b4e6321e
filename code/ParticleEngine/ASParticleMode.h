#pragma once

#include "platform/Geometry.h"

// The values of the two emitter modes. An emitter keeps its description's values
// here; each particle keeps its own drawn values in a record of the same shape.
struct ASParticleMode {
  // Gravity mode: acceleration, velocity and the radial and tangential pulls.
  struct Gravity {
    platform::Point gravity;
    platform::Point dir;
    double speed = 0;
    double speedVar = 0;
    double tangentialAccel = 0;
    double tangentialAccelVar = 0;
    double radialAccel = 0;
    double radialAccelVar = 0;
  };
  // Radius mode: particles circle the emitter's origin.
  struct Radius {
    double startRadius = 0;
    double startRadiusVar = 0;
    double endRadius = 0;
    double endRadiusVar = 0;
    double rotatePerSecond = 0;
    double rotatePerSecondVar = 0;
    double deltaRadius = 0;
    double angle = 0;
    double degreesPerSecond = 0;
    double radius = 0;
  };

  Gravity A;
  Radius B;
};
