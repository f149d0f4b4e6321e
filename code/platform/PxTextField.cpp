/*
 * Lays out and draws a bitmap-font text field. Every setter marks the layout dirty, and every
 * query and draw first calls layout(), which rebuilds the cached lines, widths and per-page vertex
 * quads only when dirty. The caches are mutable so const queries can refresh them. drawContent
 * hands each page's quads to the render context in one batch.
 */
#include "platform/PxTextField.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

PxTextField::PxTextField(PxBitmapFontPtr font) : font_(std::move(font)) {
  if (!font_) throw std::invalid_argument("PxTextField: no font");
}

void PxTextField::setText(const std::string& text) {
  // Unchanged text keeps the cached layout; the other setters always invalidate it.
  if (text == text_) return;
  text_ = text;
  dirty_ = true;
}

void PxTextField::setColor(uint32_t rgb) {
  // Keeps only the 24 RGB bits.
  color_ = rgb & 0xFFFFFF;
  dirty_ = true;
}

void PxTextField::setUseColor(bool on) {
  useColor_ = on;
  dirty_ = true;
}

void PxTextField::setMultiLine(bool on) {
  multiLine_ = on;
  dirty_ = true;
}

void PxTextField::setFieldWidth(int width) {
  fieldWidth_ = std::max(width, 0);
  dirty_ = true;
}

void PxTextField::setAlignment(PxTextAlign align) {
  alignment_ = align;
  dirty_ = true;
}

int PxTextField::numLines() const {
  layout();
  return lines_;
}

double PxTextField::textWidth() const {
  layout();
  return textWidth_;
}

const std::vector<std::u32string>& PxTextField::lines() const {
  layout();
  return lineTexts_;
}

Rectangle PxTextField::getLocalBounds() const {
  layout();
  // The height counts every line, empty ones included, at the font's line height.
  double w = fieldWidth_ > 0 ? fieldWidth_ : textWidth_;
  return {0, 0, w, double(lines_) * font_->lineHeight()};
}

Rectangle PxTextField::glyphBounds() const {
  layout();
  Rectangle box;
  for (const auto& page : quads_) {
    // Each glyph is four vertices, and the first and fourth are opposite corners, so together they
    // give its box.
    for (size_t i = 0; i + 3 < page.size(); i += 4) {
      const Vertex& a = page[i];
      const Vertex& d = page[i + 3];
      box = box.unite({a.x, a.y, double(d.x - a.x), double(d.y - a.y)});
    }
  }
  return box;
}

void PxTextField::layout() const {
  if (!dirty_) return;
  dirty_ = false;
  for (auto& q : quads_) q.clear();
  // Clearing before resizing keeps each page's buffer capacity while emptying it, and gives one
  // list per page.
  quads_.resize(size_t(font_->pageCount()));

  struct Placed {
    const PxGlyph* glyph;
    double penX;
  };
  struct Line {
    std::vector<Placed> glyphs;
    std::u32string codes;
    double width = 0;
  };
  std::vector<Line> lines(1);
  const std::u32string codes = PxBitmapFont::decodeUtf8(text_);
  char32_t previous = 0;
  bool havePrevious = false;
  for (char32_t c : codes) {
    // A break starts a new line and ends the kerning chain; with multi-line off "\n" is looked up
    // as a glyph like any other character.
    if (c == U'\n' && multiLine_) {
      lines.emplace_back();
      havePrevious = false;
      continue;
    }
    const PxGlyph* g = font_->glyph(c);
    // A character the font lacks is dropped, and kerning then applies between its neighbours.
    if (!g) continue;
    Line& line = lines.back();
    if (havePrevious) line.width += font_->kerning(previous, c);
    line.glyphs.push_back({g, line.width});
    line.codes += c;
    line.width += g->xadvance;
    previous = c;
    havePrevious = true;
  }

  lines_ = int(lines.size());
  textWidth_ = 0;
  lineTexts_.clear();
  for (const Line& l : lines) {
    textWidth_ = std::max(textWidth_, l.width);
    lineTexts_.push_back(l.codes);
  }
  const double box = fieldWidth_ > 0 ? fieldWidth_ : textWidth_;

  uint8_t r = 255, gr = 255, b = 255;
  if (useColor_) {
    r = uint8_t(color_ >> 16);
    gr = uint8_t(color_ >> 8);
    b = uint8_t(color_);
  }
  const double lineHeight = font_->lineHeight();
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    // Example: box 100 and line width 45 give floor(27.5) = 27; left alignment uses no offset.
    double offset = alignment_ == PxTextAlign::CENTER ? std::floor((box - line.width) / 2) : 0;
    double top = double(li) * lineHeight;
    for (const Placed& p : line.glyphs) {
      const PxGlyph& g = *p.glyph;
      const BitmapData* page = font_->page(g.page);
      // Glyphs without area or page add no quad, though they have already moved the pen.
      if (!page || g.width <= 0 || g.height <= 0) continue;
      const float x0 = float(offset + p.penX + g.xoffset), y0 = float(top + g.yoffset);
      const float x1 = x0 + float(g.width), y1 = y0 + float(g.height);
      const float pw = float(page->width()), ph = float(page->height());
      const float u0 = float(g.x) / pw, v0 = float(g.y) / ph;
      const float u1 = float(g.x + g.width) / pw, v1 = float(g.y + g.height) / ph;
      auto& q = quads_[size_t(g.page)];
      // Corners go top-left, top-right, bottom-left, bottom-right, the order glyphBounds relies
      // on.
      q.push_back({x0, y0, r, gr, b, 255, u0, v0});
      q.push_back({x1, y0, r, gr, b, 255, u1, v0});
      q.push_back({x0, y1, r, gr, b, 255, u0, v1});
      q.push_back({x1, y1, r, gr, b, 255, u1, v1});
    }
  }
}

void PxTextField::drawContent(RenderContext& ctx, const Transform& t) const {
  layout();
  // Only the field's own alpha is used, held within 0 to 1.
  const double own = std::clamp(alpha, 0.0, 1.0);
  for (size_t p = 0; p < quads_.size(); ++p) {
    const auto& q = quads_[p];
    if (q.empty()) continue;
    // Page index p is the font page the quads sample; the count is whole quads of four vertices.
    ctx.drawQuads(font_->page(int(p)), true, false, q.data(), int(q.size() / 4), t.sx, t.sy, t.tx, t.ty, own);
  }
}

}  // namespace platform
