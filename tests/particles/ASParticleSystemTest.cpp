/*
 * Tests of the particle emitter built from a property-list description. Each test describes an
 * emitter, builds it through particleWithDictionnary with the texture folder "assets/particles/",
 * then drives it with addParticle, update with a given time step, or updateSystem, and reads back
 * its particles, counters and draw list. FixedRandom replaces the random source with a fixed list
 * of draws and counts the calls, so each field of a new particle can be traced to one draw. The
 * fixture's FakeTextures stays alive for the whole test, and the last test installs its own
 * texture lookup instead.
 */
#include <gtest/gtest.h>

#include "Samples.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "ASMacros.h"
#include "ASParticleSystem.h"
#include "GameError.h"
#include "NSDictionary.h"
#include "ParticleTestSupport.h"

namespace {

using particle_test::describe;
using particle_test::FixedRandom;
using Reals = std::vector<std::pair<std::string, double>>;

// Both build overloads read textures from "assets/particles/"; the pair-list overload first turns
// name–value pairs into a description document with describe.
class EmitterTest : public ::testing::Test {
protected:
  particle_test::FakeTextures textures;

  static ASParticleSystemPtr build(const std::string& xml) {
    return ASParticleSystem::particleWithDictionnary(NSDictionary::dictionaryWithContentsFromFile(xml),
                                                     "assets/particles/");
  }
  static ASParticleSystemPtr build(const Reals& reals) { return build(describe(reals)); }
};

// Every draw of a new gravity-mode particle, each from its own random number.
const std::vector<double> kDraws = {0.5, 0.25, -0.5, 0.5, -0.5, 0.25, -1, 0.5, -0.5, 0, 0.75,
                                    0.5, -0.25, 0.5, -0.5, 0, 0.5, -0.5, 0.25};
// Every gravity-mode value has a variance, so each of the 19 draws in kDraws moves a different
// field of the new particle.
const Reals kFullDescription = {
    {"maxParticles", 10},          {"particleLifespan", 2},        {"particleLifespanVariance", 1},
    {"positionx", 10},             {"positionVariancex", 4},       {"positiony", 20},
    {"positionVariancey", 2},      {"startColorRed", 0.5},         {"startColorGreen", 0.5},
    {"startColorBlue", 0.5},       {"startColorAlpha", 0.5},       {"startColorVarianceRed", 2},
    {"startColorVarianceGreen", 0.5}, {"startColorVarianceBlue", 0.5}, {"startColorVarianceAlpha", 0.5},
    {"finishColorRed", 0.2},       {"finishColorGreen", 0.2},      {"finishColorBlue", 0.2},
    {"finishColorAlpha", 0.2},     {"finishColorVarianceRed", 0.2}, {"finishColorVarianceGreen", 0.2},
    {"finishColorVarianceBlue", 0.2}, {"finishColorVarianceAlpha", 0.2}, {"startParticleSize", 10},
    {"startParticleSizeVariance", 2}, {"finishParticleSize", 20},  {"finishParticleSizeVariance", 4},
    {"rotationStart", 30},         {"rotationStartVariance", 10},  {"rotationEnd", 90},
    {"rotationEndVariance", 10},   {"angle", 90},                  {"angleVariance", 10},
    {"speed", 100},                {"speedVariance", 10},          {"radialAcceleration", 5},
    {"radialAccelVariance", 1},    {"tangentialAcceleration", 7},  {"tangentialAccelVariance", 1}};

// The description with some values replaced or added.
Reals with(Reals reals, const Reals& changes) {
  // Replaces a key already present or appends a new one; the description is taken by value, so
  // kFullDescription stays unchanged.
  for (const auto& [key, value] : changes) {
    auto it = std::find_if(reals.begin(), reals.end(), [&](const auto& kv) { return kv.first == key; });
    if (it != reals.end()) it->second = value;
    else reals.emplace_back(key, value);
  }
  return reals;
}

// Each value is base plus variance times its draw: life 2 + 1 × 0.5 = 2.5, x 10 + 4 × 0.25 = 11, y
// 20 + 2 × -0.5 = 19, red 0.5 + 2 × 0.5 = 1.5 clamped to 1, alpha 0.5 + 0.5 × -1 = 0.
TEST_F(EmitterTest, NewGravityParticleTakesEachDrawInOrder) {
  auto emitter = build(kFullDescription);
  FixedRandom random(kDraws);
  ASSERT_TRUE(emitter->addParticle());
  EXPECT_EQ(random.calls(), 19u);
  const ASParticle& p = emitter->particles.at(0);
  EXPECT_EQ(p.timeToLive, 2.5);
  EXPECT_EQ(p.pos.x, 11);
  EXPECT_EQ(p.pos.y, 19);
  EXPECT_EQ(p.color.r, 1) << "clamped";
  EXPECT_EQ(p.color.g, 0.25);
  EXPECT_EQ(p.color.b, 0.625);
  EXPECT_EQ(p.color.a, 0);
  // The end colours take the next four draws (0.2 + 0.2 × 0.5 = 0.3 for red, 0.2 + 0.2 × 0.75 =
  // 0.35 for alpha), and each delta spreads the change over the 2.5 s life.
  EXPECT_DOUBLE_EQ(p.deltaColor.r, (0.3 - 1) / 2.5);
  EXPECT_DOUBLE_EQ(p.deltaColor.g, (0.1 - 0.25) / 2.5);
  EXPECT_DOUBLE_EQ(p.deltaColor.b, (0.2 - 0.625) / 2.5);
  EXPECT_DOUBLE_EQ(p.deltaColor.a, (0.35 - 0) / 2.5);
  // Size 10 + 2 × 0.5 = 11 and end size 20 + 4 × -0.25 = 19; rotation 30 + 10 × 0.5 = 35 and end
  // 90 + 10 × -0.5 = 85.
  EXPECT_EQ(p.size, 11);
  EXPECT_DOUBLE_EQ(p.deltaSize, (19 - 11) / 2.5);
  EXPECT_EQ(p.rotation, 35);
  EXPECT_DOUBLE_EQ(p.deltaRotation, (85 - 35) / 2.5);
  // The drawn angle is 90 + 10 × 0 and the speed 100 + 10 × 0.5 = 105; the direction is expected
  // at 270 degrees, so its y is negative.
  const double a = 270 * 0.01745329252;
  EXPECT_DOUBLE_EQ(p.mode.A.dir.x, std::cos(a) * 105);
  EXPECT_DOUBLE_EQ(p.mode.A.dir.y, std::sin(a) * 105);
  EXPECT_NEAR(p.mode.A.dir.y, -105, 1e-6) << "an angle of 90 points up the screen";
  // The last two draws: radial 5 + 1 × -0.5 and tangential 7 + 1 × 0.25.
  EXPECT_EQ(p.mode.A.radialAccel, 4.5);
  EXPECT_EQ(p.mode.A.tangentialAccel, 7.25);
}

// Radius mode still takes all 19 draws; with the same list the start radius is 50 + 10 × 0.5 = 55
// and the turn rate 90 + 30 × 0.25 = 97.5, stored in radians.
TEST_F(EmitterTest, NewRadiusParticleTakesEachDrawInOrder) {
  auto emitter = build(with(kFullDescription, {{"emitterType", 1},
                                               {"maxRadius", 50},
                                               {"maxRadiusVariance", 10},
                                               {"minRadius", 20},
                                               {"rotatePerSecond", 90},
                                               {"rotatePerSecondVariance", 30}}));
  FixedRandom random(kDraws);
  ASSERT_TRUE(emitter->addParticle());
  EXPECT_EQ(random.calls(), 19u);
  const ASParticle& p = emitter->particles.at(0);
  EXPECT_EQ(p.mode.B.radius, 55);
  // The end radius is minRadius alone, so its delta is (20 - 55) / 2.5 = -14.
  EXPECT_DOUBLE_EQ(p.mode.B.deltaRadius, (20 - 55) / 2.5) << "the end radius has no variance";
  EXPECT_EQ(p.mode.B.angle, 270 * 0.01745329252);
  EXPECT_EQ(p.mode.B.degreesPerSecond, 97.5 * 0.01745329252);
}

// An end size of 1 is expected to skip one draw (18 instead of 19) and freeze the size; a min
// radius of 2 keeps all 19 draws but freezes the radius.
TEST_F(EmitterTest, EndSizeOneAndMinRadiusTwoKeepTheirStartValues) {
  struct Case {
    const char* name;
    Reals description;
    size_t drawsPerParticle;
  };
  const Case cases[] = {
      {"gravity, end size 1", with(kFullDescription, {{"finishParticleSize", 1}}), 18},
      {"radius, end size 1, min radius 2",
       with(kFullDescription, {{"finishParticleSize", 1}, {"emitterType", 1}, {"minRadius", 2}}), 18},
      {"radius, min radius 2", with(kFullDescription, {{"emitterType", 1}, {"minRadius", 2}}), 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto emitter = build(c.description);
    FixedRandom random(kDraws);
    ASSERT_TRUE(emitter->addParticle());
    EXPECT_EQ(random.calls(), c.drawsPerParticle);
    // Stopping emission keeps index 0 the particle under test through the ten updates.
    emitter->stopSystem();
    const ASParticle start = emitter->particles.at(0);
    for (int i = 0; i < 10; ++i) emitter->update(1.0 / 30);
    const ASParticle& now = emitter->particles.at(0);
    if (c.drawsPerParticle == 18) {
      EXPECT_EQ(now.deltaSize, 0);
      EXPECT_EQ(now.size, start.size);
    } else {
      EXPECT_NE(now.size, start.size);
    }
    if (emitter->emitterMode == 1 && emitter->mode.B.endRadius == 2) {
      EXPECT_EQ(now.mode.B.deltaRadius, 0);
      EXPECT_EQ(now.mode.B.radius, start.mode.B.radius);
    }
  }
}

// Rate 50 / 2 = 25 a second is one particle each 0.04 s, on steps of 1/30: the counter reaches
// 0.033, then 0.067 (one out, 0.027 left), 0.060, 0.053 and 0.047, each emitting one, so four
// particles in five steps with 5/30 - 4 × 0.04 left over.
TEST_F(EmitterTest, EmitsTwentyFiveASecondOnTheFixedStep) {
  auto emitter = build({{"maxParticles", 50}, {"particleLifespan", 2}, {"duration", -1}});
  EXPECT_EQ(emitter->emissionRate, 25);
  FixedRandom random;
  std::vector<int> counts;
  for (int i = 0; i < 5; ++i) {
    emitter->updateSystem();
    counts.push_back(emitter->particleCount);
  }
  EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_NEAR(emitter->emitCounter, 5.0 / 30 - 4 * 0.04, 1e-12);
  EXPECT_EQ(random.calls(), 4u * 19);
}

// A zero lifespan gives an infinite rate, so one update fills all 7 slots; the draw 0.5 gives each
// particle 0 + 1 × 0.5 s, enough to outlive the step.
TEST_F(EmitterTest, LifeZeroFillsTheCapacityInTheFirstUpdate) {
  auto emitter = build({{"maxParticles", 7}, {"particleLifespan", 0}, {"particleLifespanVariance", 1}, {"duration", -1}});
  EXPECT_TRUE(std::isinf(emitter->emissionRate));
  FixedRandom random({0.5});
  emitter->update(1.0 / 30);
  EXPECT_EQ(emitter->particleCount, 7);
  EXPECT_TRUE(emitter->isFull());
  EXPECT_EQ(random.calls(), 7u * 19);
}

// A duration of -1 never stops, 0 stops after the first update, and 1 stops somewhere within the
// 3.3 s of a hundred steps.
TEST_F(EmitterTest, DurationDecidesWhenEmissionStops) {
  struct Case {
    double duration;
    bool activeAfterOne, activeAfterHundred;
  };
  for (const Case& c : {Case{-1, true, true}, Case{0, false, false}, Case{1, true, false}}) {
    SCOPED_TRACE(c.duration);
    auto emitter = build(
        {{"maxParticles", 7}, {"particleLifespan", 0}, {"particleLifespanVariance", 1}, {"duration", c.duration}});
    FixedRandom random({0.5});
    emitter->update(1.0 / 30);
    EXPECT_EQ(emitter->particleCount, 7) << "the first update emits before it stops";
    EXPECT_EQ(emitter->active, c.activeAfterOne);
    for (int i = 0; i < 99; ++i) emitter->update(1.0 / 30);
    EXPECT_EQ(emitter->active, c.activeAfterHundred);
  }
  // With no capacity nothing is emitted, and the emitter is then expected to stay active even with
  // duration 0.
  auto idle = build({{"maxParticles", 0}, {"particleLifespan", 2}, {"duration", 0}});
  for (int i = 0; i < 5; ++i) idle->update(1.0 / 30);
  EXPECT_TRUE(idle->active) << "without emission the elapsed time does not advance";
  EXPECT_EQ(idle->elapsed, 0);
}

// A life of 0.02 s is under one step of 1/30, so the five particles emitted in the step all die in
// it and leave no draw data.
TEST_F(EmitterTest, ParticlesShorterThanOneStepDieBeforeTheyAreDrawn) {
  auto emitter = build({{"maxParticles", 5}, {"particleLifespan", 0.02}});
  FixedRandom random;
  emitter->updateSystem();
  EXPECT_EQ(random.calls(), 5u * 19);
  EXPECT_EQ(emitter->particleCount, 0);
  EXPECT_TRUE(emitter->drawList.empty());
  EXPECT_TRUE(emitter->graphics.empty());
}

// Each row is one 0.1 s step from rest under gravity (0, -100). For (3, -4) the unit vector is
// (0.6, -0.8): radial 10 adds (6, -8) for (6, -108) × 0.1, and tangential 10 adds the turned
// vector (8, 6). (0, 5) still pulls, but (-3, -4) and the origin get gravity alone.
TEST_F(EmitterTest, RadialAndTangentialPullOnlyForPositivePositions) {
  struct Case {
    platform::Point pos;
    double radial, tangential;
    platform::Point dir;
  };
  // Gravity "gravityy" 100 is (0, -100); one step of 0.1 s from rest.
  const Case cases[] = {
      {{3, -4}, 10, 0, {0.6, -10.8}},
      {{3, -4}, 0, 10, {0.8, -9.4}},
      {{0, 5}, 10, 0, {0, -9}},
      {{-3, -4}, 10, 10, {0, -10}},
      {{0, 0}, 10, 10, {0, -10}},
  };
  auto emitter = build({{"maxParticles", 1}, {"particleLifespan", 5}, {"gravityy", 100}});
  EXPECT_EQ(emitter->get_gravity().y, -100);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y << " " << c.radial << " " << c.tangential);
    // The particle list is emptied by hand so addParticle starts again at index 0 for each row.
    emitter->particles.clear();
    emitter->particleCount = 0;
    ASSERT_TRUE(emitter->addParticle());
    emitter->stopSystem();
    ASParticle& p = emitter->particles[0];
    p.pos = c.pos;
    p.mode.A.dir = {0, 0};
    p.mode.A.radialAccel = c.radial;
    p.mode.A.tangentialAccel = c.tangential;
    emitter->update(0.1);
    ASSERT_EQ(emitter->particleCount, 1);
    const ASParticle& q = emitter->particles[0];
    EXPECT_NEAR(q.mode.A.dir.x, c.dir.x, 1e-12);
    EXPECT_NEAR(q.mode.A.dir.y, c.dir.y, 1e-12);
    // The position moves by the new direction, not the old zero one.
    EXPECT_NEAR(q.pos.x, c.pos.x + c.dir.x * 0.1, 1e-12);
    EXPECT_NEAR(q.pos.y, c.pos.y + c.dir.y * 0.1, 1e-12);
  }
}

