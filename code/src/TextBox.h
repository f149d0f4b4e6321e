#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/PxBitmapFont.h"
#include "platform/PxTextField.h"
#include "platform/Sprite.h"

// A block of white bitmap-font text, centred on the stage unless placed. Every
// screen uses it for titles, messages, hints and help lines. write() rebuilds the
// text field; the field keeps an alpha of its own, so after a change of the box's
// alpha update() passes it on.
class TextBox : public platform::Sprite {
public:
  // Both ids are of the loose-asset catalogue: an AngelCode description in XML
  // form and its page image. A missing or damaged font throws GameError.
  TextBox(const std::string& fontDescription, const std::string& fontPage);

  // Null until the first write().
  platform::PxTextFieldPtr txt;
  platform::PxBitmapFontPtr font;

  virtual void update();
  // Needs a field made by write(); throws GameError before the first one.
  virtual void setText(const std::string& text);
  virtual void setColor(uint32_t color);
  // A new centred field of `text`, `width` wide (below 1: the stage width). A y of
  // 0 or more places the box there; otherwise the box is centred vertically.
  virtual void write(const std::string& text, double y = -1, int width = 0);

  // How long a text stands to be read at an ordinary pace: 1.5 s and 50 ms a
  // character, line breaks not counted.
  static double readingTime(const std::string& text);

  // The width of the widest line of `text` in `font`.
  static double widthOf(const platform::PxBitmapFontPtr& font, const std::string& text);
  // `line` (one line) broken at spaces into `count` lines, or as many as it has
  // words. Among the ways in which every line fits `room`, the one with the most
  // breaks after the end of a sentence wins, then the one with the most after a
  // comma, then the most even; when none fits, the most even.
  static std::string breakLine(const platform::PxBitmapFontPtr& font, const std::string& line, int count,
                               double room);
  // `text` in lines no wider than `room` where it can be: a line too wide is broken
  // (breakLine) into one line more at a time, the widest first, while the whole
  // takes no more than `maxLines` lines. The text's own line breaks stay.
  static std::string wrap(const platform::PxBitmapFontPtr& font, const std::string& text, double room,
                          int maxLines);

  // Reads a font from the loose-asset catalogue; GameError when it cannot.
  static platform::PxBitmapFontPtr loadFont(const std::string& description, const std::string& page);
};

using TextBoxPtr = std::shared_ptr<TextBox>;
