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
  // A font already loaded.
  explicit TextBox(platform::PxBitmapFontPtr font);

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
  // Where a line may break. At a space: at any run of spaces but one French sets
  // before a mark (":", ";", "!", "?", "»") or after "«". At a sentence's end:
  // only at those that follow the end of a sentence or a colon.
  enum class BreakAt { Space, SentenceEnd };

  // `line` (one line) broken into `count` lines, or as many as it has places to
  // break at. Among the ways in which every line fits `room` (a line that cannot
  // break any further fits as well as it can), the one with the fewest breaks inside
  // "« … »" wins, then the one with the most breaks after the end of a
  // sentence (a closing quote belongs to the sentence it closes), then the one with
  // the most after a comma, a semicolon or a colon, then the most even. When no way
  // fits, the same rules choose among the ways whose widest line is narrowest.
  // Where weighing every way would take many times longer than laying the line
  // out (far beyond any text of the game), the fewest lines that fit are split in
  // two, the widest first, each at its best place by the same rules, until there
  // are `count`.
  static std::string breakLine(const platform::PxBitmapFontPtr& font, const std::string& line, int count,
                               double room);
  // `text` in lines no wider than `room` where it can be: each of the text's own
  // lines is broken (breakLine) into the fewest lines that fit, while the whole takes
  // no more than `maxLines` lines; when they cannot all have as many, the widest line
  // takes one more line at a time. A run of words that cannot break stands on a line
  // of its own, wider than the room. The text's own line breaks stay.
  static std::string wrap(const platform::PxBitmapFontPtr& font, const std::string& text, double room,
                          int maxLines, BreakAt at = BreakAt::Space);

  // Reads a font from the loose-asset catalogue; GameError when it cannot.
  static platform::PxBitmapFontPtr loadFont(const std::string& description, const std::string& page);
};

using TextBoxPtr = std::shared_ptr<TextBox>;
