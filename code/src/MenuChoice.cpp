#include "MenuChoice.h"

#include <cmath>

#include "App.h"
#include "Language.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Actuate.h"

using platform::Actuate;
using platform::Quad;

namespace {

platform::BitmapPtr menuPicture(const std::string& part) {
  const std::string suffix = App::HD ? "_hd" : "";
  return std::make_shared<platform::Bitmap>(
      nme::quillmere::AssetManager::getBitmapData("media/gfx/ui/gamemenu_" + part + suffix + ".png"), true);
}

}  // namespace

MenuChoice::MenuChoice(const std::string& name, StartGameStates nextState, const std::optional<std::string>& label,
                       bool rawText)
    : nextState(std::move(nextState)) {
  front = menuPicture("front");
  picture = menuPicture(name);
  gray = menuPicture("gray");
  selected = menuPicture("selected");
  for (const auto& part : {front, picture, gray, selected}) addChild(part);
  // The glow goes under everything, the frame over everything.
  swapChildren(selected, front);

  const double w = width();
  const double h = height();
  selected->x = w / 2 - selected->width() / 2;
  selected->y = h / 2 - selected->height() / 2;
  selected->visible = false;
  picture->x = w / 2 - picture->width() / 2;
  picture->y = h / 2 - picture->height() / 2;
  gray->x = w / 2 - gray->width() / 2;
  gray->y = selected->y + selected->height() - gray->height();

  text = std::make_shared<TextBox>("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  const std::string caption =
      rawText ? label.value_or("") : Language::get("play_" + name).value_or("") + label.value_or("");
  text->write(caption, h + 20, int(w));
  // A label wider than the pictures gets a field as wide as its letters and some
  // air, still centred under them: the choice grows by it and the row makes room.
  const double letters = text->txt->textWidth();
  if (letters + LABEL_AIR > w) {
    const int field = int(std::ceil(letters)) + LABEL_AIR;
    text->write(caption, h + 20, field);
    text->x = std::floor((w - field) / 2);
  }
  text->visible = true;
  addChild(text);

  arrow = menuPicture("arrow");
  arrow->x = w / 2 - arrow->width() / 2;
  arrow->y = arrowRestY();
  arrow->visible = false;
  addChild(arrow);
}

double MenuChoice::arrowRestY() const { return selected->y - arrow->height() - 3; }

double MenuChoice::picturesWidth() const {
  platform::Rectangle pictures;
  for (const auto& part : {front, picture, gray, selected}) {
    if (part) pictures = pictures.unite({part->x, part->y, part->width(), part->height()});
  }
  return pictures.right();
}

double MenuChoice::labelWidth() const { return text ? text->txt->textWidth() : 0; }

void MenuChoice::select() {
  selected->visible = true;
  gray->visible = true;
  arrow->visible = true;
  // Always bob from the rest position, even when highlighted again.
  Actuate::stop(arrow);
  arrow->y = arrowRestY();
  Actuate::tween(arrow, 0.3, {.y = selected->y - arrow->height() - 15}).ease(Quad::easeOut).repeat().reflect();
}

void MenuChoice::unselect() {
  selected->visible = false;
  gray->visible = false;
  arrow->visible = false;
  Actuate::stop(arrow);
  arrow->y = arrowRestY();
}

void MenuChoice::dispose() {
  // The bob never ends by itself: end it before the arrow leaves the screen's tree.
  if (arrow) Actuate::cancel(arrow.get());
  for (const platform::DisplayObjectPtr& part :
       std::initializer_list<platform::DisplayObjectPtr>{front, selected, picture, text, gray, arrow}) {
    if (part && contains(part.get())) removeChild(part);
  }
  front.reset();
  selected.reset();
  picture.reset();
  text.reset();
  gray.reset();
  arrow.reset();
}
