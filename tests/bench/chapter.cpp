// What reading the chapter files and loading a level cost: the chapter reader over a
// file of 50 levels beside the bare XML parse of the same text, and the grid reader
// on a 12 x 10 level beside a loop that only splits the text into trimmed cells.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "Chapter.h"
#include "Map.h"

namespace {

std::string grid() {
  const char* codes[] = {"NN", "red", "TT1", "BB", "", "MM", "blue", "IR", "WW", "MT"};
  std::string text;
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 12; ++j) {
      if (j) text += "-";
      text += i == 0 && j == 0 ? "SS" : codes[(i * 12 + j) % 10];
    }
    text += "\r\n";
  }
  return text;
}

std::string chapterFile() {
  std::string text = "xml:<chapters>";
  for (int c = 1; c <= 5; ++c) {
    text += "<chapter name=\"c\" key=\"" + std::to_string(c) + "\"><levels>";
    for (int l = 1; l <= 10; ++l) {
      text += "<level key=\"" + std::to_string(l) + "\" hideMap=\"0\" m=\"3\">" + grid() + "</level>";
    }
    text += "</levels></chapter>";
  }
  return text + "</chapters>";
}

void BM_ChapterRead(benchmark::State& state) {
  std::string text = chapterFile();
  for (auto _ : state) benchmark::DoNotOptimize(Chapter::getChapters("bench", text));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

void BM_ChapterFloorXmlParse(benchmark::State& state) {
  std::string text = chapterFile();
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_fragment));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

void BM_MapLoad(benchmark::State& state) {
  std::string text = grid();
  for (auto _ : state) {
    Map map("bench", [](int) { return 0; });
    benchmark::DoNotOptimize(map.load(text));
  }
}

void BM_MapFloorSplit(benchmark::State& state) {
  std::string text = grid();
  for (auto _ : state) {
    std::vector<std::string> cells;
    size_t from = 0;
    while (from < text.size()) {
      size_t end = text.find_first_of("-\n", from);
      if (end == std::string::npos) end = text.size();
      size_t a = from, b = end;
      while (a < b && (text[a] == ' ' || text[a] == '\r')) ++a;
      while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\r')) --b;
      cells.emplace_back(text, a, b - a);
      from = end + 1;
    }
    benchmark::DoNotOptimize(cells);
  }
}

}  // namespace

BENCHMARK(BM_ChapterRead);
BENCHMARK(BM_ChapterFloorXmlParse);
BENCHMARK(BM_MapLoad);
BENCHMARK(BM_MapFloorSplit);
BENCHMARK_MAIN();
