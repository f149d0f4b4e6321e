/*
 * Plays the credits as pages beside a slowly breathing mask. init splits the embedded credits text
 * into pages, picks a font that fits and covers everything in black. update drives a state machine
 * that fades the cover out, then gives each page a fade in, a three-second hold and a fade out,
 * looping back to the first page. The page text follows the alpha of a hidden guide sprite that
 * Actuate tweens: each step sets both boxes' alpha and calls their update(). Escape or the
 * gamepad's B button fades the cover back in and returns to the title screen.
 */
#include "AppStateCredits.h"

#include <algorithm>
#include <cmath>

#include "App.h"
#include "AppStateTitle.h"
#include "EmbeddedTexts.h"
#include "StringTools.h"
#include "Joystick.h"
#include "Key.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Actuate.h"

using nme::quillmere::AssetManager;
using platform::Actuate;
using platform::Quad;

namespace {

std::shared_ptr<TextBox> fontBox(const std::string& font) {
  return std::make_shared<TextBox>("assets/fonts/" + font + ".fnt", "assets/fonts/" + font + "_0.png");
}

}  // namespace

void AppStateCredits::init() {
  idx = 0;
  // A line with no text at all (the one after the final line break) would only hold
  // an empty page on screen for five seconds: the pages are the other lines.
  texts.clear();
  for (const auto& line : StringTools::split(EmbeddedTexts::get("credits").value_or(""), '\n'))
    if (line.find_first_not_of('/') != std::string::npos) texts.push_back(line);

  tilesheet = spriteSheet();
  uilayer = std::make_shared<platform::TileLayer>(tilesheet);
  addChild(uilayer->view());
  maskGroup = std::make_shared<platform::TileGroup>();
  uilayer->addChild(maskGroup);

  curMask = std::make_shared<platform::TileSprite>(*uilayer, App::HD ? "HD_neutral_mask" : "neutral_mask_hd");
  // Beside the pages, not under them: the text would lie over its eyes and mouth.
  curMask->x = app->centerX + app->stageWidth * MASK_SHIFT;
  curMask->y = app->centerY;
  curMask->alpha = 0.1;
  maskGroup->addChild(curMask);
  // MASKY is the rest height that the bob in update swings around.
  MASKY = app->centerY;
  sinidx = 0;
  uilayer->render();

  // Stages taller than 700 pixels use the full-size fonts.
  const bool large = app->stageHeight > 700;
  const std::string bigFont = large ? "ubuntu_big" : "ubuntu_big_lowres";
  const std::string smallFont = large ? "ubuntip" : "ubuntip_lowres";

  title = fontBox(bigFont);
  title->write("Orvanel", 50, int(app->stageWidth));
  addChild(title);

  version = fontBox(smallFont);
  version->write("v" + EmbeddedTexts::get("version").value_or(""), 80, int(app->stageWidth));
  version->x = 200;
  addChild(version);

  // The pages stand centred on the stage, the mask to their right.
  const double maskLeft = curMask->x - curMask->width() / 2;
  // A centred page of width w fits when w/2 is at most the gap from the stage centre to PAGE_AIR
  // short of the mask; e.g. centerX 640 with that limit at 980 gives a room of 680.
  const double room = 2 * (maskLeft - PAGE_AIR - app->centerX);
  const std::string pageFont = widestPage(bigFont) <= room ? bigFont : "ubuntu_big_lowres";
  // Where even the smaller font leaves a page too wide for that room (a stage
  // narrower than the layouts are drawn for), every page moves left together, as
  // far as the widest needs but no closer than LINE_AIR to the left side.
  const double half = widestPage(pageFont) / 2;
  // With centerX 400, a half-width of 300 and the mask limit at 650, max(−80, −50) gives −50, just
  // clear of the mask; with the limit at 600 the left margin wins at −80; min with 0 means pages
  // never move right.
  const double shift = std::min(0.0, std::max(std::ceil(LINE_AIR - (app->centerX - half)),
                                               std::floor(maskLeft - PAGE_AIR - (app->centerX + half))));
  what = fontBox(pageFont);
  who = fontBox(pageFont);
  for (const auto& box : {what, who}) {
    box->x = shift;
    // The boxes start invisible; follow() reveals them page by page.
    box->alpha = 0;
    box->update();
    addChild(box);
  }

  // Fully opaque until the Init state fades it out.
  hide = stageCover(0xFF000000, 1);
  addChild(hide);
  state = States::Init;
}

