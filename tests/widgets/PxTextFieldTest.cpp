// The bitmap-font kit: reading AngelCode descriptions (real ones from other tools
// included), laying text out and drawing it tinted with the field's own alpha.
#include <gtest/gtest.h>

#include "Samples.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Harness.h"
#include "TestFont.h"
#include "platform/Lib.h"
#include "platform/PxBitmapFont.h"
#include "platform/PxTextField.h"
#include "platform/Sprite.h"

using platform::BitmapData;
using platform::BitmapDataPtr;
using platform::PxBitmapFont;
using platform::PxTextAlign;
using platform::PxTextField;
using testing_support::Harness;

namespace {

// Reads the whole file as bytes. A missing file throws with its path, so a test fails with a
// message rather than parsing empty text.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every sample font sits under the bmfont folder of ORVANEL_FIXTURES_DIR.
std::string fixture(const std::string& name) { return std::string(ORVANEL_FIXTURES_DIR) + "/bmfont/" + name; }

// Expected values for one sample: its line height, one glyph's advance, and the kerning of one
// pair.
struct FixtureFont {
  const char* description;
  std::vector<const char*> pages;  // empty: the page is not shipped, a blank one stands in
  int lineHeight;
  char32_t probe;
  int probeAdvance;
  char32_t kernFirst, kernSecond;
  int kernAmount;
};

// Drops the alpha byte so checks compare colour only, e.g. 0xFFFF8000 gives 0xFF8000.
uint32_t rgb(uint32_t argb) { return argb & 0xFFFFFF; }

}  // namespace

TEST(PxBitmapFont, RealDescriptionsLoad) {
  ORVANEL_NEEDS_SAMPLES();
  const FixtureFont fonts[] = {
      {"cyotek-trebuchet-ms/trebuchet-ms-xml.fnt", {"cyotek-trebuchet-ms/trebuchet-ms_0.png", "cyotek-trebuchet-ms/trebuchet-ms_1.png"},
       32, U'A', 15, U' ', U'A', -2},
      {"cyotek-simple/simple-xml.fnt", {}, 32, U'f', 7, U'f', U'f', -1},
      {"stagexl-orbitron/Orbitron.xml", {"stagexl-orbitron/Orbitron.png"}, 77, U'A', 53, U'j', U'j', 3},
      {"flixel-ucdm/ucdm_font.xml", {"flixel-ucdm/ucdm_font.png"}, 30, U'A', 22, U'A', U'\'', -3},
      {"flixel-navtitle/NavTitle.fnt", {"flixel-navtitle/NavTitle.png"}, 36, U'A', 21, U'A', U'V', 0},
  };
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.description);
    std::vector<BitmapDataPtr> pages;
    for (const char* p : f.pages) pages.push_back(BitmapData::fromBytes(readFile(fixture(p))));
    // A font listed with no page files gets a blank 256 x 256 bitmap so loading still runs.
    if (pages.empty()) pages.push_back(std::make_shared<BitmapData>(256, 256));
    auto font = PxBitmapFont::loadAngelCode(pages, readFile(fixture(f.description)));
    EXPECT_EQ(font->lineHeight(), f.lineHeight);
    const auto* g = font->glyph(f.probe);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->xadvance, f.probeAdvance);
    // A positive width shows the glyph's rectangle lies on a page that was passed in.
    EXPECT_GT(g->width, 0);
    EXPECT_EQ(font->kerning(f.kernFirst, f.kernSecond), f.kernAmount);
  }
}

TEST(PxBitmapFont, SecondPageGlyphsUseTheSecondImage) {
  ORVANEL_NEEDS_SAMPLES();
  auto font = PxBitmapFont::loadAngelCode(
      {BitmapData::fromBytes(readFile(fixture("cyotek-trebuchet-ms/trebuchet-ms_0.png"))),
       BitmapData::fromBytes(readFile(fixture("cyotek-trebuchet-ms/trebuchet-ms_1.png")))},
      readFile(fixture("cyotek-trebuchet-ms/trebuchet-ms-xml.fnt")));
  // In this font 'A' is on page 1 and é on page 0, so each image must be picked by the glyph's
  // page.
  EXPECT_EQ(font->glyph(U'A')->page, 1);
  EXPECT_EQ(font->glyph(U'\u00E9')->page, 0);
  EXPECT_NE(font->glyph(U'\u0153'), nullptr);  // beyond Latin-1

  // Given only the first page, glyphs of the second keep their advance but draw nothing.
  auto half = PxBitmapFont::loadAngelCode(BitmapData::fromBytes(readFile(fixture("cyotek-trebuchet-ms/trebuchet-ms_0.png"))),
                                          readFile(fixture("cyotek-trebuchet-ms/trebuchet-ms-xml.fnt")));
  // Advance 15 matches the full font, so layout stays the same; width 0 means nothing is drawn.
  EXPECT_EQ(half->glyph(U'A')->xadvance, 15);
  EXPECT_EQ(half->glyph(U'A')->width, 0);
}