// A turn rate of 2 over 0.25 s gives angle 0.5 and the radius 10 - 20 × 0.25 = 5; the position
// then lies on the circle of radius 5 around the origin, opposite the angle, not around the
// emitter's x of 40.
TEST_F(EmitterTest, RadiusModeCirclesTheOrigin) {
  auto emitter = build({{"emitterType", 1}, {"maxParticles", 1}, {"particleLifespan", 5}, {"positionx", 40}});
  ASSERT_TRUE(emitter->addParticle());
  emitter->stopSystem();
  ASParticle& p = emitter->particles[0];
  p.mode.B = {};
  p.mode.B.radius = 10;
  p.mode.B.deltaRadius = -20;
  p.mode.B.degreesPerSecond = 2;
  emitter->update(0.25);
  EXPECT_DOUBLE_EQ(p.mode.B.angle, 0.5);
  EXPECT_DOUBLE_EQ(p.mode.B.radius, 5);
  // The turn is taken in single precision: far below a pixel.
  EXPECT_NEAR(p.pos.x, -std::cos(0.5) * 5, 1e-5) << "the emission position is forgotten";
  EXPECT_NEAR(p.pos.y, -std::sin(0.5) * 5, 1e-5);
}

// Rotation tags each particle with its index; the three with 0.01 s die in a 1/30 step, and the
// survivors 0, 2 and 5 must stay in that order.
TEST_F(EmitterTest, DeathKeepsEmissionOrder) {
  auto emitter = build({{"maxParticles", 6}, {"particleLifespan", 1}});
  for (int i = 0; i < 6; ++i) emitter->addParticle();
  emitter->stopSystem();
  const double lives[] = {1, 0.01, 1, 0.01, 0.01, 1};
  for (int i = 0; i < 6; ++i) {
    emitter->particles[i].timeToLive = lives[i];
    emitter->particles[i].rotation = i;
  }
  emitter->update(1.0 / 30);
  std::vector<double> left;
  for (const auto& p : emitter->particles) left.push_back(p.rotation);
  EXPECT_EQ(left, (std::vector<double>{0, 2, 5}));
  EXPECT_EQ(emitter->particleCount, 3);
}

