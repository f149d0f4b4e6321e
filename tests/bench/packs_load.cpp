// Loading a 20 MB asset pack of PNG images and text, beside two floors on the
// same file: zlib inflating it alone, and inflating it followed by a plain pass
// that turns the byte tokens into bytes. Each load also reports its peak heap use
// against the pack's compressed plus decoded size.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <stb_image_write.h>
#include <zlib.h>

#include "nme/quillmere/AssetManager.h"

using nme::quillmere::AssetManager;

// Heap accounting for the peak-memory figure.
namespace {
std::atomic<size_t> heapNow{0};
std::atomic<size_t> heapPeak{0};
}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = size;
  size_t now = heapNow += size;
  size_t peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - 16;
  heapNow -= *reinterpret_cast<size_t*>(base);
  std::free(base);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

struct Pack {
  std::string compressed;
  size_t inflated = 0;
  size_t decoded = 0;  // the entries' bytes
};

// A sprite-like picture: transparent background, soft discs with gradients and a
// little noise on their edges.
std::string makePng(std::mt19937& rng, int size) {
  std::vector<unsigned char> pixels(size_t(size) * size * 4, 0);
  std::uniform_real_distribution<double> u(0, 1);
  for (int disc = 0; disc < 6; ++disc) {
    double cx = u(rng) * size, cy = u(rng) * size, r = (0.1 + 0.2 * u(rng)) * size;
    int red = int(u(rng) * 255), green = int(u(rng) * 255), blue = int(u(rng) * 255);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        double d = std::hypot(x - cx, y - cy) / r;
        if (d > 1) continue;
        unsigned char* p = &pixels[(size_t(y) * size + x) * 4];
        double shade = 1 - 0.5 * d;
        p[0] = (unsigned char)(red * shade);
        p[1] = (unsigned char)(green * shade);
        p[2] = (unsigned char)(blue * shade);
        p[3] = (unsigned char)(d > 0.9 ? 255 * (1 - d) * 10 * u(rng) : 255);
      }
    }
  }
  std::string png;
  stbi_write_png_to_func(
      [](void* context, void* data, int n) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size_t(n)); },
      &png, size, size, 4, pixels.data(), size * 4);
  return png;
}

std::string makeAtlasText(std::mt19937& rng, size_t bytes) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextureAtlas imagePath=\"sheet.png\">\n";
  for (int i = 0; text.size() < bytes; ++i) {
    text += "  <SubTexture name=\"mask_" + std::to_string(i) + "\" x=\"" + std::to_string(rng() % 2048) +
            "\" y=\"" + std::to_string(rng() % 2048) + "\" width=\"" + std::to_string(rng() % 300) +
            "\" height=\"" + std::to_string(rng() % 300) + "\" frameX=\"-" + std::to_string(rng() % 9) +
            "\" frameY=\"0\"/>\n";
  }
  return text + "</TextureAtlas>\n";
}

const Pack& pack() {
  static const Pack built = [] {
    std::mt19937 rng(11);
    AssetManager::reset();
    size_t images = 0, texts = 0;
    for (int i = 0; images < 14'000'000; ++i) {
      std::string png = makePng(rng, 384 + int(rng() % 4) * 64);
      images += png.size();
      AssetManager::addBytes("media/gfx/sprites/hd/sheet" + std::to_string(i) + ".png", std::move(png));
    }
    for (int i = 0; texts < 6'000'000; ++i) {
      std::string text = makeAtlasText(rng, 200'000 + rng() % 400'000);
      texts += text.size();
      AssetManager::addBytes("media/gfx/sprites/hd/sheet" + std::to_string(i) + ".xml", std::move(text));
    }
    Pack p;
    std::string text = AssetManager::prepare();
    p.inflated = text.size();
    p.decoded = images + texts;
    p.compressed = AssetManager::compress(text);
    AssetManager::reset();
    return p;
  }();
  return built;
}

// Inflates the whole pack in 256 kB pieces, handing each piece to `use`.
template <class Use>
void inflatePack(const std::string& compressed, std::vector<char>& piece, Use&& use) {
  z_stream zs{};
  inflateInit(&zs);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = uInt(compressed.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(piece.data());
    zs.avail_out = uInt(piece.size());
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) std::abort();
    use(piece.data(), piece.size() - zs.avail_out);
  }
  inflateEnd(&zs);
}

void setCounters(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations() * pack().inflated));
  state.counters["compressed_MB"] = double(pack().compressed.size()) / 1e6;
  state.counters["decoded_MB"] = double(pack().decoded) / 1e6;
}

void BM_InflateOnly(benchmark::State& state) {
  std::vector<char> piece(1 << 18);
  for (auto _ : state) {
    size_t total = 0;
    inflatePack(pack().compressed, piece, [&](const char*, size_t n) { total += n; });
    benchmark::DoNotOptimize(total);
  }
  setCounters(state);
}

void BM_InflateThenPlainPass(benchmark::State& state) {
  std::vector<char> piece(1 << 18);
  std::string out;
  out.reserve(pack().decoded + (1 << 20));
  for (auto _ : state) {
    out.clear();
    int value = 0;
    bool inNumber = false;
    inflatePack(pack().compressed, piece, [&](const char* p, size_t n) {
      for (const char* end = p + n; p < end; ++p) {
        char c = *p;
        if (c >= '0' && c <= '9') {
          value = value * 10 + (c - '0');
          continue;
        }
        if (inNumber) out.push_back(char(value));
        inNumber = c == 'i';
        value = 0;
        if (c == 'z') out.push_back(0);
      }
    });
    benchmark::DoNotOptimize(out.data());
  }
  setCounters(state);
}

void BM_LoadPack(benchmark::State& state) {
  AssetManager::bytesToLoad = pack().compressed;
  size_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AssetManager::reset();
    AssetManager::bytesToLoad = pack().compressed;
    size_t before = heapNow;
    heapPeak = before;
    state.ResumeTiming();
    AssetManager::loadFromBytes("bench.sfk");
    peak = std::max(peak, heapPeak.load() - before + pack().compressed.size());
  }
  setCounters(state);
  state.counters["peak_MB"] = double(peak) / 1e6;
  state.counters["peak_vs_compressed_plus_decoded"] =
      double(peak) / double(pack().compressed.size() + pack().decoded);
  AssetManager::reset();
}

BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InflateThenPlainPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
