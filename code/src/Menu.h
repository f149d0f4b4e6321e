#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Button.h"
#include "platform/Geometry.h"
#include "platform/Sprite.h"

// The game's vertical text menu: Button entries, one of them highlighted, stepped
// with wrap-around and the "menu" sound, faded in and out as a whole through an
// invisible guide sprite whose alpha is copied onto every entry, and firing the
// highlighted entry's callback. Screens fill it with addEntry, place it, show it,
// step it from their input handlers and call action(); dispose() empties it for
// refilling. A menu must be owned by a shared pointer (it is a display object).
class Menu : public platform::Sprite {
public:
  Menu() = default;

  // Null until show() or a step.
  ButtonPtr curButton;
  int button_index = 0;
  std::vector<ButtonPtr> buttons;

  // Steps need at least one entry; an empty menu throws GameError.
  virtual void next();
  virtual void previous();
  virtual void refreshTexts();
  // Fades every entry out over 1 s; `done` runs once at the end.
  virtual void hide(std::function<void()> done);
  // Highlights the first entry and fades every entry in over 0.5 s; `done` runs
  // once at the end. An empty menu throws GameError.
  virtual void show(std::function<void()> done);
  // Runs the highlighted entry's callback; GameError when there is none.
  virtual void action();
  // Entry i goes to (x, y + i * (its height + 5)).
  virtual void setPosition(double x, double y);
  // A new entry, invisible (alpha 0) until show(); `selected` only sets its marker.
  virtual void addEntry(const std::string& label, std::function<void()> action, bool selected = false,
                        bool lockText = false);
  // Removes every entry and forgets the highlighted one.
  virtual void dispose();

  // What a player sees of the entries where they stand now, in the menu's
  // coordinates: the labels' letters and the markers where at least an eighth
  // opaque, whichever entry is highlighted. The highlight fades out towards its
  // right end, and the plate behind each entry is a faint shadow lost on a dark
  // screen: neither counts where it is barely seen.
  platform::Rectangle seenBounds() const;

private:
  void highlight();
  void fade(double from, double to, double seconds, std::function<void()> done);
};

using MenuPtr = std::shared_ptr<Menu>;
