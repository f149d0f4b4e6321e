#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/BitmapData.h"

namespace platform {

// One character of a bitmap font: its rectangle on a page image, where that
// rectangle lands relative to the pen, and how far the pen then moves.
struct PxGlyph {
  int x = 0, y = 0, width = 0, height = 0;
  int xoffset = 0, yoffset = 0, xadvance = 0;
  int page = 0;
};

// A bitmap font read from an AngelCode BMFont description in its XML form and
// its page images: the glyphs by code point, the kerning pairs and the line
// height. The page file names inside the description are not used; the caller
// hands the decoded pages over, in page order.
class PxBitmapFont {
public:
  // A damaged description or a missing page image throws std::runtime_error.
  static std::shared_ptr<PxBitmapFont> loadAngelCode(BitmapDataPtr page, std::string_view description);
  static std::shared_ptr<PxBitmapFont> loadAngelCode(std::vector<BitmapDataPtr> pages, std::string_view description);

  int lineHeight() const { return lineHeight_; }
  int base() const { return base_; }
  // Null when the font has no glyph for the code point.
  const PxGlyph* glyph(char32_t code) const;
  // The pen correction between two characters, 0 when the font has none.
  int kerning(char32_t first, char32_t second) const;
  bool hasKerning() const { return !kernings_.empty(); }
  // Null for a page the font was not given.
  const BitmapData* page(int index) const;
  int pageCount() const { return int(pages_.size()); }

  // Code points of UTF-8 text; a malformed sequence gives no code point.
  static std::u32string decodeUtf8(std::string_view text);

private:
  PxBitmapFont() = default;
  void parse(std::string_view description);

  int lineHeight_ = 0;
  int base_ = 0;
  std::vector<BitmapDataPtr> pages_;
  // Latin-1 glyphs by index (most text), the rest in the map; `present_` marks the first.
  std::array<PxGlyph, 256> latin_{};
  std::array<bool, 256> present_{};
  std::unordered_map<char32_t, PxGlyph> others_;
  std::unordered_map<uint64_t, int> kernings_;
};

using PxBitmapFontPtr = std::shared_ptr<PxBitmapFont>;

}  // namespace platform
