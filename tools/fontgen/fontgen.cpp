// fontgen: rasterises a font with FreeType into an AngelCode bitmap font.
//
//   fontgen --font F.ttf --size PX --name NAME --out-dir DIR [--pages N]
//           [--chars TEXT] [--latin] [--spacing PX] [--face-name TEXT]
//
// Writes DIR/NAME.fnt (the XML form of the format) and DIR/NAME_0.png ... one page per
// requested page. Glyphs are white; their coverage is the alpha channel, so the game can
// tint them. --latin adds printable ASCII, Latin-1 and the punctuation French and German
// texts use (with the narrow no-break space French sets before ":", "!", "?" and inside
// guillemets); --chars adds the characters of a UTF-8 text. With several pages the glyphs
// are shared out evenly in code-point order.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

// left and top are FreeType's bitmap bearings; alpha holds w * h coverage bytes; page is the page
// the glyph was assigned to.
struct Glyph {
  uint32_t code = 0;
  int w = 0, h = 0, left = 0, top = 0, advance = 0;
  int x = 0, y = 0, page = 0;
  std::vector<unsigned char> alpha;
};

// The lead byte fixes the sequence length and the low bits of each following byte are appended.
// Example: "é" is C3 A9, and C3 >> 5 == 6 gives 3, so (3 << 6) | 0x29 = U+E9. A set collapses
// duplicates and iterates in code-point order.
std::set<uint32_t> decodeUtf8(const std::string& s) {
  std::set<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    uint32_t cp;
    int len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
    else { cp = c & 0x07; len = 4; }
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.insert(cp);
    i += len;
  }
  return out;
}

// Packs glyphs on shelves into the smallest square-ish power-of-two page.
void packPage(std::vector<Glyph*>& glyphs, int spacing, int& pw, int& ph) {
  // Sorts a copy, so the caller's code-point order, which decides page assignment, is left alone.
  std::vector<Glyph*> order = glyphs;
  std::stable_sort(order.begin(), order.end(), [](Glyph* a, Glyph* b) { return a->h > b->h; });
  // Tries square pages of 64, 128, … until the shelves fit, then halves the height while half
  // still holds them. Example: with pw 64 and 20 rows needed, ph goes 64 → 32 and stops, since 16
  // < 20.
  for (pw = 64;; pw *= 2) {
    int x = spacing, y = spacing, shelf = 0;
    bool fits = true;
    for (Glyph* g : order) {
      if (x + g->w + spacing > pw) {
        x = spacing;
        y += shelf + spacing;
        shelf = 0;
      }
      // Runs after the shelf wrap: a glyph wider than the page minus its margins makes this width
      // fail, and the loop tries the next power.
      if (g->w + 2 * spacing > pw) { fits = false; break; }
      g->x = x;
      g->y = y;
      x += g->w + spacing;
      shelf = std::max(shelf, g->h);
    }
    int needed = y + shelf + spacing;
    if (fits && needed <= pw) {
      ph = pw;
      while (ph / 2 >= needed) ph /= 2;
      return;
    }
  }
}

