// What the bitmap-font kit costs: reading a font description beside pugixml parsing
// the same text alone, and laying out and building the quads of a text block beside
// handing the same number of ready-made quads to the render context.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/PxBitmapFont.h"
#include "platform/PxTextField.h"
#include "platform/RenderContext.h"

using namespace platform;

namespace {

// The font description is a third-party sample kept outside the project.
bool samplesFound(benchmark::State& state) {
  if (std::filesystem::is_directory(ORVANEL_FIXTURES_DIR)) return true;
  state.SkipWithError("sample files not found in " ORVANEL_FIXTURES_DIR);
  return false;
}

std::string description() {
  std::ifstream in(std::string(ORVANEL_FIXTURES_DIR) + "/bmfont/cyotek-trebuchet-ms/trebuchet-ms-xml.fnt");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<BitmapDataPtr> pages() {
  return {std::make_shared<BitmapData>(256, 256), std::make_shared<BitmapData>(256, 256)};
}

// Six lines of about 40 letters: a long hint or a credits page.
const char* kTexts[2] = {
    "Confirme les couleurs deux par deux, puis\nrassemble le feu avant la fin du temps.\n"
    "Die Maske gleitet von Feld zu Feld; jedes\nFeld wirkt, sobald sie ankommt oder du es\n"
    "aktivierst. Drücke Leertaste zum Bestätigen\nand Escape to leave the labyrinth. Voilà!",
    "confirme les couleurs deux par deux, puis\nrassemble le feu avant la fin du temps.\n"
    "die Maske gleitet von Feld zu Feld; jedes\nFeld wirkt, sobald sie ankommt oder du es\n"
    "aktivierst. Drücke Leertaste zum Bestätigen\nand Escape to leave the labyrinth. Voilà?"};

void BM_FontLoad(benchmark::State& state) {
  if (!samplesFound(state)) return;
  const std::string xml = description();
  const auto images = pages();
  for (auto _ : state) benchmark::DoNotOptimize(PxBitmapFont::loadAngelCode(images, xml));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}

void BM_FloorXmlParseOnly(benchmark::State& state) {
  if (!samplesFound(state)) return;
  const std::string xml = description();
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer(xml.data(), xml.size()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}

// A changed text each time: decoding, kerning, alignment and the quads, then drawing.
void BM_TextLayoutAndDraw(benchmark::State& state) {
  if (!samplesFound(state)) return;
  auto font = PxBitmapFont::loadAngelCode(pages(), description());
  PxTextField field(font);
  field.setMultiLine(true);
  field.setFieldWidth(1000);
  field.setAlignment(PxTextAlign::CENTER);
  field.setUseColor(true);
  RenderContext ctx(nullptr);
  int i = 0;
  for (auto _ : state) {
    field.setText(kTexts[i++ & 1]);
    field.render(ctx, Transform{});
    benchmark::ClobberMemory();
  }
}

// The same text drawn again unchanged: only the hand-over of the kept quads.
void BM_TextDrawUnchanged(benchmark::State& state) {
  if (!samplesFound(state)) return;
  auto font = PxBitmapFont::loadAngelCode(pages(), description());
  PxTextField field(font);
  field.setMultiLine(true);
  field.setText(kTexts[0]);
  RenderContext ctx(nullptr);
  for (auto _ : state) {
    field.render(ctx, Transform{});
    benchmark::ClobberMemory();
  }
}

// The floor: as many ready-made quads as the text has glyphs, handed over directly.
void BM_FloorReadyQuads(benchmark::State& state) {
  const int quads = 230;
  std::vector<Vertex> v(size_t(quads) * 4, Vertex{1, 2, 255, 255, 255, 255, 0.5f, 0.5f});
  BitmapData page(256, 256);
  RenderContext ctx(nullptr);
  for (auto _ : state) {
    ctx.drawQuads(&page, true, false, v.data(), quads, 1, 1, 0, 0, 1);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_FontLoad);
BENCHMARK(BM_FloorXmlParseOnly);
BENCHMARK(BM_TextLayoutAndDraw);
BENCHMARK(BM_TextDrawUnchanged);
BENCHMARK(BM_FloorReadyQuads);
BENCHMARK_MAIN();
