#pragma once

#include <memory>
#include <optional>

#include "ElapsedInstance.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"

class ASParticleSystem;

// The countdown of the gather phase: a rainbow bar between two borders that a
// black mask covers from the right as whole seconds pass on the wall clock, with
// a small flame riding the mask's edge. The game screen calls update() once per
// frame while `started` holds and reads `done` afterwards.
class LevelTimer : public platform::Sprite {
public:
  // Length of a pause cell's hold, in seconds.
  static constexpr int PAUSE = 5;

  // A budget of 0 builds a timer that is never meant to run.
  explicit LevelTimer(int seconds);
  ~LevelTimer() override;

  bool done = false;
  bool started = false;
  // A pending pause; empty when none.
  std::optional<ElapsedInstance> pause;
  // Ticks the seconds.
  ElapsedInstance elapsed{1};
  // Growth of the mask per frame at 60 frames per second, in pixels.
  double scaleCoeff = 0;
  int doneSoFar = 0;
  int seconds = 0;
  platform::BitmapPtr whiteborder;
  platform::BitmapPtr blackborder;
  platform::BitmapPtr back;
  platform::BitmapPtr blackmask;
  // Null before start() and once the budget is used up.
  std::shared_ptr<ASParticleSystem> currentFlame;
  // Null until start().
  platform::SpritePtr flameLayer;

  // One frame of the countdown.
  virtual void update();
  // Holds the countdown for PAUSE seconds.
  virtual void makePause();
  virtual void stop();
  // Runs again and drops a pending pause; does nothing before the first start().
  virtual void resume();
  // Shows the flame and starts counting from 0.
  virtual void start();
};

using LevelTimerPtr = std::shared_ptr<LevelTimer>;
