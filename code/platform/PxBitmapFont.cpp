/*
 * Reads a BMFont XML description with pugixml into per-glyph rectangles, kerning pairs and line
 * metrics for a set of page images supplied by the caller. loadAngelCode stores the pages first,
 * because parse cuts each glyph rectangle to its page. Glyphs below 256 go into fixed arrays and
 * the rest into a hash map, and glyph() looks in the same two places. decodeUtf8 turns text into
 * the code points that glyph() and kerning() take.
 */
#include "platform/PxBitmapFont.h"

#include <pugixml.hpp>

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

// Keeps every measure of a font small enough that sums over long texts stay exact.
constexpr int kMeasureLimit = 1 << 20;

// A missing or unreadable attribute reads as 0, and any value is held within ±2^20.
int measure(const pugi::xml_attribute& a) { return std::clamp(a.as_int(0), -kMeasureLimit, kMeasureLimit); }

int measure(const pugi::xml_node& node, const char* name) { return measure(node.attribute(name)); }

// The first code point fills the high 32 bits and the second the low, so each ordered pair has its
// own key.
uint64_t pairKey(char32_t first, char32_t second) { return (uint64_t(first) << 32) | uint64_t(second); }

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error("Bad font description: " + why); }

}  // namespace

std::shared_ptr<PxBitmapFont> PxBitmapFont::loadAngelCode(BitmapDataPtr page, std::string_view description) {
  std::vector<BitmapDataPtr> pages;
  pages.push_back(std::move(page));
  return loadAngelCode(std::move(pages), description);
}

std::shared_ptr<PxBitmapFont> PxBitmapFont::loadAngelCode(std::vector<BitmapDataPtr> pages,
                                                          std::string_view description) {
  // Only the first page must be present; a null later page just gives its glyphs no area.
  if (pages.empty() || !pages[0]) throw std::runtime_error("Font page image missing");
  std::shared_ptr<PxBitmapFont> font(new PxBitmapFont());
  font->pages_ = std::move(pages);
  font->parse(description);
  return font;
}

void PxBitmapFont::parse(std::string_view description) {
  pugi::xml_document doc;
  pugi::xml_parse_result ok = doc.load_buffer(description.data(), description.size());
  if (!ok) fail(std::string(ok.description()) + " at offset " + std::to_string(ok.offset));
  pugi::xml_node root = doc.child("font");
  if (!root) fail("no font element");

  pugi::xml_node common = root.child("common");
  // Without a common element both measures are 0, since pugixml reads attributes of a missing node
  // as their default.
  lineHeight_ = measure(common, "lineHeight");
  base_ = measure(common, "base");

  for (pugi::xml_node c : root.child("chars").children("char")) {
    // The out-of-range default makes a char without a usable id fail the check below and be
    // skipped.
    unsigned long long id = ~0ull;
    PxGlyph g;
    // One pass over the attributes: a font holds hundreds of characters.
    for (pugi::xml_attribute a : c.attributes()) {
      const std::string_view name = a.name();
      if (name == "id") id = a.as_ullong(~0ull);
      else if (name == "x") g.x = measure(a);
      else if (name == "y") g.y = measure(a);
      else if (name == "width") g.width = measure(a);
      else if (name == "height") g.height = measure(a);
      else if (name == "xoffset") g.xoffset = measure(a);
      else if (name == "yoffset") g.yoffset = measure(a);
      else if (name == "xadvance") g.xadvance = measure(a);
      else if (name == "page") g.page = measure(a);
    }
    if (id > 0x10FFFF) continue;
    // A rectangle reaching outside its page is cut to the page, so drawing never
    // samples beyond the image.
    if (const BitmapData* img = page(g.page)) {
      // Example: x = -3, width 10 on a page 100 wide gives x0 = 0, x1 = 7, width 7 and xoffset +
      // 3, so the visible part still lands where it would have.
      int x0 = std::clamp(g.x, 0, img->width()), y0 = std::clamp(g.y, 0, img->height());
      int x1 = std::clamp(g.x + std::max(g.width, 0), 0, img->width());
      int y1 = std::clamp(g.y + std::max(g.height, 0), 0, img->height());
      g.xoffset += x0 - g.x;
      g.yoffset += y0 - g.y;
      g.x = x0;
      g.y = y0;
      g.width = x1 - x0;
      g.height = y1 - y0;
    } else {
      // Without its page the glyph draws nothing but keeps its xadvance, so it still moves the
      // pen.
      g.width = g.height = 0;
    }
    // A repeated id overwrites the earlier glyph.
    if (id < latin_.size()) {
      latin_[id] = g;
      present_[id] = true;
    } else {
      others_[char32_t(id)] = g;
    }
  }

  for (pugi::xml_node k : root.child("kernings").children("kerning")) {
    unsigned long long first = k.attribute("first").as_ullong(~0ull);
    unsigned long long second = k.attribute("second").as_ullong(~0ull);
    if (first > 0x10FFFF || second > 0x10FFFF) continue;
    int amount = measure(k, "amount");
    // Zero amounts are not stored: kerning() answers 0 for them anyway, and hasKerning stays false
    // for a font whose pairs are all zero.
    if (amount != 0) kernings_[pairKey(char32_t(first), char32_t(second))] = amount;
  }
}

const PxGlyph* PxBitmapFont::glyph(char32_t code) const {
  if (code < latin_.size()) return present_[code] ? &latin_[code] : nullptr;
  auto it = others_.find(code);
  return it == others_.end() ? nullptr : &it->second;
}

int PxBitmapFont::kerning(char32_t first, char32_t second) const {
  // Saves hashing the pair for fonts without kerning, which is most lookups.
  if (kernings_.empty()) return 0;
  auto it = kernings_.find(pairKey(first, second));
  return it == kernings_.end() ? 0 : it->second;
}

const BitmapData* PxBitmapFont::page(int index) const {
  if (index < 0 || index >= int(pages_.size())) return nullptr;
  return pages_[index].get();
}

std::u32string PxBitmapFont::decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // ASCII bytes map straight to code points.
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int extra;
    char32_t cp, min;
    if ((b & 0xE0) == 0xC0) { extra = 1; cp = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { extra = 2; cp = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { extra = 3; cp = b & 0x07; min = 0x10000; }
    else { ++i; continue; }
    // A sequence that would run past the end is dropped one byte at a time.
    if (i + size_t(extra) >= n) { ++i; continue; }
    bool good = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) { good = false; break; }
      cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates. For example, C3 A9 gives (0x03
    // << 6) | 0x29 = U+00E9, but C0 80 gives 0, below 0x80. Only the lead byte is skipped, so the
    // bytes after it are examined again; stray continuation bytes are then dropped one by one.
    if (!good || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

}  // namespace platform