TEST(PxBitmapFont, DamagedDescriptionsGiveClearErrors) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "Bad font description: No document element found at offset 0"},
      {"<font><chars>", "Bad font description: Start-end tags mismatch at offset 12"},
      {"<glyphs/>", "Bad font description: no font element"},
  };
  // ADD_FAILURE records the case if loading returns instead of throwing. Each message starts with
  // "Bad font description:", followed by the parser's error and offset, or by the missing element.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      PxBitmapFont::loadAngelCode(widgets_test::testFontPage(), c.text);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  try {
    // A null page fails with its own message even when the description is valid.
    PxBitmapFont::loadAngelCode(BitmapDataPtr(), widgets_test::kTestFontXml);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Font page image missing");
  }
}

TEST(PxBitmapFont, OddGlyphEntriesNeverReachOutsideThePage) {
  auto font = PxBitmapFont::loadAngelCode(widgets_test::testFontPage(), R"(<font><common lineHeight="9"/><chars>
      <char id="65" x="60" y="-5" width="10" height="10" xoffset="0" yoffset="0" xadvance="7"/>
      <char id="66" x="0" y="0" width="8" height="8" xadvance="5" page="3"/>
      <char id="67" x="0" y="0" width="-8" height="8" xadvance="5"/>
      <char id="4294967296" x="0" y="0" width="8" height="8" xadvance="5"/>
      <char id="68" x="0" y="0" width="8" height="8" xadvance="99999999999"/>
    </chars></font>)");
  // On the 64-wide page, x 60 with width 10 is cut to width 4. y -5 with height 10 becomes y 0
  // with height 5, and yoffset grows by the 5 rows cut off.
  const auto* a = font->glyph(U'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->x, 60);
  EXPECT_EQ(a->y, 0);
  EXPECT_EQ(a->width, 4);
  EXPECT_EQ(a->height, 5);
  EXPECT_EQ(a->yoffset, 5);  // the cut-off top still lands where it would have
  // B names page 3, which was not given, and C has a negative width; both load with width 0.
  EXPECT_EQ(font->glyph(U'B')->width, 0);
  EXPECT_EQ(font->glyph(U'C')->width, 0);
  // An advance beyond 1 << 20 (1048576) is capped there.
  EXPECT_EQ(font->glyph(U'D')->xadvance, 1 << 20);
  // The id 4294967296 is 2^32, which no char32_t holds; the entry is dropped, not wrapped to 0.
  EXPECT_EQ(font->glyph(0), nullptr);  // an id too large is dropped, not cut down
}

TEST(PxBitmapFont, DecodesUtf8SkippingMalformedBytes) {
  const struct {
    std::string in;
    std::u32string out;
  } cases[] = {
      {"Aé", U"A\u00E9"},
      {"Straße Noël", U"Stra\u00DFe No\u00EBl"},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u20AC\U0001F600"},
      {"a\xFF" "b", U"ab"},           // not a lead byte
      {"a\xC3", U"a"},                 // cut short
      {"\xC0\xAF" "x", U"x"},         // overlong
      {"\xED\xA0\x80" "y", U"y"},     // surrogate
      {"\xC3(", U"("},                 // lead byte without its continuation
  };
  // Every malformed sequence is removed whole, and the bytes after it decode normally, as with "("
  // after a lone lead byte.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(PxBitmapFont::decodeUtf8(c.in), c.out);
  }
}

TEST(PxTextField, MeasuresLinesWithKerningAndSkipsMissingGlyphs) {
  const struct {
    std::string text;
    bool multiLine;
    int lines;
    double width;
  } cases[] = {
      {"AB", false, 1, 20},          // 10 - 2 + 12
      {"A?B", false, 1, 20},         // the missing glyph is skipped, the pair still kerns
      {"BA", false, 1, 22},
      {"A\nAB", true, 2, 20},
      {"A\nAB", false, 1, 30},       // without multi-line the break is only a missing glyph
      {"\u00E9\u00DF", false, 1, 20},
      {"", true, 1, 0},
      {"A\n\n", true, 3, 10},
  };
  // Widths follow the test font. "A\nAB" with multi-line gives a widest line of 10 - 2 + 12 = 20.
  // Without it, the newline is skipped and A, A, B give 10 + 10 - 2 + 12 = 30. The height is
  // always lines times line height 30, and empty text still counts one line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PxTextField field(widgets_test::testFont());
    field.setMultiLine(c.multiLine);
    field.setText(c.text);
    EXPECT_EQ(field.numLines(), c.lines);
    EXPECT_DOUBLE_EQ(field.textWidth(), c.width);
    EXPECT_DOUBLE_EQ(field.height(), c.lines * 30.0);
    // Once a field width is set, width() reports it whatever the text measures.
    field.setFieldWidth(100);
    EXPECT_DOUBLE_EQ(field.width(), 100);
  }
}