// The nine numbers are x, y, a 0, scale, rotation and the four colour channels; start and end
// values are equal and an end size of 1 freezes the size, so nothing changes within the step.
TEST_F(EmitterTest, DrawListHoldsNineNumbersPerParticle) {
  auto emitter = build({{"maxParticles", 1},
                        {"particleLifespan", 0},
                        {"particleLifespanVariance", 1},
                        {"positionx", 10},
                        {"positiony", 20},
                        {"startParticleSize", 16},
                        {"finishParticleSize", 1},
                        {"rotationStart", 30},
                        {"rotationEnd", 30},
                        {"startColorRed", 0.25},
                        {"startColorGreen", 0.5},
                        {"startColorBlue", 0.75},
                        {"startColorAlpha", 1},
                        {"finishColorRed", 0.25},
                        {"finishColorGreen", 0.5},
                        {"finishColorBlue", 0.75},
                        {"finishColorAlpha", 1}});
  FixedRandom random({0.5});
  emitter->updateSystem();
  EXPECT_EQ(emitter->drawList, (std::vector<double>{10, 20, 0, 2, 30, 0.25, 0.5, 0.75, 1}))
      << "size 16 on a texture 8 wide is scale 2";
  EXPECT_FALSE(emitter->graphics.empty());
}

// Values may come as integer, real or string: 770 with 1 in any of these forms is additive, while
// a destination of 1.5, the string "01" or 771, a source of 1, or no destination key are not.
TEST_F(EmitterTest, AdditiveBlendingOnlyForSourceAlphaOverOne) {
  struct Case {
    const char* source;
    const char* destination;
    bool additive;
  };
  const Case cases[] = {
      {"<integer>770</integer>", "<integer>1</integer>", true},
      {"<integer>770</integer>", "<real>1</real>", true},
      {"<real>770.0</real>", "<string>1</string>", true},
      {"<integer>770</integer>", "<integer>771</integer>", false},
      {"<integer>1</integer>", "<integer>1</integer>", false},
      {"<integer>770</integer>", "<real>1.5</real>", false},
      {"<integer>770</integer>", "<string>01</string>", false},
      {"<integer>770</integer>", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " " << (c.destination ? c.destination : "none"));
    std::string xml = std::string("<plist><dict><key>blendFuncSource</key>") + c.source;
    if (c.destination) xml += std::string("<key>blendFuncDestination</key>") + c.destination;
    xml += "<key>textureFileName</key><string>dot.png</string></dict></plist>";
    EXPECT_EQ(build(xml)->addBlendMode, c.additive);
  }
}

