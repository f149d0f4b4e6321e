// Loading asset packs as the game does (the file read in one go, inflated and
// decoded into entries), beside the floors run in the same process: zlib inflating
// the same bytes alone, and inflating followed by a fast pass that turns the byte
// tokens into bytes. Two sets: a 20 MB pack of PNG images and atlas texts made here,
// and the six packs the game ships (when run from the game's folder). Each load
// reports its peak resident memory against the packs' compressed plus decoded size.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <stb_image_write.h>
#include <zlib.h>

#include "nme/quillmere/AssetManager.h"

using nme::quillmere::AssetManager;

namespace {

// Resident memory, from the kernel's own count.
size_t statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::strtoull(line.c_str() + n + 1, nullptr, 10);
  return 0;
}

// Starts a peak measurement: freed memory goes back to the system and the kernel's
// high-water mark restarts from what is resident now.
size_t startPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return statusKb("VmRSS:") * 1024;
}
size_t peakSince(size_t start) { return statusKb("VmHWM:") * 1024 - std::min(start, statusKb("VmHWM:") * 1024); }

}  // namespace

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

// Inflates a whole pack in 256 kB pieces, handing each piece to `use`.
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

size_t inflateOnly(const std::string& compressed) {
  static std::vector<char> piece(1 << 18);
  size_t total = 0;
  inflatePack(compressed, piece, [&](const char*, size_t n) { total += n; });
  return total;
}

// The fastest plain way to turn the tokens into bytes: one pass, writing through a
// pointer into room made beforehand, the token's value kept across pieces.
size_t inflateThenFastPass(const std::string& compressed, std::vector<char>& out) {
  static std::vector<char> piece(1 << 18);
  char* dst = out.data();
  unsigned value = 0;
  bool inNumber = false;
  inflatePack(compressed, piece, [&](const char* p, size_t n) {
    for (const char* end = p + n; p < end; ++p) {
      const unsigned d = unsigned(*p) - '0';
      if (d < 10) {
        value = value * 10 + d;
        continue;
      }
      *dst = char(value);
      dst += inNumber;
      *dst = 0;
      dst += *p == 'z';
      inNumber = *p == 'i';
      value = 0;
    }
  });
  return size_t(dst - out.data());
}

const std::string& packFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "orvanel_bench_pack.sfk").string();
    std::ofstream(p, std::ios::binary) << pack().compressed;
    return p;
  }();
  return path;
}

void setCounters(benchmark::State& state, size_t inflated, size_t compressed, size_t decoded) {
  state.SetBytesProcessed(int64_t(state.iterations() * inflated));
  state.counters["compressed_MB"] = double(compressed) / 1e6;
  state.counters["decoded_MB"] = double(decoded) / 1e6;
}

void BM_InflateOnly(benchmark::State& state) {
  pack();
  for (auto _ : state) benchmark::DoNotOptimize(inflateOnly(pack().compressed));
  setCounters(state, pack().inflated, pack().compressed.size(), pack().decoded);
}

void BM_InflateThenFastPass(benchmark::State& state) {
  pack();
  std::vector<char> out(pack().inflated);
  for (auto _ : state) benchmark::DoNotOptimize(inflateThenFastPass(pack().compressed, out));
  setCounters(state, pack().inflated, pack().compressed.size(), pack().decoded);
}

// Loads with the peak memory measured and, in the same iteration outside the timing,
// the inflate-only floor, so the ratio is of figures taken side by side.
template <class Load>
void measureLoads(benchmark::State& state, const std::vector<std::string>& compressed, size_t inflated,
                  size_t decoded, Load&& load) {
  size_t peak = 0, compressedBytes = 0;
  for (const auto& c : compressed) compressedBytes += c.size();
  double loadSeconds = 0, inflateSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AssetManager::reset();
    std::string().swap(AssetManager::bytesToLoad);
    const size_t start = startPeak();
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    load();
    loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    peak = std::max(peak, peakSince(start));
    t0 = std::chrono::steady_clock::now();
    for (const auto& c : compressed) benchmark::DoNotOptimize(inflateOnly(c));
    inflateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.ResumeTiming();
  }
  setCounters(state, inflated, compressedBytes, decoded);
  state.counters["peak_MB"] = double(peak) / 1e6;
  // The file's bytes stay held while it loads (AssetManager::bytesToLoad).
  state.counters["peak_vs_compressed_plus_decoded"] = double(peak) / double(compressedBytes + decoded);
  state.counters["load_vs_inflate"] = loadSeconds / inflateSeconds;
  AssetManager::reset();
}

void BM_LoadPack(benchmark::State& state) {
  packFile();
  measureLoads(state, {pack().compressed}, pack().inflated, pack().decoded,
               [] { AssetManager::loadFile(packFile(), "bench.sfk"); });
}

// The packs the game loads, in its order.
const char* const SHIPPED[] = {"assets/sprites_misc.sfk", "assets/ui.sfk",       "assets/sprites_sd.sfk",
                               "assets/sprites_hd.sfk",   "assets/chapters.sfk", "assets/particles.sfk"};

struct Shipped {
  std::vector<std::string> compressed;
  size_t inflated = 0, decoded = 0;
  bool present = true;
};

const Shipped& shipped() {
  static const Shipped packs = [] {
    Shipped s;
    for (const char* path : SHIPPED) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        s.present = false;
        return s;
      }
      s.compressed.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      s.inflated += inflateOnly(s.compressed.back());
    }
    AssetManager::reset();
    for (const char* path : SHIPPED) AssetManager::load(path);
    for (const auto& id : AssetManager::ids()) {
      try {
        s.decoded += AssetManager::get(id).size();
      } catch (...) {
      }
    }
    AssetManager::reset();
    return s;
  }();
  return packs;
}

void BM_ShippedInflateOnly(benchmark::State& state) {
  if (!shipped().present) return state.SkipWithError("run from the game's folder (assets/*.sfk)");
  for (auto _ : state)
    for (const auto& c : shipped().compressed) benchmark::DoNotOptimize(inflateOnly(c));
  size_t compressed = 0;
  for (const auto& c : shipped().compressed) compressed += c.size();
  setCounters(state, shipped().inflated, compressed, shipped().decoded);
}

void BM_ShippedLoad(benchmark::State& state) {
  if (!shipped().present) return state.SkipWithError("run from the game's folder (assets/*.sfk)");
  measureLoads(state, shipped().compressed, shipped().inflated, shipped().decoded, [] {
    for (const char* path : SHIPPED) AssetManager::load(path);
  });
}

BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InflateThenFastPass)->Unit(benchmark::kMillisecond)->UseRealTime();
// A large pack inflates on a second thread while it is read: the loads' CPU time is
// the whole process's, so that it shows what the thread costs beside the time saved.
BENCHMARK(BM_LoadPack)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ShippedInflateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShippedLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
