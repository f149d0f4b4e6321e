// What loading the language tables costs: the parser over a file of 1000 keys beside
// a floor that only cuts the same text into lines and finds each line's "=", and a
// list lookup beside a plain lookup.
#include <benchmark/benchmark.h>

#include <string>

#include "Language.h"

namespace {

std::string languageFile() {
  std::string text = "# Orvanel texts\n";
  for (int i = 0; i < 1000; ++i) {
    text += "key_" + std::to_string(i) + "=A line of text/with a break, number " + std::to_string(i) + "\n";
    if (i % 10 == 0) text += "# a comment line\n\n";
  }
  text += "tips=1,2,3,4,5\n";
  for (int i = 1; i <= 5; ++i) text += "tips-" + std::to_string(i) + "= Tip number " + std::to_string(i) + "\n";
  return text;
}

void BM_LanguageLoad(benchmark::State& state) {
  const std::string text = languageFile();
  for (auto _ : state) {
    Language::load({{"en", text}});
    benchmark::DoNotOptimize(Language::langs);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_LanguageLoadFloor(benchmark::State& state) {
  const std::string text = languageFile();
  for (auto _ : state) {
    size_t found = 0;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      found += text.find('=', start) < end;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_LanguageGet(benchmark::State& state) {
  Language::load({{"en", languageFile()}});
  for (auto _ : state) benchmark::DoNotOptimize(Language::get("key_500"));
}

void BM_LanguageGetArray(benchmark::State& state) {
  Language::load({{"en", languageFile()}});
  for (auto _ : state) benchmark::DoNotOptimize(Language::getArray("tips"));
}

}  // namespace

BENCHMARK(BM_LanguageLoad);
BENCHMARK(BM_LanguageLoadFloor);
BENCHMARK(BM_LanguageGet);
BENCHMARK(BM_LanguageGetArray);
BENCHMARK_MAIN();
