#pragma once

#include <memory>
#include <string>

#include "Save.h"
#include "TextBox.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"

// The one notice of a run that progress cannot be saved: two lines of white text on
// a dark band at the top of the stage, over whatever screen is on show. It
// stays long enough to be read at an ordinary pace, then fades; play goes on under
// it, since a player cannot mend a full disk from inside the game.
class SaveNotice : public platform::Sprite {
public:
  // Shown from `now` (seconds of the game's clock) on a stage `stageWidth` wide.
  SaveNotice(Save::WriteTrouble trouble, double stageWidth, double stageHeight, double now);

  // The notice in the current language: what is lost, why, and that play goes on.
  static std::string text(Save::WriteTrouble trouble);
  // How long a text stays at full opacity: longer for a longer text.
  static double readingTime(const std::string& text);

  static constexpr double FADE_IN = 0.25;
  static constexpr double FADE_OUT = 0.5;

  // Brings the fade up to `now`; false once the notice has faded out.
  bool step(double now);
  const std::shared_ptr<TextBox>& textBox() const { return box_; }

private:
  std::shared_ptr<TextBox> box_;
  platform::BitmapPtr band_;
  double start_;
  double hold_;
};
