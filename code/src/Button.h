#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Bitmap.h"
#include "platform/PxTextField.h"
#include "platform/Sprite.h"

// One entry of a Menu: a background image, a highlighted and a plain marker image
// and a left-aligned label, which is a language key read in the current language
// unless the entry holds fixed text. Children, bottom to top: back, on, txt, off.
// Neither marker shows until ton() or toff().
class Button : public platform::Sprite {
public:
  Button(const std::string& label, std::function<void()> action, bool lockText);

  std::function<void()> action;
  bool displayed = false;
  bool lockText = false;
  std::string text_key;
  platform::PxTextFieldPtr txt;
  platform::BitmapPtr off;
  platform::BitmapPtr on;
  platform::BitmapPtr back;

  virtual void addLabel();
  // Re-reads the label in the current language, under a new key when one is given;
  // fixed text stays as it is.
  virtual void refreshText(const std::optional<std::string>& key = std::nullopt);
  virtual void toff();
  virtual void ton();
  // Passes the button's alpha on to its label.
  virtual void update();
};

using ButtonPtr = std::shared_ptr<Button>;
