/*
 * Keeps a list of Button entries with one highlighted. next and previous step the index with
 * wrap-around, and highlight switches markers and plays the menu sound. show and hide fade every
 * entry through a temporary guide sprite, action runs the highlighted entry's callback, and
 * seenBounds measures what is visible of the entries.
 */
#include "Menu.h"

#include <cstdint>

#include "GameError.h"
#include "Sound.h"
#include "platform/Actuate.h"
#include "platform/PixelBounds.h"

namespace {

// The part of a picture at least `minAlpha` (0-255) opaque, in its own pixels.
platform::Rectangle opaquePart(const platform::BitmapData& data, uint32_t minAlpha) {
  const auto& pixels = data.pixels();
  return platform::boundsWhere(data.width(), data.height(), [&](int x, int y) {
    // Pixels are row-major with alpha in the top byte, so a pixel counts when that byte reaches
    // minAlpha.
    return (pixels[size_t(y) * data.width() + x] >> 24) >= minAlpha;
  });
}

}  // namespace

void Menu::next() {
  if (buttons.empty()) throw GameError("Menu.next: the menu has no entries");
  // With 3 entries, index 2 steps to 0, and previous from 0 goes to 2.
  button_index = button_index + 1 >= int(buttons.size()) ? 0 : button_index + 1;
  highlight();
}

void Menu::previous() {
  if (buttons.empty()) throw GameError("Menu.previous: the menu has no entries");
  button_index = button_index - 1 < 0 ? int(buttons.size()) - 1 : button_index - 1;
  highlight();
}

void Menu::highlight() {
  curButton = buttons.at(size_t(button_index));
  // Every marker is turned off before the current one is turned on, so only one shows.
  for (auto& b : buttons) b->toff();
  curButton->ton();
  Sound::menu();
}

void Menu::refreshTexts() {
  for (auto& b : buttons) b->refreshText();
}

void Menu::hide(std::function<void()> done) { fade(1, 0, 1.0, std::move(done)); }

void Menu::show(std::function<void()> done) {
  if (buttons.empty()) throw GameError("Menu.show: the menu has no entries");
  for (auto& b : buttons) b->toff();
  // show resets to the first entry without the menu sound, which only steps play.
  button_index = 0;
  curButton = buttons.front();
  curButton->ton();
  fade(0, 1, 0.5, std::move(done));
}

void Menu::fade(double from, double to, double seconds, std::function<void()> done) {
  auto guide = std::make_shared<platform::Sprite>();
  guide->alpha = from;
  // The guide only carries the tweened alpha. It is added as a child and taken off again when the
  // tween completes.
  addChild(guide);
  // Weak references only: a menu that goes away ends the fade without its callbacks.
  std::weak_ptr<Menu> self = sharedAs<Menu>();
  std::weak_ptr<platform::Sprite> weakGuide = guide;
  platform::TweenProps end;
  end.alpha = to;
  platform::Actuate::tween(guide, seconds, end)
      .onUpdate([self, weakGuide] {
        auto menu = self.lock();
        auto g = weakGuide.lock();
        if (!menu || !g) return;
        for (auto& b : menu->buttons) {
          b->alpha = g->alpha;
          b->update();
        }
      })
      .onComplete([self, weakGuide, done = std::move(done)] {
        auto menu = self.lock();
        auto g = weakGuide.lock();
        if (menu && g && menu->contains(g.get())) menu->removeChild(g);
        // done still runs when the menu or the guide is gone.
        if (done) done();
      });
}

void Menu::action() {
  if (!curButton) throw GameError("Menu.action: no highlighted entry");
  // A copy: the callback may well empty and refill this menu.
  std::function<void()> fn = curButton->action;
  if (!fn) throw GameError("Menu.action: the highlighted entry has no action");
  fn();
}

void Menu::setPosition(double x, double y) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    buttons[i]->x = x;
    // Each entry's own height sets its gap: with every entry 30 high, they land at y, y + 35 and y
    // + 70.
    buttons[i]->y = y + double(i) * (buttons[i]->height() + 5);
  }
}

void Menu::addEntry(const std::string& label, std::function<void()> action, bool selected, bool lockText) {
  auto b = std::make_shared<Button>(label, std::move(action), lockText);
  if (selected) b->ton();
  else b->toff();
  b->alpha = 0;
  b->update();
  addChild(b);
  buttons.push_back(b);
}

void Menu::dispose() {
  for (auto& b : buttons)
    if (contains(b.get())) removeChild(b);
  buttons.clear();
  curButton.reset();
  button_index = 0;
}

platform::Rectangle Menu::seenBounds() const {
  // 256 / 8 = 32, an eighth of full alpha.
  constexpr uint32_t seenAlpha = 256 / 8;
  platform::Rectangle seen;
  for (const auto& b : buttons) {
    // Both markers count whatever the highlight, so the box does not shift when the highlight
    // moves.
    for (const auto& marker : {b->on, b->off}) {
      if (!marker->bitmapData) continue;
      platform::Rectangle part = opaquePart(*marker->bitmapData, seenAlpha);
      if (part.isEmpty()) continue;
      part.x += b->x + marker->x;
      part.y += b->y + marker->y;
      seen = seen.unite(part);
    }
    const double letters = b->txt->textWidth();
    if (letters > 0) {
      const double lines = b->txt->numLines();
      // The label box is its letters' width by its line count times the font's line height.
      seen = seen.unite({b->x + b->txt->x, b->y + b->txt->y, letters, lines * b->txt->font()->lineHeight()});
    }
  }
  return seen;
}