std::vector<std::string> AppStateCredits::pageLines(const std::string& line) {
  std::vector<std::string> parts = StringTools::split(line, '/');
  std::string body;
  // The text before the first slash is the heading and each further part is a body line:
  // "Music/A/B" gives "Music" and "A\nB", while a line with no slash has an empty body.
  for (size_t i = 1; i < parts.size(); ++i) body += (i > 1 ? "\n" : "") + parts[i];
  return {parts.empty() ? "" : parts.front(), body};
}

double AppStateCredits::widestPage(const std::string& font) const {
  // Every heading and body is written into one throwaway box of that font, and the widest single
  // text width is kept.
  auto probe = fontBox(font);
  double widest = 0;
  for (const std::string& line : texts) {
    for (const std::string& part : pageLines(line)) {
      probe->write(part, 0, int(app->stageWidth));
      widest = std::max(widest, probe->txt->textWidth());
    }
  }
  return widest;
}

void AppStateCredits::follow(double alpha) {
  for (const auto& box : {who, what}) {
    box->alpha = alpha;
    box->update();
  }
}

void AppStateCredits::showPage() {
  state = States::DoNothing;
  // With no pages the state stays DoNothing, so the screen shows only the mask until Escape or B.
  if (texts.empty()) return;
  const std::vector<std::string> page = pageLines(texts[size_t(idx)]);
  what->write(page[0], app->centerY - 80, int(app->stageWidth));
  who->write(page[1], app->centerY, int(app->stageWidth));
  idx += 1;
  // Wraps around, so the pages loop for as long as the screen stays.
  if (idx >= int(texts.size())) idx = 0;

  auto guide = std::make_shared<platform::Sprite>();
  guide->alpha = 0;
  addChild(guide);
  // The guide sits on the layer, so disposeScreen's tween cancelling reaches it too.
  Actuate::tween(guide, 1.0, {.alpha = 1})
      .ease(Quad::easeOut)
      .onUpdate([this, g = guide.get()] { follow(g->alpha); })
      .onComplete([this, guide] {
        removeChild(guide);
        keypressed = false;
        state = States::Fade;
      });
}

void AppStateCredits::holdPage() {
  state = States::DoNothing;
  auto guide = std::make_shared<platform::Sprite>();
  guide->alpha = 1;
  addChild(guide);
  // The page stays fully shown for three seconds before its one-second fade out; Next then brings
  // up the following page.
  Actuate::tween(guide, 1.0, {.alpha = 0})
      .ease(Quad::easeOut)
      .delay(3)
      .onUpdate([this, g = guide.get()] { follow(g->alpha); })
      .onComplete([this, guide] {
        removeChild(guide);
        state = States::Next;
      });
}

void AppStateCredits::update() {
  // At 0.03 a frame one breath takes about 209 frames (2π / 0.03), around 3.5 s at 60 frames per
  // second.
  sinidx += 0.03;
  curMask->y = MASKY + 0.2 * std::sin(sinidx);
  curMask->scaleY = 1 + 0.02 * std::sin(sinidx);
  curMask->scaleX = 1 + 0.009 * std::cos(sinidx);
  uilayer->render();

  switch (state) {
    case States::Init:
      // Each case moves to DoNothing before starting its tween, so the tween starts only once; its
      // callback then sets the following state.
      state = States::DoNothing;
      Actuate::tween(hide, 1.0, {.alpha = 0}).ease(Quad::easeOut).onComplete([this] { state = States::Next; });
      break;
    case States::Next:
      showPage();
      break;
    case States::Fade:
      holdPage();
      break;
    case States::End:
      state = States::DoNothing;
      Actuate::tween(hide, 1.0, {.alpha = 1}).ease(Quad::easeOut).onComplete([this] {
        app->setState<AppStateTitle>();
      });
      break;
    case States::DoNothing:
      break;
  }
}

void AppStateCredits::onKeyDown(const platform::KeyboardEvent& event) {
  if (keypressed) return;
  // keypressed lets only the first Escape count.
  if (event.keyCode == Key::ESCAPE) {
    keypressed = true;
    state = States::End;
  }
}

void AppStateCredits::onButton(int id) {
  if (keypressed) return;
  if (id == Joystick::XBOX_B) {
    keypressed = true;
    state = States::End;
  }
}
