// What one particle emitter costs per frame with 1000 live particles. The whole of
// our frame: the simulation step, the draw list, the quads built from it and the
// vertices handed to the renderer, in gravity and in radius mode; then the same
// frame through SDL's software renderer, with our share of it. Beside them, a floor
// loop that only moves 1000 points and writes nine numbers each, and the parts on
// their own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Harness.h"
#include "platform/Lib.h"
#include "platform/RenderContext.h"
#include "ASParticleSystem.h"
#include "NSDictionary.h"
#include "ParticleAssets.h"

namespace {

constexpr int kParticles = 1000;

ASParticleSystemPtr fullEmitter(int emitterType) {
  static auto dot = std::make_shared<platform::BitmapData>(16, 16, true, 0xFFFFFFFF);
  ParticleAssets::setTextureLookup([](const std::string&) { return dot; });
  const std::string xml = "<plist><dict>"
                          "<key>emitterType</key><real>" + std::to_string(emitterType) + "</real>"
                          "<key>maxParticles</key><real>" + std::to_string(kParticles) + "</real>"
                          "<key>duration</key><real>-1</real>"
                          "<key>particleLifespan</key><real>10</real>"
                          "<key>angle</key><real>90</real><key>angleVariance</key><real>180</real>"
                          "<key>speed</key><real>50</real><key>speedVariance</key><real>20</real>"
                          "<key>gravityy</key><real>-20</real><key>radialAcceleration</key><real>5</real>"
                          "<key>tangentialAcceleration</key><real>3</real>"
                          "<key>positionVariancex</key><real>20</real><key>positionVariancey</key><real>20</real>"
                          "<key>maxRadius</key><real>80</real><key>minRadius</key><real>10</real>"
                          "<key>rotatePerSecond</key><real>90</real>"
                          "<key>startColorRed</key><real>1</real><key>startColorAlpha</key><real>1</real>"
                          "<key>finishColorBlue</key><real>1</real>"
                          "<key>startParticleSize</key><real>12</real><key>finishParticleSize</key><real>4</real>"
                          "<key>rotationEnd</key><real>360</real>"
                          "<key>textureFileName</key><string>dot.png</string></dict></plist>";
  auto emitter = ASParticleSystem::particleWithDictionnary(NSDictionary::dictionaryWithContentsFromFile(xml), "");
  // Each particle lives exactly 10 s at 100 a second: after 10 s the emitter holds
  // its whole capacity, and every later frame replaces 3 or 4 of them.
  for (int i = 0; i < 310; ++i) emitter->update(ASParticleSystem::kFrameStep);
  return emitter;
}

void BM_EmitterStepAndDrawList(benchmark::State& state) {
  auto emitter = fullEmitter(int(state.range(0)));
  int64_t particles = 0;
  for (auto _ : state) {
    emitter->update(ASParticleSystem::kFrameStep);
    emitter->buildDrawList();
    benchmark::DoNotOptimize(emitter->drawList.data());
    particles += emitter->particleCount;
  }
  state.counters["ns_per_particle"] =
      benchmark::Counter(double(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["live"] = emitter->particleCount;
  ParticleAssets::setTextureLookup(nullptr);
}
BENCHMARK(BM_EmitterStepAndDrawList)->Arg(0)->Arg(1)->ArgName("radiusMode");

// Our whole frame: step, draw list, quads, and the vertices as handed to SDL (a
// context without a renderer builds them and stops there).
void BM_EmitterWholeFrame(benchmark::State& state) {
  auto emitter = fullEmitter(int(state.range(0)));
  platform::RenderContext ctx(nullptr);
  int64_t particles = 0;
  for (auto _ : state) {
    emitter->updateSystem();
    emitter->render(ctx, platform::Transform{});
    benchmark::ClobberMemory();
    particles += emitter->particleCount;
  }
  state.counters["ns_per_particle"] =
      benchmark::Counter(double(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  ParticleAssets::setTextureLookup(nullptr);
}
BENCHMARK(BM_EmitterWholeFrame)->Arg(0)->Arg(1)->ArgName("radiusMode");

// The same frame drawn by SDL's software renderer into an off-screen target.
void BM_EmitterFrameSoftware(benchmark::State& state) {
  testing_support::Harness harness(1280, 720);
  auto emitter = fullEmitter(0);
  emitter->x = 640;
  emitter->y = 360;
  platform::Lib::current()->addChild(emitter);
  platform::RenderContext ours(nullptr);
  double oursSeconds = 0, allSeconds = 0;
  int64_t particles = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    emitter->updateSystem();
    platform::Lib::renderFrame(true);
    auto t1 = std::chrono::steady_clock::now();
    allSeconds += std::chrono::duration<double>(t1 - t0).count();
    particles += emitter->particleCount;
    state.PauseTiming();
    t0 = std::chrono::steady_clock::now();
    emitter->updateSystem();
    emitter->render(ours, platform::Transform{1, 1, 640, 360, 1});
    oursSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.ResumeTiming();
  }
  state.counters["ns_per_particle"] =
      benchmark::Counter(double(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ours_share"] = oursSeconds / allSeconds;
  platform::Lib::current()->removeChild(emitter);
  ParticleAssets::setTextureLookup(nullptr);
}
BENCHMARK(BM_EmitterFrameSoftware)->Unit(benchmark::kMicrosecond);

// The floor: the least a frame of 1000 particles can cost, moving each by its
// velocity and writing its nine numbers into a reused list.
void BM_FloorMoveAndWrite(benchmark::State& state) {
  struct P {
    double x, y, vx, vy, size, rotation, r, g, b, a;
  };
  std::vector<P> ps(kParticles);
  for (int i = 0; i < kParticles; ++i) ps[i] = {double(i), double(-i), 1, 2, 8, 0, 1, 1, 1, 1};
  std::vector<double> list;
  const double dt = ASParticleSystem::kFrameStep;
  int64_t particles = 0;
  for (auto _ : state) {
    list.resize(ps.size() * 9);
    double* d = list.data();
    for (auto& p : ps) {
      p.vy += 20 * dt;
      p.x += p.vx * dt;
      p.y += p.vy * dt;
      d[0] = p.x, d[1] = p.y, d[2] = 0, d[3] = p.size / 16, d[4] = p.rotation;
      d[5] = p.r, d[6] = p.g, d[7] = p.b, d[8] = p.a;
      d += 9;
    }
    benchmark::DoNotOptimize(list.data());
    particles += kParticles;
  }
  state.counters["ns_per_particle"] =
      benchmark::Counter(double(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FloorMoveAndWrite);

// The drawing call alone: the platform turns the nine numbers of each particle
// into a rotated, tinted quad.
void BM_EmitterTileCall(benchmark::State& state) {
  auto emitter = fullEmitter(0);
  emitter->buildDrawList();
  int64_t particles = 0;
  for (auto _ : state) {
    emitter->graphics.clear();
    emitter->tilesheet->drawTiles(emitter->graphics, emitter->drawList, true, ASParticleSystem::kDrawFlagsAdditive);
    benchmark::ClobberMemory();
    particles += emitter->particleCount;
  }
  state.counters["ns_per_particle"] =
      benchmark::Counter(double(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  ParticleAssets::setTextureLookup(nullptr);
}
BENCHMARK(BM_EmitterTileCall);

}  // namespace

BENCHMARK_MAIN();
