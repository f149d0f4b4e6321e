// What a save costs: the file's bytes for a played slot (serialising, enciphering,
// compressing) and back, each beside a floor that only compresses or inflates the
// same enciphered text, zlib's state made for each call as the game makes it; and
// a whole save to disk through the synced temporary file beside a floor that
// rewrites the file in place without syncing; and what the save's worker does for
// each save of the game's, the file looked at before it is written, beside the same
// floor.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <fstream>
#include <string>

#include "Harness.h"
#include "SaveFileWork.h"
#include "Serializer.h"
#include "SharedObject.h"
#include "Tea.h"

namespace {

// A slot late in the game: every level won, a full gallery.
std::string playedSlot() {
  std::string record, gallery;
  for (int i = 0; i < 50; ++i) record += (i ? "," : "") + std::to_string(20 + i * 7 % 90);
  for (int i = 0; i < 16; ++i) gallery += std::string(i ? "," : "") + "\"" + std::to_string(i) + ":0\"";
  return R"({"curChapter":5,"curTutorial":{"seenStart":20,"seenColor":20,"seenMean":20,"seenNeutral":20,)"
         R"("firstStep":false},"curLevel":10,"settings":{"vol_sound":0.05,"vol_music":0.1,"mute":false,)"
         R"("lang":"fr","hasSeenHelp":false,"hasSeenIntro":true,"key_down":115,"key_up":122,"key_right":100,)"
         R"("key_left":113,"key_mute":109,"hd":true,"difficultyLevel":1,"visualMode":1},"maskGallery":[)" +
         gallery + R"(],"maskCount":16,"firstPlay":false,"rainbowLabyrinthDone":true,"shadowLabyrinthDone":false,)"
                   R"("rainbowLabyrinthAccess":true,"levelCount":50,"map_enabled":false,"record":[)" +
         record + R"(],"curChallenge":12})";
}

std::string deflate3(const std::string& text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 3);
  out.resize(size);
  return out;
}

void BM_SaveEncode(benchmark::State& state) {
  const std::string slot = playedSlot();
  for (auto _ : state) benchmark::DoNotOptimize(SharedObject::encode(slot));
}

// The text the game compresses: the slot serialised and enciphered.
std::string enciphered() { return Tea::encrypt(Serializer::run(SerialValue::of(playedSlot())), SharedObject::KEY); }

void BM_SaveEncodeFloor(benchmark::State& state) {
  const std::string text = enciphered();
  for (auto _ : state) benchmark::DoNotOptimize(deflate3(text));
}

void BM_SaveDecode(benchmark::State& state) {
  const std::string bytes = SharedObject::encode(playedSlot());
  for (auto _ : state) benchmark::DoNotOptimize(SharedObject::decode(bytes));
}

void BM_SaveDecodeFloor(benchmark::State& state) {
  const std::string text = enciphered();
  const std::string bytes = deflate3(text);
  std::string out(text.size(), '\0');
  for (auto _ : state) {
    uLongf size = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    benchmark::DoNotOptimize(out);
  }
}

void BM_SaveToDisk(benchmark::State& state) {
  testing_support::TempWorkDir dir;
  const std::string slot = playedSlot();
  for (auto _ : state) SharedObject::save("bench", slot);
}

void BM_SaveToDiskInPlaceFloor(benchmark::State& state) {
  testing_support::TempWorkDir dir;
  const std::string bytes = SharedObject::encode(playedSlot());
  const std::string path = dir.path() + "/bench.sol";
  for (auto _ : state) std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One save as the worker makes it: the file read and found to be the run's own, then
// the slot written through the synced temporary file.
void BM_SaveWorkerWrite(benchmark::State& state) {
  testing_support::TempWorkDir dir;
  SaveFileWork::Request request;
  request.slot = SaveFileWork::Json::parse(playedSlot());
  request.known = SaveFileWork::run(request).fileBytes;
  for (auto _ : state) request.known = SaveFileWork::run(request).fileBytes;
}

}  // namespace

BENCHMARK(BM_SaveEncode);
BENCHMARK(BM_SaveEncodeFloor);
BENCHMARK(BM_SaveDecode);
BENCHMARK(BM_SaveDecodeFloor);
BENCHMARK(BM_SaveToDisk)->UseRealTime();
BENCHMARK(BM_SaveToDiskInPlaceFloor)->UseRealTime();
BENCHMARK(BM_SaveWorkerWrite)->UseRealTime();
BENCHMARK_MAIN();
