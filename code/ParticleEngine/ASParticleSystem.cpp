/*
 * Builds particle emitters from property-list descriptions and runs them once per frame event. The
 * factories create a shared emitter and call an init method. initWithDictionary sets the capacity
 * through initWithTotalParticles, which also hooks the frame listener once through startSystem,
 * and then reads every emitter value. Each frame, update emits particles at emissionRate and ages,
 * moves and drops them, packing the survivors to the front of `particles` and keeping
 * particleCount equal to the number kept. draw then turns the survivors into a flat list of
 * numbers for a single tile call.
 */
#include "ASParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "ASConfig.h"
#include "ASMacros.h"
#include "ASPointExtensions.h"
#include "GameError.h"
#include "Lenient.h"
#include "NSDictionary.h"
#include "ParticleAssets.h"
#include "StringTools.h"

using platform::Point;
using PE = ASPointExtensions;

namespace {

// ASConfig sets this to 1, so every multiplication by SCALE leaves the value unchanged.
constexpr double SCALE = ASConfig::ASCONTENT_SCALE_FACTOR;

// Each call takes one number from the shared random source, so the order of calls in initParticle
// fixes what a run with a replaced source produces.
double R() { return ASMacros::RANDOM_MINUS1_1(); }

}  // namespace

std::shared_ptr<ASParticleSystem> ASParticleSystem::particleWithDictionnary(
    const std::shared_ptr<const NSDictionary>& dictionary, const std::string& assetsPath) {
  auto emitter = std::make_shared<ASParticleSystem>();
  emitter->initFromDictionnary(dictionary, assetsPath);
  return emitter;
}

std::shared_ptr<ASParticleSystem> ASParticleSystem::particleWithFile(const std::string& file,
                                                                     const std::string& assetsPath) {
  std::cout << "ASParticleSystem :: particleWithFile - " << StringTools::quote(file) << " - assets: " << assetsPath << std::endl;
  auto emitter = std::make_shared<ASParticleSystem>();
  emitter->initWithFile(file, assetsPath);
  return emitter;
}

ASParticleSystem* ASParticleSystem::initFromDictionnary(const std::shared_ptr<const NSDictionary>& dictionary,
                                                        const std::string& path) {
  assetsPath = path;
  // The path is stored before the check, so it is set even when this throws.
  if (!dictionary) throw GameError("Particles: file not found");
  return initWithDictionary(*dictionary);
}

ASParticleSystem* ASParticleSystem::initWithFile(const std::string& file, const std::string& path) {
  assetsPath = path;
  // The file name is appended to the path with no separator, so the path must end with its own.
  auto dictionary = NSDictionary::dictionaryWithContentsOfFile(path + file);
  return initWithDictionary(*dictionary);
}

ASParticleSystem* ASParticleSystem::initWithTotalParticles(int numberOfParticles) {
  totalParticles = numberOfParticles;
  particles.clear();
  active = true;
  positionType_ = kCCPositionTypeFree;
  emitterMode = kCCParticleModeGravity;
  // startSystem returns early once it is listening, so calling init again does not add a second
  // frame listener.
  startSystem();
  return this;
}

