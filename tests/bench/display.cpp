// What a frame costs: 2000 tiles that move every frame (as the timer's flame and the
// particles do) in a tile layer plus a few bitmaps, drawn through SDL's software
// renderer into an off-screen target, with the share that is ours (moving the
// tiles, rebuilding the layer, walking the tree, building the vertices) against
// SDL's (rasterising). Beside it, our part alone and a loop that builds the same
// vertices directly, as the floor of that part.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "Harness.h"
#include "platform/Lib.h"
#include "platform/Bitmap.h"
#include "platform/RenderContext.h"
#include "platform/SparrowTilesheet.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/TileLayer.h"

using namespace platform;

namespace {

constexpr int kTiles = 2000;

const char* kAtlas = R"(<TextureAtlas imagePath="t.png">
  <SubTexture name="a" x="0" y="0" width="32" height="32"/>
  <SubTexture name="b" x="32" y="0" width="32" height="32" frameX="-2" frameY="-2" frameWidth="36" frameHeight="36"/>
</TextureAtlas>)";

struct Scene {
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  TileLayerPtr layer;
  Scene() {
    auto image = std::make_shared<BitmapData>(64, 32);
    auto sheet = std::make_shared<SparrowTilesheet>(image, kAtlas);
    for (int i = 0; i < 3; ++i) {
      auto bmp = std::make_shared<Bitmap>(std::make_shared<BitmapData>(64, 64));
      bmp->x = i * 70;
      stage->addChild(bmp);
    }
    layer = std::make_shared<TileLayer>(sheet, true, false);
    auto holder = std::make_shared<Sprite>();
    holder->x = 10;
    holder->alpha = 0.9;
    holder->addChild(layer->view());
    stage->addChild(holder);
    for (int i = 0; i < kTiles; ++i) {
      auto t = std::make_shared<TileSprite>(*layer, i % 2 ? "a" : "b");
      t->x = (i % 50) * 20;
      t->y = (i / 50) * 20;
      t->alpha = 0.5 + (i % 5) * 0.1;
      layer->addChild(t);
    }
    layer->render();
  }
};

// Moves every tile as a frame of the game would, then rebuilds the layer.
void moveTiles(Scene& scene, int frame) {
  int i = 0;
  for (const auto& node : scene.layer->children()) {
    node->x = (i % 50) * 20 + 8 * std::sin(frame * 0.1 + i);
    node->y = (i / 50) * 20 + 8 * std::cos(frame * 0.1 + i);
    ++i;
  }
  scene.layer->render();
}

// The whole frame through SDL's software renderer.
void BM_MovingTilesFrame(benchmark::State& state) {
  testing_support::Harness harness(1280, 720);
  Scene scene;
  platform::Lib::current()->addChild(scene.stage->getChildAt(scene.stage->numChildren() - 1));
  for (int i = 0; i < 3; ++i) platform::Lib::current()->addChildAt(scene.stage->getChildAt(0), i);
  RenderContext ours(nullptr);  // the same work with nothing handed to SDL
  double oursSeconds = 0, allSeconds = 0;
  int frame = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    moveTiles(scene, ++frame);
    platform::Lib::renderFrame(true);
    auto t1 = std::chrono::steady_clock::now();
    allSeconds += std::chrono::duration<double>(t1 - t0).count();
    state.PauseTiming();
    t0 = std::chrono::steady_clock::now();
    moveTiles(scene, frame);
    platform::Lib::current()->render(ours, Transform{});
    oursSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTiles);
  state.counters["ours_share"] = oursSeconds / allSeconds;
}
BENCHMARK(BM_MovingTilesFrame)->Unit(benchmark::kMicrosecond);

// Our part alone: the tiles moved, the layer rebuilt, the tree walked and every
// vertex built, with nothing handed to SDL.
void BM_MovingTilesOurPart(benchmark::State& state) {
  Scene scene;
  RenderContext ctx(nullptr);
  int frame = 0;
  for (auto _ : state) {
    moveTiles(scene, ++frame);
    scene.stage->render(ctx, Transform{});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTiles);
}
BENCHMARK(BM_MovingTilesOurPart)->Unit(benchmark::kMicrosecond);

// The floor: the same 2000 quads' vertices (position through the transform, alpha
// scaled) written straight into a buffer.
void BM_BaselineVertices(benchmark::State& state) {
  std::vector<Vertex> local(size_t(kTiles) * 4);
  for (int i = 0; i < kTiles; ++i) {
    float x = float((i % 50) * 20), y = float((i / 50) * 20);
    local[i * 4 + 0] = {x - 16, y - 16, 255, 255, 255, 200, 0, 0};
    local[i * 4 + 1] = {x + 16, y - 16, 255, 255, 255, 200, 1, 0};
    local[i * 4 + 2] = {x - 16, y + 16, 255, 255, 255, 200, 0, 1};
    local[i * 4 + 3] = {x + 16, y + 16, 255, 255, 255, 200, 1, 1};
  }
  std::vector<Vertex> out(local.size());
  const double sx = 1, sy = 1, tx = 10, ty = 0, alpha = 0.9;
  for (auto _ : state) {
    for (size_t i = 0; i < local.size(); ++i) {
      Vertex v = local[i];
      v.x = float(tx + sx * v.x);
      v.y = float(ty + sy * v.y);
      v.a = uint8_t(v.a * alpha + 0.5);
      out[i] = v;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTiles);
}
BENCHMARK(BM_BaselineVertices)->Unit(benchmark::kMicrosecond);

// Rebuilding the layer after its tiles changed (what render() costs).
void BM_TileLayerRender(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.layer->render();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTiles);
}
BENCHMARK(BM_TileLayerRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
