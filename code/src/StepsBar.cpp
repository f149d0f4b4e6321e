/*
 * Builds a picture with a white, left-aligned count beside it. loose() lowers `remaining` and
 * redraws the count, and checkLoose() reports once the count reaches zero.
 */
#include "StepsBar.h"

#include <string>

#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"

StepsBar::StepsBar(int count) : remaining(count) {
  head = std::make_shared<platform::Bitmap>(
      nme::quillmere::AssetManager::getBitmapData("media/gfx/ui/steps.png"), true);
  addChild(head);

  txt = std::make_shared<platform::PxTextField>(
      TextBox::loadFont("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png"));
  addChild(txt);
  txt->setColor(0xFFFFFF);
  txt->setUseColor(true);
  txt->setText(std::to_string(count));
  txt->setFieldWidth(100);
  txt->setAlignment(platform::PxTextAlign::LEFT);
  txt->x = head->width() + 20;
  // Centres the text vertically on the picture, 20 pixels to its right.
  txt->y = head->height() * 0.5 - txt->height() * 0.5;
}

void StepsBar::update() { txt->setText(std::to_string(remaining)); }

void StepsBar::loose() {
  --remaining;
  update();
}

bool StepsBar::checkLoose() { return remaining <= 0; }