int ASParticleSystem::readInteger(const NSValue& value) {
  if (auto i = std::get_if<int>(&value.variant())) return *i;
  if (auto d = std::get_if<double>(&value.variant())) {
    if (std::isnan(*d)) return 0;
    // This truncates toward zero and clamps to the int range: 3.9 gives 3, -2.7 gives -2, and 1e12
    // gives the largest int.
    return int(std::clamp(std::trunc(*d), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
  }
  if (auto s = value.text()) return lenientIntOr0(*s);
  return 0;
}

ASParticleSystem* ASParticleSystem::initWithDictionary(const NSDictionary& dict) {
  auto number = [&](const char* key) { return dict.valueForKey(key).toNumber(); };
  auto colour = [&](const char* prefix) {
    const std::string p = prefix;
    return ccColor4F{number((p + "Red").c_str()), number((p + "Green").c_str()), number((p + "Blue").c_str()),
                     number((p + "Alpha").c_str())};
  };

  const NSValue maxParticles = dict.valueForKey("maxParticles");
  // A negative or fractional count is cut before the limit check: -5 gives 0 and 250.6 gives 250.
  const int capacity = std::max(0, readInteger(maxParticles));
  if (capacity > kMaxTotalParticles) {
    throw GameError("Particles: maxParticles " + maxParticles.toText() + " is over the limit of " +
                    std::to_string(kMaxTotalParticles));
  }
  initWithTotalParticles(capacity);

  angle = number("angle");
  angleVar = number("angleVariance");
  duration = number("duration");

  startColor = colour("startColor");
  startColorVar = colour("startColorVariance");
  endColor = colour("finishColor");
  endColorVar = colour("finishColorVariance");

  startSize = number("startParticleSize");
  startSizeVar = number("startParticleSizeVariance");
  endSize = number("finishParticleSize");
  endSizeVar = number("finishParticleSizeVariance");

  posVar = Point{0, 0};
  position = Point{number("positionx"), number("positiony")};
  posVar.x = number("positionVariancex");
  posVar.y = number("positionVariancey");

  startSpin = number("rotationStart");
  startSpinVar = number("rotationStartVariance");
  endSpin = number("rotationEnd");
  endSpinVar = number("rotationEndVariance");

  emitterMode = readInteger(dict.valueForKey("emitterType"));
  // The mode record is cleared, so the branch that is not chosen keeps zeros rather than values
  // from an earlier description.
  mode = ASParticleMode{};
  if (emitterMode == kCCParticleModeGravity) {
    mode.A.gravity.x = number("gravityx");
    // The described vertical gravity has its sign flipped, so a positive gravityy accelerates
    // toward negative y here.
    mode.A.gravity.y = -number("gravityy");
    mode.A.speed = number("speed");
    mode.A.speedVar = number("speedVariance");
    mode.A.radialAccel = number("radialAcceleration");
    mode.A.radialAccelVar = number("radialAccelVariance");
    mode.A.tangentialAccel = number("tangentialAcceleration");
    mode.A.tangentialAccelVar = number("tangentialAccelVariance");
  } else if (emitterMode == kCCParticleModeRadius) {
    // Particles start at maxRadius and end at minRadius, and the end radius never varies.
    mode.B.startRadius = number("maxRadius");
    mode.B.startRadiusVar = number("maxRadiusVariance");
    mode.B.endRadius = number("minRadius");
    mode.B.endRadiusVar = 0;
    mode.B.rotatePerSecond = number("rotatePerSecond");
    mode.B.rotatePerSecondVar = number("rotatePerSecondVariance");
  } else {
    throw GameError("Invalid emitterType in config file");
  }

  life = number("particleLifespan");
  lifeVar = number("particleLifespanVariance");
  // The rate keeps a full set of particles in flight: 100 particles with a life of 2 gives 50 per
  // second. A life of 0 gives an infinite rate, and update then fills the capacity at once. A
  // negative life gives a negative rate, which update never emits from.
  emissionRate = double(totalParticles) / life;

  const NSValue destination = dict.valueForKey("blendFuncDestination");
  // Additive drawing needs both keys: the destination value must read as the text "1" and the
  // source as the number 770.
  addBlendMode = !destination.isNull() && destination.toText() == "1" && number("blendFuncSource") == 770;

  const std::string textureId = assetsPath + dict.valueForKey("textureFileName").toText();
  particleBMD = ParticleAssets::getBitmapData(textureId);
  if (particleBMD) {
    tilesheet = std::make_shared<platform::Tilesheet>(particleBMD);
    const double w = particleBMD->width(), h = particleBMD->height();
    // The single tile covers the whole bitmap and pivots on its centre, so scaling and rotation
    // happen about the particle's position.
    tilesheet->addTileRect(platform::Rectangle{0, 0, w, h}, Point{w * 0.5, h * 0.5});
  } else {
    // The emitter runs without a picture and draws nothing.
    std::cout << "ASParticleSystem :: texture not found - " << StringTools::quote(textureId) << std::endl;
    tilesheet.reset();
  }

  // Embedded images are not supported: the text is read and left unused.
  (void)dict.valueForKey("textureImageData").toText();

  // Emptying the draw list here means no entries from an earlier description survive into the next
  // draw.
  drawList.clear();
  return this;
}

void ASParticleSystem::startSystem() {
  if (listening_) return;
  listening_ = true;
  // The listener captures a raw `this`, so destroy() must clear it before the emitter is freed.
  enterFrame.add([this] { updateSystem(); });
}

void ASParticleSystem::updateSystem() {
  // Each frame event advances the simulation by the same amount, whatever real time has passed.
  update(kFrameStep);
  draw();
}

void ASParticleSystem::stopSystem() {
  // Setting elapsed equal to duration also marks the emitter's time as spent.
  elapsed = duration;
  active = false;
  emitCounter = 0;
}

void ASParticleSystem::resetSystem() {
  active = true;
  elapsed = 0;
  // update subtracts dt from 0, which is not positive, so each of these particles is dropped on
  // the next step.
  for (int i = 0; i < particleCount; ++i) particles[i].timeToLive = 0;
}

void ASParticleSystem::destroy() {
  enterFrame.clear();
  listening_ = false;
  particles.clear();
  // Shrinking releases the particle storage as well as emptying it.
  particles.shrink_to_fit();
  particleCount = 0;
  texture_.reset();
}

bool ASParticleSystem::addParticle() {
  // The test is for equality, so it relies on particleCount never exceeding totalParticles.
  if (particleCount == totalParticles) return false;
  particles.emplace_back();
  initParticle(particles.back());
  ++particleCount;
  return true;
}

void ASParticleSystem::initParticle(ASParticle& p) {
  // If timeToLive clamps to 0, the divisions below give infinite or NaN rates, but the particle is
  // dropped on the next update before those rates are used.
  p.timeToLive = std::max(0.0, life + lifeVar * R());

  // For example, position.x 100, posVar.x 20 and a draw of 0.5 give 110.
  p.pos.x = (position.x + posVar.x * R()) * SCALE;
  p.pos.y = (position.y + posVar.y * R()) * SCALE;
  p.startPos = p.pos;

  ccColor4F start;
  // Each channel is clamped to [0, 1]: 0.9 plus 0.3 times 0.5 gives 1.05, which becomes 1.
  start.r = PE::clampf(startColor.r + startColorVar.r * R(), 0, 1);
  start.g = PE::clampf(startColor.g + startColorVar.g * R(), 0, 1);
  start.b = PE::clampf(startColor.b + startColorVar.b * R(), 0, 1);
  start.a = PE::clampf(startColor.a + startColorVar.a * R(), 0, 1);
  ccColor4F end;
  end.r = PE::clampf(endColor.r + endColorVar.r * R(), 0, 1);
  end.g = PE::clampf(endColor.g + endColorVar.g * R(), 0, 1);
  end.b = PE::clampf(endColor.b + endColorVar.b * R(), 0, 1);
  end.a = PE::clampf(endColor.a + endColorVar.a * R(), 0, 1);
  p.color = start;
  // The change is per second of life: alpha going from 1 to 0 over a life of 2 gives -0.5 per
  // second.
  p.deltaColor = {(end.r - start.r) / p.timeToLive, (end.g - start.g) / p.timeToLive,
                  (end.b - start.b) / p.timeToLive, (end.a - start.a) / p.timeToLive};

  const double startS = std::max(0.0, startSize + startSizeVar * R()) * SCALE;
  p.size = startS;
  // An endSize equal to this constant keeps the start size and skips the end-size draw.
  if (endSize == kCCParticleStartSizeEqualToEndSize) {
    p.deltaSize = 0;
  } else {
    const double endS = std::max(0.0, endSize + endSizeVar * R()) * SCALE;
    p.deltaSize = (endS - startS) / p.timeToLive;
  }

  const double startA = startSpin + startSpinVar * R();
  const double endA = endSpin + endSpinVar * R();
  p.rotation = startA;
  p.deltaRotation = (endA - startA) / p.timeToLive;

  // The described angle is mirrored: 90 degrees with no variance gives 270 degrees, about 4.712
  // radians, whose cosine is about 0 and whose sine is -1.
  const double a = ASMacros::ASDEGREES_TO_RADIANS(360 - (angle + angleVar * R()));

  if (emitterMode == kCCParticleModeGravity) {
    const double s = (mode.A.speed + mode.A.speedVar * R()) * SCALE;
    // The velocity is the unit vector of the angle scaled by the drawn speed.
    p.mode.A.dir = PE::mult(Point{std::cos(a), std::sin(a)}, s);
    p.mode.A.radialAccel = (mode.A.radialAccel + mode.A.radialAccelVar * R()) * SCALE;
    p.mode.A.tangentialAccel = (mode.A.tangentialAccel + mode.A.tangentialAccelVar * R()) * SCALE;
  } else {
    const double startRadius = mode.B.startRadius + mode.B.startRadiusVar * R();
    const double endRadius = mode.B.endRadius + mode.B.endRadiusVar * R();
    p.mode.B.radius = startRadius * SCALE;
    if (mode.B.endRadius == kCCParticleStartRadiusEqualToEndRadius) {
      p.mode.B.deltaRadius = 0;
    } else {
      p.mode.B.deltaRadius = (endRadius * SCALE - startRadius * SCALE) / p.timeToLive;
    }
    p.mode.B.angle = a;
    p.mode.B.degreesPerSecond =
        ASMacros::ASDEGREES_TO_RADIANS(mode.B.rotatePerSecond + mode.B.rotatePerSecondVar * R());
  }
}

void ASParticleSystem::update(double dt) {
  // Emission needs the emitter to be active and the rate to be positive.
  if (active && emissionRate > 0) {
    const double rate = 1.0 / emissionRate;
    emitCounter += dt;
    // For example, a rate of 50 per second gives a gap of 0.02 s. The first 1/30 s step emits one
    // particle and leaves about 0.0133; the next step reaches about 0.0467 and emits two. While
    // the emitter is full the counter keeps growing, so freed space is refilled in a burst.
    while (particleCount < totalParticles && emitCounter > rate) {
      addParticle();
      emitCounter -= rate;
    }
    elapsed += dt;
    // A duration of -1 makes the emitter run until stopped.
    if (duration != -1 && elapsed > duration) stopSystem();
  }

  // The dead are removed where they die and the living keep their order: the
  // survivors are moved down in one pass instead of erasing one at a time. A
  // survivor is read where it was and its new values written where it goes: reading
  // back a record just copied or written piece by piece stalls the processor.
  const bool gravityMode = emitterMode == kCCParticleModeGravity;
  const Point gravity = mode.A.gravity;
  int alive = 0;
  for (particleIdx = 0; particleIdx < particleCount; ++particleIdx) {
    const ASParticle& from = particles[particleIdx];
    const double timeToLive = from.timeToLive - dt;
    // Dropping everything that is not positive also drops a NaN life.
    if (!(timeToLive > 0)) continue;
    ASParticle& p = particles[alive];
    // A record is copied only when an earlier particle has died, so it has to move down.
    if (alive != particleIdx) p = from;
    // From here `from` may be `p`: each value is read before it is written.
    p.timeToLive = timeToLive;

    if (gravityMode) {
      const Point pos = from.pos;
      Point radial{0, 0};
      // The radial direction is the unit vector from the origin toward the particle. It is
      // computed only when one of its coordinates is positive and is otherwise left zero.
      if (pos.x > 0 || pos.y > 0) radial = PE::mult(pos, 1.0 / std::sqrt(PE::lengthSQ(pos)));
      // The tangential direction is the radial one turned a quarter turn.
      Point tangential{-radial.y, radial.x};
      radial = PE::mult(radial, from.mode.A.radialAccel);
      tangential = PE::mult(tangential, from.mode.A.tangentialAccel);
      // The velocity is updated first and the position then moves with the new velocity.
      const Point acceleration = PE::mult(PE::add(PE::add(radial, tangential), gravity), dt);
      const Point dir = PE::add(from.mode.A.dir, acceleration);
      p.mode.A.dir = dir;
      p.pos = PE::add(pos, PE::mult(dir, dt));
    } else {
      const double angle = from.mode.B.angle + from.mode.B.degreesPerSecond * dt;
      const double radius = from.mode.B.radius + from.mode.B.deltaRadius * dt;
      p.mode.B.angle = angle;
      p.mode.B.radius = radius;
      // Single precision is ample for a position on screen and costs a third.
      const float turn = float(angle);
      // The position is set from the angle and the radius around (0, 0), replacing the one drawn
      // at emission: an angle of 0 with a radius of 50 gives (-50, 0).
      p.pos.x = -double(std::cos(turn)) * radius;
      p.pos.y = -double(std::sin(turn)) * radius;
    }

    const ccColor4F color = from.color, deltaColor = from.deltaColor;
    p.color = {color.r + deltaColor.r * dt, color.g + deltaColor.g * dt, color.b + deltaColor.b * dt,
               color.a + deltaColor.a * dt};
    // Size stops at 0 and never turns negative.
    p.size = std::max(0.0, from.size + from.deltaSize * dt);
    p.rotation = from.rotation + from.deltaRotation * dt;

    ++alive;
  }
  // Trimming the vector to the survivors keeps its size equal to particleCount.
  particles.resize(size_t(alive));
  particleCount = alive;
  particleIdx = alive;
}

void ASParticleSystem::buildDrawList() {
  // Without a bitmap the width is 0, and every particle gets a scale of 0.
  const double width = particleBMD ? double(particleBMD->width()) : 0.0;
  // Resizing reuses the list's existing storage from frame to frame.
  drawList.resize(particles.size() * 9);
  double* d = drawList.data();
  for (const ASParticle& p : particles) {
    d[0] = p.pos.x;
    d[1] = p.pos.y;
    d[2] = 0;
    // The scale turns a size into a multiple of the bitmap's width: a size of 32 on a 64-wide
    // bitmap gives 0.5.
    d[3] = width > 0 ? p.size / width : 0.0;
    d[4] = p.rotation;
    d[5] = p.color.r;
    d[6] = p.color.g;
    d[7] = p.color.b;
    d[8] = p.color.a;
    d += 9;
  }
}

void ASParticleSystem::draw() {
  // Clearing first leaves only this frame's tiles on screen.
  graphics.clear();
  buildDrawList();
  // With no tilesheet nothing is drawn.
  if (tilesheet) tilesheet->drawTiles(graphics, drawList, true, addBlendMode ? kDrawFlagsAdditive : kDrawFlags);
}

void ASParticleSystem::requireGravity() const {
  if (emitterMode != kCCParticleModeGravity) throw GameError("Particle Mode should be Gravity");
}

void ASParticleSystem::requireRadius() const {
  if (emitterMode != kCCParticleModeRadius) throw GameError("Particle Mode should be Radius");
}

// Each use of a macro defines a getter and setter pair that checks the mode first; the setter
// returns the value it stored.
#define RADIUS_ACCESSOR(NAME)                                 \
  double ASParticleSystem::get_##NAME() const {               \
    requireRadius();                                          \
    return mode.B.NAME;                                       \
  }                                                           \
  double ASParticleSystem::set_##NAME(double v) {             \
    requireRadius();                                          \
    return mode.B.NAME = v;                                   \
  }
