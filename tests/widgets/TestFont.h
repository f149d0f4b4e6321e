#pragma once

#include <string>

#include "platform/PxBitmapFont.h"

// A small font made for the tests: every glyph is a solid white block on one
// 64 x 64 page, so where text lands can be read off the pixels.
//   'A' 8 x 10 at offset (1, 2), advance 10; 'B' 8 x 10, advance 12;
//   U+00E9 and U+00DF 8 x 10, advance 10; kerning A then B is -2; line height 30.
namespace widgets_test {

inline const char* kTestFontXml = R"(<?xml version="1.0"?>
<font>
  <info face="Blocks" size="30"/>
  <common lineHeight="30" base="24" scaleW="64" scaleH="64" pages="1"/>
  <pages><page id="0" file="blocks_0.png"/></pages>
  <chars count="4">
    <char id="65" x="0" y="0" width="8" height="10" xoffset="1" yoffset="2" xadvance="10" page="0"/>
    <char id="66" x="10" y="0" width="8" height="10" xoffset="0" yoffset="2" xadvance="12" page="0"/>
    <char id="233" x="20" y="0" width="8" height="10" xoffset="0" yoffset="2" xadvance="10" page="0"/>
    <char id="223" x="30" y="0" width="8" height="10" xoffset="0" yoffset="2" xadvance="10" page="0"/>
  </chars>
  <kernings count="1"><kerning first="65" second="66" amount="-2"/></kernings>
</font>
)";

inline platform::BitmapDataPtr testFontPage() {
  return std::make_shared<platform::BitmapData>(64, 64, true, 0xFFFFFFFF);
}

// The same image with every pixel's colour made white, its alpha kept: real
// fonts from other tools often draw black glyphs, the game's fonts are white.
inline platform::BitmapDataPtr whitened(const platform::BitmapDataPtr& page) {
  auto out = std::make_shared<platform::BitmapData>(page->width(), page->height());
  for (int y = 0; y < page->height(); ++y)
    for (int x = 0; x < page->width(); ++x) out->setPixel32(x, y, page->getPixel32(x, y) | 0x00FFFFFF);
  return out;
}

inline platform::PxBitmapFontPtr testFont() {
  return platform::PxBitmapFont::loadAngelCode(testFontPage(), kTestFontXml);
}

}  // namespace widgets_test
