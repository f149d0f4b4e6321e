#pragma once

#include <memory>
#include <string>

#include "Save.h"
#include "TextBox.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"

// A notice about the save: that progress cannot be saved now, or that a save file
// that could not be read was set aside. White text on a dark band
// at the top of the stage, over whatever screen is on show. It stays long enough to
// be read at an ordinary pace, then fades; play goes on under it, since a player
// cannot mend a full disk from inside the game.
//
// The band leaves in sight what the game screen shows at the top: it keeps between
// the top corners, where the goal stands, and above the line at the top; where the
// text cannot keep between the corners, even in the smaller font on three lines, it
// spans the stage on two lines low enough to end above the goal.
class SaveNotice : public platform::Sprite {
public:
  // `message` shown from `now` (seconds of the game's clock) on a stage `stageWidth` wide.
  SaveNotice(std::string message, double stageWidth, double stageHeight, double now);

  // The notice in the current language: that progress cannot be saved, why, and that
  // it is kept in memory meanwhile (for a file that cannot be read for now, also that
  // the progress in it comes back once it can be).
  static std::string text(Save::WriteTrouble trouble);
  // The notice that a save file that could not be read is kept as `keptAs`, and
  // whether the game starts anew; a path in the home folder is written from "~".
  static std::string setAsideText(const std::string& keptAs, bool startsAnew = true);
  // Loads the notice's fonts, which it keeps from then on: a notice never has to
  // open a file.
  static void preload();
  // How long a text stays at full opacity: longer for a longer text.
  static double readingTime(const std::string& text);

  static constexpr double FADE_IN = 0.25;
  static constexpr double FADE_OUT = 0.5;

  // The game screen's goal: its icon reaches this far in from the left edge (and the
  // band keeps as far from the right one), and starts this far down.
  static constexpr double CORNER = 256;
  static constexpr double CORNER_TOP = 52;
  // Where the game screen's line at the top starts.
  static constexpr double LINE_TOP = 86;

  // Brings the fade up to `now`; false once the notice has faded out.
  bool step(double now);
  const std::shared_ptr<TextBox>& textBox() const { return box_; }
  // What the notice says, before it is broken into the band's lines.
  const std::string& message() const { return message_; }

private:
  std::string message_;
  std::shared_ptr<TextBox> box_;
  platform::BitmapPtr band_;
  double start_;
  double hold_;
};