#define GRAVITY_ACCESSOR(NAME)                                \
  double ASParticleSystem::get_##NAME() const {               \
    requireGravity();                                         \
    return mode.A.NAME;                                       \
  }                                                           \
  double ASParticleSystem::set_##NAME(double v) {             \
    requireGravity();                                         \
    return mode.A.NAME = v;                                   \
  }

RADIUS_ACCESSOR(rotatePerSecondVar)
RADIUS_ACCESSOR(rotatePerSecond)
RADIUS_ACCESSOR(endRadiusVar)
RADIUS_ACCESSOR(endRadius)
RADIUS_ACCESSOR(startRadiusVar)
RADIUS_ACCESSOR(startRadius)
GRAVITY_ACCESSOR(speedVar)
GRAVITY_ACCESSOR(speed)
GRAVITY_ACCESSOR(radialAccelVar)
GRAVITY_ACCESSOR(radialAccel)
GRAVITY_ACCESSOR(tangentialAccelVar)
GRAVITY_ACCESSOR(tangentialAccel)

#undef RADIUS_ACCESSOR
#undef GRAVITY_ACCESSOR

Point ASParticleSystem::get_gravity() const {
  requireGravity();
  return mode.A.gravity;
}

Point ASParticleSystem::set_gravity(const Point& v) {
  requireGravity();
  return mode.A.gravity = v;
}

bool ASParticleSystem::set_blendAdditive(bool additive) {
  blendFunc_ = additive ? std::pair{GL::SRC_ALPHA, GL::ONE} : std::pair{GL::SRC_ALPHA, GL::ONE_MINUS_SRC_ALPHA};
  return additive;
}

platform::BitmapDataPtr ASParticleSystem::set_texture(const platform::BitmapDataPtr& texture) {
  // The setter stores the texture and returns it; destroy() clears it again.
  texture_ = texture;
  return texture_;
}
