#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/DisplayObject.h"
#include "platform/PxBitmapFont.h"
#include "platform/RenderContext.h"

namespace platform {

enum class PxTextAlign { LEFT = 1, CENTER = 3 };

// A block of text drawn from a bitmap font, one batch of glyph quads per page.
// Lines break only at "\n" (and only when multi-line is on); the field width is
// the box the alignment works in, not a wrapping width. With colouring on the
// font's white glyphs are tinted by the colour.
//
// The field is drawn with its own alpha only: the alpha of the containers above
// it does not reach it, so a widget that fades passes its alpha on explicitly.
// A container that is invisible or at alpha 0 still hides it.
class PxTextField : public DisplayObject {
public:
  explicit PxTextField(PxBitmapFontPtr font);

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  uint32_t color() const { return color_; }
  void setColor(uint32_t rgb);
  bool useColor() const { return useColor_; }
  void setUseColor(bool on);
  bool multiLine() const { return multiLine_; }
  void setMultiLine(bool on);
  // 0 means the widest line.
  int fieldWidth() const { return fieldWidth_; }
  void setFieldWidth(int width);
  PxTextAlign alignment() const { return alignment_; }
  void setAlignment(PxTextAlign align);
  const PxBitmapFontPtr& font() const { return font_; }

  int numLines() const;
  // The widest line, in pixels.
  double textWidth() const;
  // Each line as laid out: the characters the font draws on it, top to bottom.
  const std::vector<std::u32string>& lines() const;

  Rectangle getLocalBounds() const override;
  // The box the drawn glyphs cover, in the field's own coordinates: where the
  // letters are, whatever the field's width; empty for a text with none.
  Rectangle glyphBounds() const;

protected:
  void drawContent(RenderContext& ctx, const Transform& t) const override;

private:
  void layout() const;

  PxBitmapFontPtr font_;
  std::string text_;
  uint32_t color_ = 0xFFFFFF;
  bool useColor_ = false;
  bool multiLine_ = false;
  int fieldWidth_ = 0;
  PxTextAlign alignment_ = PxTextAlign::LEFT;

  mutable bool dirty_ = true;
  mutable int lines_ = 0;
  mutable double textWidth_ = 0;
  mutable std::vector<std::u32string> lineTexts_;
  // Glyph quads by page index.
  mutable std::vector<std::vector<Vertex>> quads_;
};

using PxTextFieldPtr = std::shared_ptr<PxTextField>;

}  // namespace platform
