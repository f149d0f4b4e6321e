#pragma once

namespace platform {

// How loud a channel plays and where it sits between the speakers: volume from 0
// (silent) to 1 (as recorded), pan from -1 (left) through 0 (centre) to 1 (right).
struct SoundTransform {
  double volume = 1;
  double pan = 0;

  SoundTransform() = default;
  SoundTransform(double volume, double pan = 0) : volume(volume), pan(pan) {}
};

}  // namespace platform
