// What our display layer costs per frame beyond SDL's rasterising: walking the
// display tree and building the vertices handed to SDL, for 2000 tiles in a tile
// layer plus a few bitmaps, beside a loop that builds the same vertices directly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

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

void BM_DisplayTreeFrame(benchmark::State& state) {
  Scene scene;
  RenderContext ctx(nullptr);  // builds everything, hands nothing to SDL
  for (auto _ : state) {
    scene.stage->render(ctx, Transform{});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTiles);
}
BENCHMARK(BM_DisplayTreeFrame);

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
BENCHMARK(BM_BaselineVertices);

// Rebuilding the layer after its tiles changed (what render() costs).
void BM_TileLayerRender(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.layer->render();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTiles);
}
BENCHMARK(BM_TileLayerRender);

}  // namespace

BENCHMARK_MAIN();