TEST_F(EmitterTest, ReadsTheDescriptionKeys) {
  auto emitter = build(describe({{"maxParticles", 50.9}, {"particleLifespan", 2}, {"gravityx", 3}, {"gravityy", 100}},
                                "fire.png"));
  // A real capacity is cut toward zero, and gravity y is stored negated.
  EXPECT_EQ(emitter->totalParticles, 50) << "a real capacity is cut to a whole number";
  EXPECT_EQ(emitter->emitterMode, 0) << "no emitterType is gravity mode";
  EXPECT_EQ(emitter->get_gravity().x, 3);
  EXPECT_EQ(emitter->get_gravity().y, -100);
  ASSERT_NE(emitter->particleBMD, nullptr);
  EXPECT_EQ(emitter->tilesheet->tileCount(), 1);
  EXPECT_EQ(emitter->tilesheet->tileCenter(0).x, 4);

  // A negative or NaN capacity becomes 0, and the emitter never holds a particle.
  for (double bad : {-5.0, std::numeric_limits<double>::quiet_NaN()}) {
    auto empty = build(describe({{"maxParticles", bad}, {"particleLifespan", 0}}));
    EXPECT_EQ(empty->totalParticles, 0);
    for (int i = 0; i < 3; ++i) empty->updateSystem();
    EXPECT_EQ(empty->particleCount, 0);
  }
}

