#include "TextBox.h"

#include <optional>
#include <stdexcept>

#include "App.h"
#include "Assets.h"
#include "GameError.h"

TextBox::TextBox(const std::string& fontDescription, const std::string& fontPage)
    : font(loadFont(fontDescription, fontPage)) {}

platform::PxBitmapFontPtr TextBox::loadFont(const std::string& description, const std::string& page) {
  std::optional<std::string> text = Assets::getText(description);
  if (!text) throw GameError("Font description missing: " + description);
  platform::BitmapDataPtr image = Assets::getBitmapData(page);
  if (!image) throw GameError("Font page missing: " + page);
  try {
    return platform::PxBitmapFont::loadAngelCode(image, *text);
  } catch (const std::runtime_error& e) {
    throw GameError(description + ": " + e.what());
  }
}

void TextBox::update() {
  if (txt) txt->alpha = alpha;
}

void TextBox::setText(const std::string& text) {
  if (!txt) throw GameError("TextBox.setText: nothing written yet");
  txt->setText(text);
}

void TextBox::setColor(uint32_t color) {
  if (!txt) throw GameError("TextBox.setColor: nothing written yet");
  txt->setColor(color);
}

void TextBox::write(const std::string& text, double atY, int width) {
  if (txt) {
    removeChild(txt);
    txt.reset();
  }
  txt = std::make_shared<platform::PxTextField>(font);
  addChild(txt);
  txt->setColor(0xFFFFFF);
  txt->setUseColor(true);
  txt->setText(text);
  txt->setMultiLine(true);
  txt->setFieldWidth(width >= 1 ? width : int(App::instance->stageWidth));
  txt->setAlignment(platform::PxTextAlign::CENTER);
  txt->alpha = alpha;
  if (atY >= 0) {
    y = atY;
  } else {
    int lines = 1;
    for (char c : text) lines += c == '\n';
    y = App::instance->centerAsset(double(lines) * font->lineHeight(), false);
  }
}

double TextBox::readingTime(const std::string& text) {
  size_t letters = 0;
  for (const char32_t c : platform::PxBitmapFont::decodeUtf8(text)) letters += c != U'\n';
  return 1.5 + 0.05 * double(letters);
}
