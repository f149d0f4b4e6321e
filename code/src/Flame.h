#pragma once

#include <memory>
#include <string>

#include "platform/Sprite.h"

class ASParticleSystem;

// Holds the particle flame that burns under the current mask (and under a mask
// in the gallery).
class Flame : public platform::Sprite {
public:
  Flame() = default;
  ~Flame() override;

  // The effect shown; null when none.
  std::shared_ptr<ASParticleSystem> currentFlame;

  // An emitter from the description at `path` in the asset packs, not shown.
  virtual std::shared_ptr<ASParticleSystem> getParticlesystem(const std::string& path);
  // Removes and destroys the effect shown, if any.
  virtual void off();
  // Shows the effect of the description "media/particles/plist/" + file. Call
  // off() first: an effect already shown stays, out of reach of off().
  virtual void on(const std::string& file);
};

using FlamePtr = std::shared_ptr<Flame>;