TEST_F(EmitterTest, BadDescriptionsThrowClearErrors) {
  struct Case {
    std::string xml;
    std::string message;
  };
  // Only emitterType 0 and 1 are accepted, and a capacity over 100000 is refused with its value in
  // the message.
  const Case cases[] = {
      {describe({{"emitterType", 2}}), "Invalid emitterType in config file"},
      {describe({{"emitterType", -1}}), "Invalid emitterType in config file"},
      {describe({{"maxParticles", 1e9}, {"particleLifespan", 0}}),
       "Particles: maxParticles 1000000000 is over the limit of 100000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The message is compared whole, which EXPECT_THROW cannot do.
    try {
      build(c.xml);
      ADD_FAILURE() << "no error";
    } catch (const GameError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  try {
    ASParticleSystem::particleWithDictionnary(nullptr, "assets/particles/");
    ADD_FAILURE() << "no error";
  } catch (const GameError& e) {
    EXPECT_EQ(std::string(e.what()), "Particles: file not found");
  }
}

// The missing texture is reported on stdout with the folder prefix; particles still live and are
// counted, but no graphics are made.
TEST_F(EmitterTest, AnUnknownTextureIsTracedAndNothingIsDrawn) {
  testing::internal::CaptureStdout();
  auto emitter = build(describe({{"maxParticles", 3}, {"particleLifespan", 0}, {"particleLifespanVariance", 1}},
                                "missing.png"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("assets/particles/missing.png"), std::string::npos) << out;
  FixedRandom random({0.5});
  for (int i = 0; i < 3; ++i) emitter->updateSystem();
  EXPECT_EQ(emitter->particleCount, 3);
  EXPECT_TRUE(emitter->graphics.empty());
}

// Setters return the value they store; each mode-specific accessor tried here on the other mode
// throws a GameError naming the mode needed.
TEST_F(EmitterTest, ModeAccessorsCheckTheMode) {
  auto gravity = build(describe({{"speed", 4}}));
  auto radius = build(describe({{"emitterType", 1}, {"maxRadius", 9}}));
  EXPECT_EQ(gravity->get_speed(), 4);
  EXPECT_EQ(gravity->set_radialAccel(2.5), 2.5);
  EXPECT_EQ(gravity->mode.A.radialAccel, 2.5);
  EXPECT_EQ(radius->get_startRadius(), 9);
  EXPECT_EQ(radius->set_rotatePerSecond(45), 45);

  using Call = std::function<void()>;
  const std::pair<Call, const char*> wrong[] = {
      {[&] { radius->get_speed(); }, "Particle Mode should be Gravity"},
      {[&] { radius->set_gravity({1, 1}); }, "Particle Mode should be Gravity"},
      {[&] { radius->get_tangentialAccelVar(); }, "Particle Mode should be Gravity"},
      {[&] { gravity->set_startRadius(1); }, "Particle Mode should be Radius"},
      {[&] { gravity->get_endRadiusVar(); }, "Particle Mode should be Radius"},
  };
  for (const auto& [call, message] : wrong) {
    try {
      call();
      ADD_FAILURE() << "no error for " << message;
    } catch (const GameError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // The refused set_gravity on the radius emitter must leave its gravity untouched.
  EXPECT_EQ(radius->mode.A.gravity.x, 0) << "nothing changes in the wrong mode";
  EXPECT_FALSE(gravity->get_blendAdditive());
}

// After stop and reset the emitter is active with elapsed 0; the next update is expected to show
// no particles, and the one after it a full 10 again.
TEST_F(EmitterTest, ResetKillsTheCountedParticlesAndRestartsEmission) {
  auto emitter = build({{"maxParticles", 10}, {"particleLifespan", 0}, {"particleLifespanVariance", 1}, {"duration", -1}});
  FixedRandom random({0.5});
  emitter->update(1.0 / 30);
  ASSERT_EQ(emitter->particleCount, 10);
  emitter->stopSystem();
  emitter->resetSystem();
  EXPECT_TRUE(emitter->active);
  EXPECT_EQ(emitter->elapsed, 0);
  emitter->update(1.0 / 30);
  EXPECT_EQ(emitter->particleCount, 0);
  emitter->update(1.0 / 30);
  EXPECT_EQ(emitter->particleCount, 10);
}

TEST_F(EmitterTest, RealDescriptionsRunAHundredFrames) {
  ORVANEL_NEEDS_SAMPLES();
  std::vector<std::string> textures;
  // Each texture request is answered with a 16 by 16 bitmap, and every requested id is recorded
  // for the check on Comet.
  ParticleAssets::setTextureLookup([&](const std::string& id) {
    textures.push_back(id);
    return std::make_shared<platform::BitmapData>(16, 16, true, 0xFFFFFFFF);
  });
  for (const auto& name : particle_test::fixturePlists()) {
    SCOPED_TRACE(name);
    auto emitter = build(particle_test::fixturePlist(name));
    int most = 0;
    // Across a hundred fixed steps each sample must stay within its capacity, keep nine draw
    // numbers per particle, and emit at least once.
    for (int frame = 0; frame < 100; ++frame) {
      emitter->updateSystem();
      ASSERT_LE(emitter->particleCount, emitter->totalParticles);
      ASSERT_EQ(emitter->drawList.size(), 9u * emitter->particleCount);
      most = std::max(most, emitter->particleCount);
    }
    EXPECT_GT(most, 0);
  }
  auto comet = build(particle_test::fixturePlist("Comet"));
  EXPECT_EQ(textures.back(), "assets/particles/Comet.png");
  EXPECT_EQ(comet->totalParticles, 1000);
  EXPECT_DOUBLE_EQ(comet->angle, 46.849998474121094);
  EXPECT_DOUBLE_EQ(comet->get_gravity().y, -355.260009765625);
  EXPECT_TRUE(comet->addBlendMode);
  // Comet's position stays 0 because the position keys in its file are not the ones the emitter
  // reads.
  EXPECT_EQ(comet->position.x, 0) << "the source position keys are not the ones read";

  auto phoenix = build(particle_test::fixturePlist("Phoenix"));
  EXPECT_EQ(phoenix->emitterMode, ASParticleSystem::kCCParticleModeRadius);
  EXPECT_TRUE(std::isinf(phoenix->emissionRate));
  EXPECT_FALSE(build(particle_test::fixturePlist("SpookyPeas"))->addBlendMode);
  EXPECT_FALSE(build(particle_test::fixturePlist("Spiral"))->addBlendMode);
}

}  // namespace
