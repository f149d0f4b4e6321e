#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ASParticle.h"
#include "ASParticleMode.h"
#include "CCTypes.h"
#include "GL.h"
#include "platform/BitmapData.h"
#include "platform/Sprite.h"
#include "platform/Tilesheet.h"

class NSDictionary;
class NSValue;

// A particle emitter: a sprite that holds one particle effect, set up from an
// effect description (a property list). It listens to its own frame event; each
// frame event advances it by a fixed 1/30 s of simulated time, emitting particles
// at its rate, moving them in gravity or radius mode and drawing all of them with
// one batched tile call over a one-tile sheet of its texture.
//
// Holders build it with particleWithDictionnary, add it to one of their
// containers, move the container, and when done remove it and call destroy().
class ASParticleSystem : public platform::Sprite {
public:
  static constexpr int kCCParticleModeGravity = 0;
  static constexpr int kCCParticleModeRadius = 1;
  static constexpr int kCCPositionTypeFree = 0;
  static constexpr int kCCPositionTypeRelative = 1;
  static constexpr int kCCPositionTypeGrouped = 2;
  static constexpr int kCCParticleStartSizeEqualToEndSize = 1;
  static constexpr int kCCParticleStartRadiusEqualToEndRadius = 2;
  static constexpr int kCCParticleDurationInfinity = 0;
  // A larger capacity is refused: with a life of 0 the first update would try to
  // fill it at once.
  static constexpr int kMaxTotalParticles = 100000;
  // Simulated seconds per frame event.
  static constexpr double kFrameStep = 0.03333333333333333;
  static constexpr int kDrawFlags = platform::Tilesheet::TILE_SCALE | platform::Tilesheet::TILE_ROTATION |
                                    platform::Tilesheet::TILE_RGB | platform::Tilesheet::TILE_ALPHA;
  static constexpr int kDrawFlagsAdditive = kDrawFlags | platform::Tilesheet::TILE_BLEND_ADD;

  bool addBlendMode = false;
  std::vector<double> drawList;
  platform::BitmapDataPtr particleBMD;
  std::shared_ptr<platform::Tilesheet> tilesheet;
  std::string assetsPath;
  int particleIdx = 0;
  int positionType_ = kCCPositionTypeFree;
  platform::BitmapDataPtr texture_;
  double emitCounter = 0;
  double emissionRate = 0;
  int particleCount = 0;
  int totalParticles = 0;
  std::vector<ASParticle> particles;
  double endSpinVar = 0, endSpin = 0, startSpinVar = 0, startSpin = 0;
  ccColor4F endColorVar, endColor, startColorVar, startColor;
  double lifeVar = 0, life = 0;
  double endSizeVar = 0, endSize = 0, startSizeVar = 0, startSize = 0;
  ASParticleMode mode;
  int emitterMode = kCCParticleModeGravity;
  double angleVar = 0, angle = 0;
  platform::Point posVar;
  double elapsed = 0;
  double duration = 0;
  bool active = false;
  platform::Point position;

  // The game's way to build an emitter. A null dictionary throws GameError
  // "Particles: file not found"; a bad description throws the errors of
  // initWithDictionary. The emitter runs once it is on the displayed tree.
  static std::shared_ptr<ASParticleSystem> particleWithDictionnary(const std::shared_ptr<const NSDictionary>& dictionary,
                                                                   const std::string& assetsPath);
  // Builds an emitter from the loose property list assetsPath + file.
  static std::shared_ptr<ASParticleSystem> particleWithFile(const std::string& file, const std::string& assetsPath);

  // Mode accessors: the gravity-mode ones throw GameError "Particle Mode should be
  // Gravity" in radius mode, the radius-mode ones "Particle Mode should be Radius"
  // in gravity mode.
  virtual double get_rotatePerSecondVar() const;
  virtual double set_rotatePerSecondVar(double v);
  virtual double get_rotatePerSecond() const;
  virtual double set_rotatePerSecond(double v);
  virtual double get_endRadiusVar() const;
  virtual double set_endRadiusVar(double v);
  virtual double get_endRadius() const;
  virtual double set_endRadius(double v);
  virtual double get_startRadiusVar() const;
  virtual double set_startRadiusVar(double v);
  virtual double get_startRadius() const;
  virtual double set_startRadius(double v);
  virtual double get_speedVar() const;
  virtual double set_speedVar(double v);
  virtual double get_speed() const;
  virtual double set_speed(double v);
  virtual platform::Point get_gravity() const;
  virtual platform::Point set_gravity(const platform::Point& v);
  virtual double get_radialAccelVar() const;
  virtual double set_radialAccelVar(double v);
  virtual double get_radialAccel() const;
  virtual double set_radialAccel(double v);
  virtual double get_tangentialAccelVar() const;
  virtual double set_tangentialAccelVar(double v);
  virtual double get_tangentialAccel() const;
  virtual double set_tangentialAccel(double v);
  virtual bool get_blendAdditive() const { return false; }
  virtual bool set_blendAdditive(bool additive);
  virtual platform::BitmapDataPtr get_texture() const { return texture_; }
  virtual platform::BitmapDataPtr set_texture(const platform::BitmapDataPtr& texture);

  virtual void postStep() {}
  virtual void updateQuadWithParticle(const ASParticle& particle, const platform::Point& point) {}
  // One simulation step of dt seconds: emission, then ageing, motion and death.
  virtual void update(double dt);
  virtual bool isFull() const { return particleCount == totalParticles; }
  // Emits again from the start; every particle alive dies at the next update.
  virtual void resetSystem();
  // Stops emitting; the particles alive live on and die normally.
  virtual void stopSystem();
  // Redraws all particles with one tile call.
  virtual void draw();
  // The frame listener: one step of 1/30 s, then draw.
  virtual void updateSystem();
  virtual void startSystem();
  // Gives a new particle its random start values: 18 draws, 19 when endSize is not 1.
  virtual void initParticle(ASParticle& particle);
  virtual bool addParticle();
  // Stops listening to frames and drops the particles; the holder takes the
  // emitter off the display tree.
  virtual void destroy();
  virtual ASParticleSystem* initWithTotalParticles(int numberOfParticles);
  // Reads the description. Throws GameError "Invalid emitterType in config file"
  // for a mode other than 0 and 1, and refuses a capacity over kMaxTotalParticles.
  virtual ASParticleSystem* initWithDictionary(const NSDictionary& dictionary);
  virtual ASParticleSystem* initWithFile(const std::string& file, const std::string& assetsPath);
  virtual ASParticleSystem* initFromDictionnary(const std::shared_ptr<const NSDictionary>& dictionary,
                                                const std::string& assetsPath);

  // Fills drawList with nine numbers per particle (x, y, tile 0, scale, rotation,
  // r, g, b, a), reusing its storage; draw() hands it to the tile call.
  void buildDrawList();

private:
  void requireGravity() const;
  void requireRadius() const;
  // The whole-number reading of a description value: reals cut toward zero (NaN
  // as 0), text by the lenient rule, anything else 0.
  static int readInteger(const NSValue& value);

  std::pair<GL, GL> blendFunc_{GL::SRC_ALPHA, GL::ONE_MINUS_SRC_ALPHA};
  bool listening_ = false;
};

using ASParticleSystemPtr = std::shared_ptr<ASParticleSystem>;
