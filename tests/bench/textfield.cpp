// What the bitmap-font kit costs: reading a font description beside pugixml parsing
// the same text alone, and laying out and building the quads of a text block beside
// handing the same number of ready-made quads to the render context. Then breaking a
// paragraph into lines that fit the room a text on black has on a 1920-pixel stage,
// in the game's large font, beside laying the same paragraph out once on one line;
// and texts made to cost the breaker most, each beside laying it out once, with the
// most memory the breaking holds at once.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "TextBox.h"
#include "platform/PxBitmapFont.h"
#include "platform/PxTextField.h"
#include "platform/RenderContext.h"

using namespace platform;

// --- Memory: the bytes every operator new of the program holds, and their peak ---

namespace {
std::atomic<size_t> heldBytes{0}, peakBytes{0};

void* held(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const size_t now = heldBytes.load(std::memory_order_relaxed) + malloc_usable_size(p);
  heldBytes.store(now, std::memory_order_relaxed);
  if (now > peakBytes.load(std::memory_order_relaxed)) peakBytes.store(now, std::memory_order_relaxed);
  return p;
}
void release(void* p) {
  if (!p) return;
  heldBytes.store(heldBytes.load(std::memory_order_relaxed) - malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

// The most memory `work` holds at once beyond what was held before it.
template <typename Work>
size_t peakOf(Work&& work) {
  const size_t before = heldBytes.load();
  peakBytes.store(before);
  work();
  return peakBytes.load() - before;
}
}  // namespace

void* operator new(std::size_t n) { return held(n); }
void* operator new[](std::size_t n) { return held(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return held(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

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

// The game's large font, read once from the built game's assets.
const PxBitmapFontPtr& largeFont() {
  static const PxBitmapFontPtr font = [] {
    testing_support::TempWorkDir dir;
    return TextBox::loadFont("assets/fonts/ubuntu_big.fnt", "assets/fonts/ubuntu_big_0.png");
  }();
  return font;
}

// A paragraph of about `letters` characters, cut after a word, from sentences of
// the three languages with commas, colons and French spacing. The two forms differ
// by one letter, so that a text field given them in turn lays each out again.
std::array<std::string, 2> paragraph(int letters) {
  static const char* sentences[] = {
      "Ce masque attend. ",
      "Plus tard, il se mettra en col\u00e8re et gardera son feu jusqu'\u00e0 ce que les couleurs soient unies. ",
      "Attention : les chemins changent quand la spirale tourne ! ",
      "Another colour: lighting it puts out the one already lit. ",
      "Der Schl\u00e4fer d\u00f6st: Hier l\u00e4uft keine Uhr, und die Wege warten auf dich. ",
      "Gather the fire, then carry it home before the time runs out. ",
  };
  std::string text;
  for (size_t i = 0; int(PxBitmapFont::decodeUtf8(text).size()) < letters; ++i) text += sentences[i % 6];
  // Cut at the last space within the first `letters` characters.
  size_t cut = 0;
  for (size_t at = 0, seen = 0; at < text.size() && seen < size_t(letters); ++at) {
    if (text[at] == ' ') cut = at;
    seen += (text[at] & 0xC0) != 0x80;
  }
  text.resize(cut);
  std::string other = text;
  other[0] = 'c';
  return {text, other};
}

constexpr double kRoom = 1920 - 2 * 16;

// Every line of a wrapped paragraph, on as many lines as it needs (at most the
// second argument): range(0) characters broken to fit the room, the line breaks
// chosen by the sentence, comma and evenness rules.
void BM_WrapParagraph(benchmark::State& state) {
  const PxBitmapFontPtr& font = largeFont();
  const auto texts = paragraph(int(state.range(0)));
  const int maxLines = int(state.range(1));
  const std::string wrapped = TextBox::wrap(font, texts[0], kRoom, maxLines);
  int lines = 1;
  for (char c : wrapped) lines += c == '\n';
  if (lines < maxLines && TextBox::widthOf(font, wrapped) > kRoom) state.SkipWithError("a line is wider than the room");
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(TextBox::wrap(font, texts[size_t(i++ & 1)], kRoom, maxLines));
  state.counters["lines"] = lines;
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// The floor: the same paragraph laid out once on one line by a text field.
void BM_FloorParagraphOnOneLine(benchmark::State& state) {
  const PxBitmapFontPtr& font = largeFont();
  const auto texts = paragraph(int(state.range(0)));
  PxTextField field(font);
  int i = 0;
  for (auto _ : state) {
    field.setText(texts[size_t(i++ & 1)]);
    benchmark::DoNotOptimize(field.textWidth());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// Texts made to cost the breaker most, broken in the large font with the room and
// the lines given: wrapped, or broken into exactly that many lines.
struct HardText {
  const char* name;
  std::string text;
  double room;
  int maxLines;
  bool exactly = false;
};

std::string broken(const HardText& hard) {
  return hard.exactly ? TextBox::breakLine(largeFont(), hard.text, hard.maxLines, hard.room)
                      : TextBox::wrap(largeFont(), hard.text, hard.room, hard.maxLines);
}

const std::vector<HardText>& hardTexts() {
  static const std::vector<HardText> texts = [] {
    constexpr int kNoLimit = std::numeric_limits<int>::max();
    // Closing quotes and spaces one after the other, each space a place to break
    // whose kind lies behind all of them.
    std::string quotes;
    while (quotes.size() < 20000) quotes += " \"";
    std::string letters = "a";
    for (int i = 1; i < 10000; ++i) letters += " a";
    std::string quotations;
    while (quotations.size() < 20000)
      quotations +=
          "Il a dit \u00ab Partez vite, la nuit tombe. \u00bb Puis \u00ab Non ! \u00bb, et \u00ab pourquoi ? "
          "\u00bb \"Stop.\" He left; \"Why?\" she asked, \"why now?\" ";
    const double narrow = TextBox::widthOf(largeFont(), "a") - 1;
    const double allLetters = TextBox::widthOf(largeFont(), letters);
    return std::vector<HardText>{
        {"20,000 characters of quoted spaces after a word", "Word" + quotes, kRoom, kNoLimit},
        {"20,000 characters of quoted spaces after a sentence", "The end." + quotes, kRoom, kNoLimit},
        {"10,000 one-letter words in a room narrower than a letter", letters, narrow, kNoLimit},
        // Lines of one word or two, as narrow as 7,000 lines can be: 2,000 lines more
        // than the fewest at that width, to be placed by the rules.
        {"10,000 one-letter words in 7,000 lines narrower than a letter", letters, narrow, 7000},
        // Lines that can each end at any of thousands of places.
        {"10,000 one-letter words in three lines, a room 0.49 of their width", letters, 0.49 * allLetters, kNoLimit},
        {"10,000 one-letter words in exactly 100 lines, room for all on one", letters, allLetters, 100, true},
        {"32,000 characters, no line limit", paragraph(32000)[0], kRoom, kNoLimit},
        {"20,000 characters of quotations, no line limit", quotations, kRoom, kNoLimit},
        {"20,000 characters of quotations in 20 lines", quotations, kRoom, 20},
    };
  }();
  return texts;
}

// A hard text broken; `peak` is the most memory the breaking holds at once.
void BM_WrapHardText(benchmark::State& state) {
  const HardText& hard = hardTexts()[size_t(state.range(0))];
  std::string wrapped;
  const size_t peak = peakOf([&] { wrapped = broken(hard); });
  for (auto _ : state) benchmark::DoNotOptimize(broken(hard));
  int lines = 1;
  for (char c : wrapped) lines += c == '\n';
  state.counters["lines"] = lines;
  state.counters["peak"] = benchmark::Counter(double(peak), benchmark::Counter::kDefaults,
                                              benchmark::Counter::OneK::kIs1024);
  state.SetLabel(hard.name);
}

// The floor: the same text laid out once on one line by a text field.
void BM_FloorHardTextOnOneLine(benchmark::State& state) {
  const HardText& hard = hardTexts()[size_t(state.range(0))];
  PxTextField field(largeFont());
  // A text field given the same text again keeps its layout: alternate with a copy
  // one letter longer.
  const std::array<std::string, 2> texts{hard.text, hard.text + "."};
  int i = 0;
  for (auto _ : state) {
    field.setText(texts[size_t(i++ & 1)]);
    benchmark::DoNotOptimize(field.textWidth());
  }
  state.SetLabel(hard.name);
}

}  // namespace

BENCHMARK(BM_FontLoad);
BENCHMARK(BM_FloorXmlParseOnly);
BENCHMARK(BM_TextLayoutAndDraw);
BENCHMARK(BM_TextDrawUnchanged);
BENCHMARK(BM_FloorReadyQuads);
// Room for every line; then a 1080-pixel stage's 20 lines, too few for 2,000 characters.
BENCHMARK(BM_WrapParagraph)->Args({500, 100})->Args({2000, 100})->Args({2000, 20})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorParagraphOnOneLine)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapHardText)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorHardTextOnOneLine)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
