/*
 * Builds a menu entry from three bitmaps and a bitmap-font label, added as children so that the
 * off marker is drawn over the text while the on marker lies under it. ton() and toff() swap which
 * marker shows and record the choice in `displayed`. refreshText re-reads the label through
 * Language unless the text is locked, and update copies the sprite's alpha onto the label on each
 * call.
 */
#include "Button.h"

#include <cmath>

#include "Language.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"

namespace {

platform::BitmapPtr packImage(const std::string& id) {
  return std::make_shared<platform::Bitmap>(nme::quillmere::AssetManager::getBitmapData(id), true);
}

}  // namespace

Button::Button(const std::string& label, std::function<void()> action, bool lockText)
    : action(std::move(action)), lockText(lockText) {
  back = packImage("media/gfx/ui/button_back.png");
  addChild(back);
  on = packImage("media/gfx/ui/button_on.png");
  addChild(on);
  // Centres the marker on the background: a 200-wide back and a 40-wide marker give x = 100 - 20 =
  // 80.
  on->x = back->width() * 0.5 - on->width() * 0.5;
  on->y = back->height() * 0.5 - on->height() * 0.5;
  on->visible = false;
  // text_key must be set before addLabel, which reads it as plain text when locked and as a
  // language key otherwise.
  text_key = label;
  addLabel();
  off = packImage("media/gfx/ui/button_off.png");
  off->x = on->x;
  off->y = on->y;
  addChild(off);
  off->visible = false;
}

void Button::addLabel() {
  auto font = TextBox::loadFont("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  txt = std::make_shared<platform::PxTextField>(font);
  addChild(txt);
  txt->setColor(0xFFFFFF);
  txt->setUseColor(true);
  // A key with no translation gives an empty label rather than a failure.
  txt->setText(lockText ? text_key : Language::get(text_key).value_or(""));
  // The button's width at this moment includes the label just added.
  txt->setFieldWidth(int(width()));
  txt->setAlignment(platform::PxTextAlign::LEFT);
  txt->x = 60;
  // Centres one line of text on the background, rounded up to a whole pixel: a 50-high back and an
  // 18-high line give ceil(25 - 9) = 16.
  txt->y = std::ceil(back->height() * 0.5 - font->lineHeight() * 0.5);
}

void Button::refreshText(const std::optional<std::string>& key) {
  // A locked button also ignores a new key, so text_key keeps its fixed text.
  if (lockText) return;
  if (key) text_key = *key;
  txt->setText(Language::get(text_key).value_or(""));
}

void Button::toff() {
  on->visible = false;
  off->visible = true;
  displayed = false;
}

void Button::ton() {
  on->visible = true;
  off->visible = false;
  displayed = true;
}

void Button::update() { txt->alpha = alpha; }