// Escapes only the quote and the ampersand, which is enough inside the double-quoted face
// attribute.
std::string attrEscape(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : std::string(1, c);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fontPath, name, outDir, faceName, chars;
  int size = 0, pages = 1, spacing = 2;
  bool latin = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Consumes the following argument, and exits with status 2 when the option is the last one.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) { std::cerr << "fontgen: " << a << " needs a value\n"; std::exit(2); }
      return argv[++i];
    };
    if (a == "--font") fontPath = value();
    else if (a == "--size") size = std::stoi(value());
    else if (a == "--name") name = value();
    else if (a == "--out-dir") outDir = value();
    else if (a == "--pages") pages = std::stoi(value());
    else if (a == "--chars") chars += value();
    else if (a == "--latin") latin = true;
    else if (a == "--spacing") spacing = std::stoi(value());
    else if (a == "--face-name") faceName = value();
    else { std::cerr << "fontgen: unknown option " << a << "\n"; return 2; }
  }
  if (fontPath.empty() || name.empty() || outDir.empty() || size <= 0 || pages < 1) {
    std::cerr << "usage: fontgen --font F.ttf --size PX --name NAME --out-dir DIR [--pages N] [--chars TEXT] [--latin]\n";
    return 2;
  }

  std::set<uint32_t> codes = decodeUtf8(chars);
  if (latin) {
    for (uint32_t c = 32; c < 127; ++c) codes.insert(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) codes.insert(c);
    for (uint32_t c : {0x152u, 0x153u, 0x178u, 0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Au, 0x201Cu, 0x201Du,
                       0x201Eu, 0x2026u, 0x2039u, 0x203Au, 0x20ACu, 0x2022u, 0x202Fu})
      codes.insert(c);
  }
  // The space is always present, even when neither --latin nor --chars is given.
  codes.insert(32);

  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, fontPath.c_str(), 0, &face)) {
    std::cerr << "fontgen: cannot open " << fontPath << "\n";
    return 1;
  }
  FT_Set_Pixel_Sizes(face, 0, size);
  // FreeType metrics are 26.6 fixed point: >> 6 gives whole pixels, and + 63 rounds the line
  // height up.
  int ascender = int(face->size->metrics.ascender >> 6);
  int lineHeight = int((face->size->metrics.height + 63) >> 6);

  std::vector<Glyph> glyphs;
  for (uint32_t code : codes) {
    FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 is FreeType's missing glyph, so the whole run stops rather than writing a font with
    // a gap.
    if (index == 0) {
      std::cerr << "fontgen: " << fontPath << " has no glyph for U+" << std::hex << code << std::dec << "\n";
      return 1;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) {
      std::cerr << "fontgen: cannot render U+" << std::hex << code << "\n";
      return 1;
    }
    FT_GlyphSlot slot = face->glyph;
    Glyph g;
    g.code = code;
    g.w = int(slot->bitmap.width);
    g.h = int(slot->bitmap.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // The advance is rounded to the nearest pixel (+ 32 before >> 6), unlike the line height.
    g.advance = int((slot->advance.x + 32) >> 6);
    g.alpha.resize(size_t(g.w) * g.h);
    // Copied row by row using the bitmap pitch, since FreeType rows can be padded beyond their
    // width.
    for (int r = 0; r < g.h; ++r)
      std::copy_n(slot->bitmap.buffer + r * slot->bitmap.pitch, g.w, &g.alpha[size_t(r) * g.w]);
    glyphs.push_back(std::move(g));
  }

  std::string pageFiles;
  int firstW = 0, firstH = 0;
  // Rounds up, so the last page may hold fewer glyphs: 100 glyphs on 3 pages give 34, 34 and 32 in
  // code-point order.
  size_t per = (glyphs.size() + pages - 1) / pages;
  for (int p = 0; p < pages; ++p) {
    std::vector<Glyph*> mine;
    for (size_t i = p * per; i < std::min(glyphs.size(), (p + 1) * per); ++i) {
      glyphs[i].page = p;
      mine.push_back(&glyphs[i]);
    }
    int pw = 0, ph = 0;
    packPage(mine, spacing, pw, ph);
    // Only the first page's size goes into scaleW and scaleH in the common element.
    if (p == 0) { firstW = pw; firstH = ph; }
    std::vector<unsigned char> rgba(size_t(pw) * ph * 4, 0);
    // Every pixel is white; only alpha carries the glyph coverage, and spacing and unused areas
    // stay at alpha 0.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    for (Glyph* g : mine)
      for (int r = 0; r < g->h; ++r)
        for (int c = 0; c < g->w; ++c) rgba[(size_t(g->y + r) * pw + g->x + c) * 4 + 3] = g->alpha[size_t(r) * g->w + c];
    std::string file = name + "_" + std::to_string(p) + ".png";
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png((outDir + "/" + file).c_str(), pw, ph, 4, rgba.data(), pw * 4)) {
      std::cerr << "fontgen: cannot write " << file << "\n";
      return 1;
    }
    pageFiles += "    <page id=\"" + std::to_string(p) + "\" file=\"" + file + "\"/>\n";
  }

  // Without --face-name, the family name from the font is used, falling back to NAME when the face
  // has none.
  if (faceName.empty()) faceName = std::string(face->family_name ? face->family_name : name);
  std::ofstream out(outDir + "/" + name + ".fnt", std::ios::binary);
  out << "<?xml version=\"1.0\"?>\n<font>\n";
  out << "  <info face=\"" << attrEscape(faceName) << "\" size=\"" << size
      << "\" bold=\"0\" italic=\"0\" charset=\"\" unicode=\"1\" stretchH=\"100\" smooth=\"1\" aa=\"1\" padding=\"0,0,0,0\" spacing=\""
      << spacing << "," << spacing << "\"/>\n";
  out << "  <common lineHeight=\"" << lineHeight << "\" base=\"" << ascender << "\" scaleW=\"" << firstW
      << "\" scaleH=\"" << firstH << "\" pages=\"" << pages << "\" packed=\"0\"/>\n";
  out << "  <pages>\n" << pageFiles << "  </pages>\n";
  out << "  <chars count=\"" << glyphs.size() << "\">\n";
  for (const Glyph& g : glyphs)
    out << "    <char id=\"" << g.code << "\" x=\"" << g.x << "\" y=\"" << g.y << "\" width=\"" << g.w << "\" height=\""
        << g.h << "\" xoffset=\"" << g.left << "\" yoffset=\"" << ascender - g.top << "\" xadvance=\"" << g.advance
        << "\" page=\"" << g.page << "\" chnl=\"15\"/>\n";
  out << "  </chars>\n";
  std::vector<std::string> kerns;
  // Every ordered pair of glyphs is queried, and pairs whose kerning is 0 after the shift to whole
  // pixels are left out.
  if (FT_HAS_KERNING(face))
    for (const Glyph& a : glyphs)
      for (const Glyph& b : glyphs) {
        FT_Vector k;
        if (!FT_Get_Kerning(face, FT_Get_Char_Index(face, a.code), FT_Get_Char_Index(face, b.code), FT_KERNING_DEFAULT, &k) &&
            (k.x >> 6) != 0)
          kerns.push_back("    <kerning first=\"" + std::to_string(a.code) + "\" second=\"" + std::to_string(b.code) +
                          "\" amount=\"" + std::to_string(k.x >> 6) + "\"/>\n");
      }
  out << "  <kernings count=\"" << kerns.size() << "\">\n";
  for (const std::string& k : kerns) out << k;
  out << "  </kernings>\n</font>\n";
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  // Any failed write to the .fnt stream leaves it in a failed state, giving exit status 1.
  return out ? 0 : 1;
}
