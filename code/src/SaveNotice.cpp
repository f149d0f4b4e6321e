#include "SaveNotice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "GameError.h"
#include "Language.h"
#include "platform/BitmapData.h"

namespace {

const char* reasonKey(Save::WriteTrouble trouble) {
  switch (trouble) {
    case Save::WriteTrouble::ReadOnly: return "save_failed_readonly";
    case Save::WriteTrouble::DiskFull: return "save_failed_full";
    case Save::WriteTrouble::InTheWay: return "save_failed_blocked";
    case Save::WriteTrouble::Unreadable: return "save_failed_unreadable";
    case Save::WriteTrouble::NoAnswer: return "save_failed_noanswer";
    case Save::WriteTrouble::TooLarge: return "save_failed_toolarge";
    case Save::WriteTrouble::Unopened:
    case Save::WriteTrouble::Other: break;
  }
  return "save_failed_other";
}

std::string fontPath(const std::string& name, const char* end) { return "assets/fonts/" + name + end; }

// The notice's two fonts, loaded once.
platform::PxBitmapFontPtr& fontNamed(const std::string& name) {
  static std::map<std::string, platform::PxBitmapFontPtr> fonts;
  auto& font = fonts[name];
  if (!font) font = TextBox::loadFont(fontPath(name, ".fnt"), fontPath(name, "_0.png"));
  return font;
}

}  // namespace

void SaveNotice::preload() {
  // A font that cannot be loaded now is tried again by the first notice; the
  // loading screen, which uses it too, names the fault.
  try {
    fontNamed("ubuntip");
    fontNamed("ubuntip_lowres");
  } catch (const GameError&) {
  }
}

std::string SaveNotice::text(Save::WriteTrouble trouble) {
  // The one trouble whose progress is not only kept but comes back: its own text.
  if (trouble == Save::WriteTrouble::Unopened) return Language::get("save_unopened").value_or("");
  return Language::format(Language::get("save_failed").value_or(""),
                          Language::Values{{"reason", Language::get(reasonKey(trouble)).value_or("")}});
}

std::string SaveNotice::setAsideText(const std::string& keptAs, bool startsAnew) {
  std::string shown = keptAs;
  const char* home = std::getenv("HOME");
  const std::string folder = home && *home && std::string(home) != "/" ? std::string(home) + "/" : std::string();
  if (!folder.empty() && shown.compare(0, folder.size(), folder) == 0) shown = "~/" + shown.substr(folder.size());
  return Language::format(Language::get(startsAnew ? "save_set_aside" : "save_kept_aside").value_or(""),
                          Language::Values{{"file", shown}});
}

double SaveNotice::readingTime(const std::string& text) {
  // Never less than 6 s: the player may be busy with a move when it appears.
  return std::max(6.0, TextBox::readingTime(text));
}

SaveNotice::SaveNotice(std::string text, double stageWidth, double stageHeight, double now)
    : message_(std::move(text)), start_(now) {
  const std::string& message = message_;
  const bool small = stageWidth <= 1300 || stageHeight <= 700;
  const platform::PxBitmapFontPtr hint = fontNamed("ubuntip"), smaller = fontNamed("ubuntip_lowres");
  const int given = int(std::count(message.begin(), message.end(), '\n')) + 1;
  const auto linesOf = [](const std::string& text) { return double(std::count(text.begin(), text.end(), '\n') + 1); };
  // The band holds the text and a margin, no wider; the font's line height already
  // leaves room under the letters.
  constexpr double margin = 24, edge = 8;
  constexpr double padTop = 4, padBottom = 3;

  // Between the corners: the hint font on the text's own lines where the stage is
  // large, else the smaller font, on one line more if need be.
  const double between = stageWidth - 2 * CORNER - 2 * margin;
  platform::PxBitmapFontPtr chosen;
  std::string lines;
  for (const auto& f : small ? std::vector{smaller} : std::vector{hint, smaller}) {
    for (int count = given; count <= given + (f == smaller) && !chosen; ++count) {
      const std::string wrapped = TextBox::wrap(f, message, between, count);
      if (TextBox::widthOf(f, wrapped) <= between && linesOf(wrapped) * f->lineHeight() + padTop + padBottom <= LINE_TOP) {
        chosen = f;
        lines = wrapped;
      }
    }
    if (chosen) break;
  }
  // Else across the stage on the text's own lines, ending above the goal: the
  // padding above the text gives way first.
  double top = padTop;
  double inside = margin;  // from the text to the band's ends
  double room = stageWidth - 2 * (margin + edge);
  if (!chosen) {
    chosen = smaller;
    inside = edge;
    room = stageWidth - 4 * edge;
    lines = TextBox::wrap(smaller, message, room, given);
    top = std::clamp(CORNER_TOP - linesOf(lines) * smaller->lineHeight() - padBottom, 1.0, padTop);
  }
  box_ = std::make_shared<TextBox>(chosen);
  box_->write(lines, top);
  // A run of words still too wide (on a stage smaller than the common ones) is made
  // smaller.
  const double widest = box_->txt->textWidth();
  if (widest > room && widest > 0) {
    box_->scaleX = box_->scaleY = room / widest;
    box_->x = stageWidth * (1 - box_->scaleX) / 2;
  }
  // As much room on each side of the text: the band's width leaves an even number
  // of pixels beside it.
  int bandWidth = int(std::min(stageWidth, std::ceil(widest * box_->scaleX + 2 * inside)));
  if ((int(stageWidth) - bandWidth) % 2 != 0) ++bandWidth;
  const int bandHeight =
      int(std::ceil(top + linesOf(lines) * chosen->lineHeight() * box_->scaleY + padBottom));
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