class PxTextFieldDrawing : public ::testing::Test {
protected:
  // A 320 x 200 harness with the field at (100, 100) inside holder, so holder's alpha and
  // visibility can be tested apart from the field's.
  void SetUp() override {
    harness = std::make_unique<Harness>(320, 200);
    holder = std::make_shared<platform::Sprite>();
    platform::Lib::current()->addChild(holder);
    field = std::make_shared<PxTextField>(widgets_test::testFont());
    field->x = 100;
    field->y = 100;
    holder->addChild(field);
  }
  void TearDown() override {
    // Children are removed before the harness they draw into is destroyed.
    platform::Lib::current()->removeChildren();
    harness.reset();
  }
  std::unique_ptr<Harness> harness;
  std::shared_ptr<platform::Sprite> holder;
  std::shared_ptr<PxTextField> field;
};

TEST_F(PxTextFieldDrawing, TintsGlyphsAndKeepsItsOwnAlpha) {
  field->setText("A");
  // 'A' sits at offset (1, 2) with size 8 x 10, so its block spans x 101–108 and y 102–111; (104,
  // 106) is inside it. The colour applies only once setUseColor(true) is called.
  EXPECT_EQ(rgb(harness->pixel(104, 106)), 0xFFFFFFu);  // white without colouring
  field->setColor(0xFF8000);
  EXPECT_EQ(rgb(harness->pixel(104, 106)), 0xFFFFFFu);
  field->setUseColor(true);
  EXPECT_EQ(rgb(harness->pixel(104, 106)), 0xFF8000u);

  holder->alpha = 0.5;  // the container's alpha does not reach the field
  EXPECT_EQ(rgb(harness->pixel(104, 106)), 0xFF8000u);
  // The field's own alpha of 0.5 halves each channel against the background: 0xFF gives about 0x80
  // and 0x80 about 0x40, within 2.
  field->alpha = 0.5;
  uint32_t half = rgb(harness->pixel(104, 106));
  EXPECT_NEAR(int(half >> 16), 0x80, 2);
  EXPECT_NEAR(int((half >> 8) & 0xFF), 0x40, 2);
  // A hidden holder hides the field too, even though its alpha did not pass down.
  holder->visible = false;
  EXPECT_EQ(rgb(harness->pixel(104, 106)), 0u);
}

TEST_F(PxTextFieldDrawing, CentresEachLineInTheFieldWidth) {
  field->setMultiLine(true);
  field->setFieldWidth(100);
  field->setAlignment(PxTextAlign::CENTER);
  field->setText("A\nAB");
  // Line 1 (10 wide) starts at 45, its block 1 further; line 2 (20 wide) at 40, 30 lower.
  const struct {
    int x, y;
    bool lit;
  } probes[] = {{145, 105, false}, {146, 105, true}, {153, 111, true}, {154, 105, false},
                {140, 135, false}, {141, 135, true}, {155, 135, true},  {156, 135, false}};
  // The pixels are in rows of 320, so (x, y) is at y * 320 + x.
  auto px = harness->pixels();
  for (const auto& p : probes) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(rgb(px[size_t(p.y) * 320 + p.x]) == 0xFFFFFF, p.lit);
  }
  field->setAlignment(PxTextAlign::LEFT);
  EXPECT_EQ(rgb(harness->pixel(101, 105)), 0xFFFFFFu);
  EXPECT_EQ(rgb(harness->pixel(146, 105)), 0u);
}

TEST_F(PxTextFieldDrawing, DrawsGlyphsFromBothPagesOfAFont) {
  ORVANEL_NEEDS_SAMPLES();
  using widgets_test::whitened;
  // Both pages are whitened so any glyph pixel gives a non-zero colour.
  auto font = PxBitmapFont::loadAngelCode(
      {whitened(BitmapData::fromBytes(readFile(fixture("cyotek-trebuchet-ms/trebuchet-ms_0.png")))),
       whitened(BitmapData::fromBytes(readFile(fixture("cyotek-trebuchet-ms/trebuchet-ms_1.png"))))},
      readFile(fixture("cyotek-trebuchet-ms/trebuchet-ms-xml.fnt")));
  auto text = std::make_shared<PxTextField>(font);
  text->setText("A\u00E9");  // 'A' lies on page 1, 'é' on page 0
  holder->addChild(text);
  int w = 0, h = 0;
  auto px = harness->pixels(&w, &h);
  // Counts non-black pixels in the top 32 rows between two columns. 'A' advances 15, so columns
  // 0–14 hold it and 15–28 hold é.
  auto litIn = [&](int x0, int x1) {
    int n = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = x0; x < x1; ++x) n += rgb(px[size_t(y) * w + x]) != 0;
    return n;
  };
  EXPECT_GT(litIn(0, 15), 20);
  EXPECT_GT(litIn(15, 29), 20);
}
