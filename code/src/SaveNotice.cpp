#include "SaveNotice.h"

#include <algorithm>
#include <cmath>

#include "Language.h"
#include "platform/BitmapData.h"

namespace {

const char* reasonKey(Save::WriteTrouble trouble) {
  switch (trouble) {
    case Save::WriteTrouble::ReadOnly: return "save_failed_readonly";
    case Save::WriteTrouble::DiskFull: return "save_failed_full";
    case Save::WriteTrouble::InTheWay: return "save_failed_blocked";
    case Save::WriteTrouble::Unreadable: return "save_failed_unreadable";
    case Save::WriteTrouble::Other: break;
  }
  return "save_failed_other";
}

}  // namespace

std::string SaveNotice::text(Save::WriteTrouble trouble) {
  return Language::format(Language::get("save_failed").value_or(""),
                          Language::Values{{"reason", Language::get(reasonKey(trouble)).value_or("")}});
}

double SaveNotice::readingTime(const std::string& text) {
  // Never less than 6 s: the player may be busy with a move when it appears.
  return std::max(6.0, TextBox::readingTime(text));
}

SaveNotice::SaveNotice(Save::WriteTrouble trouble, double stageWidth, double stageHeight, double now) : start_(now) {
  const bool small = stageWidth <= 1300 || stageHeight <= 700;
  const std::string font = small ? "ubuntip_lowres" : "ubuntip";
  box_ = std::make_shared<TextBox>("assets/fonts/" + font + ".fnt", "assets/fonts/" + font + "_0.png");
  const std::string message = text(trouble);
  // Low enough to end above the game screen's goal icon and info line: the font's
  // line height already leaves room under the letters.
  constexpr double padTop = 4, padBottom = 3;
  box_->write(message, padTop);
  // The band holds the text and a margin, no wider: the corners of the stage stay
  // clear for what a screen shows there (the game screen's goal).
  constexpr double margin = 24;
  const int bandWidth = int(std::min(stageWidth, std::ceil(box_->txt->textWidth() + 2 * margin)));
  const int bandHeight = int(std::ceil(box_->txt->numLines() * box_->font->lineHeight() + padTop + padBottom));
  band_ = std::make_shared<platform::Bitmap>(
      std::make_shared<platform::BitmapData>(bandWidth, bandHeight, true, 0xB4000000));
  band_->x = std::floor((stageWidth - bandWidth) / 2);
  addChild(band_);
  addChild(box_);
  hold_ = readingTime(message);
  alpha = 0;
}

bool SaveNotice::step(double now) {
  const double t = now - start_;
  if (t < FADE_IN) alpha = std::max(0.0, t / FADE_IN);
  else if (t < FADE_IN + hold_) alpha = 1;
  else alpha = std::max(0.0, 1 - (t - FADE_IN - hold_) / FADE_OUT);
  return t < FADE_IN + hold_ + FADE_OUT;
}
