#pragma once

#include <memory>
#include <optional>
#include <string>

#include "StartGameStates.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"

class TextBox;

// One picture choice of the start-game menu: a framed picture with its label under
// it, and, while highlighted, a plate, a glow and an arrow bobbing above it. It
// carries the state the menu takes when the player chooses it.
class MenuChoice : public platform::Sprite {
public:
  // The pictures are "media/gfx/ui/gamemenu_<part>[_hd].png"; the picture's part is
  // `name`. The label is `text` itself when `rawText`, else the language's
  // "play_<name>" followed by `text`.
  MenuChoice(const std::string& name, StartGameStates nextState, const std::optional<std::string>& text,
             bool rawText = false);

  StartGameStates nextState;
  std::shared_ptr<TextBox> text;
  platform::BitmapPtr arrow;
  platform::BitmapPtr gray;
  platform::BitmapPtr picture;
  platform::BitmapPtr selected;
  platform::BitmapPtr front;

  virtual void unselect();
  virtual void select();
  // Takes the six parts off the choice and lets them go.
  virtual void dispose();

  // Where the arrow stands while its choice is not highlighted.
  double arrowRestY() const;
  // The width the pictures take, from the choice's origin.
  double picturesWidth() const;
  // The width of the label's widest line of letters, centred under the pictures.
  double labelWidth() const;

  // Pixels kept free beside a label that is wider than its pictures.
  static constexpr int LABEL_AIR = 20;
};

using MenuChoicePtr = std::shared_ptr<MenuChoice>;
