#include "AppStateReplay.h"

#include <algorithm>
#include <cmath>

#include "App.h"
#include "AppStateGame.h"
#include "AppStateStartGame.h"
#include "Chapter.h"
#include "Joystick.h"
#include "Key.h"
#include "Language.h"
#include "Save.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Actuate.h"

using nme::quillmere::AssetManager;
using platform::Actuate;
using platform::Quad;

int AppStateReplay::replayableCount() {
  const int won = std::max(0, Save::slot().getInt("levelCount"));
  // The game screen finds a replayed level by its position in the level index of
  // "chapters", the chapter file read last at start-up.
  const int levels = Chapter::chapIndex ? int(Chapter::chapIndex->size()) : 0;
  return std::min(won, levels);
}

std::optional<int> AppStateReplay::recordAt(int position) {
  // Read in place: a value of another type must not shift the positions after it.
  const Save::Json& slot = Save::curSlot;
  if (!slot.is_object() || position < 0) return std::nullopt;
  const auto records = slot.find("record");
  if (records == slot.end() || !records->is_array() || size_t(position) >= records->size()) return std::nullopt;
  const Save::Json& value = (*records)[size_t(position)];
  if (!value.is_number()) return std::nullopt;
  // No level is won in fewer than one move: 0 fills the gaps of levels without a
  // result, and a count below it is no count.
  const int moves = int(std::clamp(value.get<double>(), -2147483648.0, 2147483647.0));
  if (moves < 1) return std::nullopt;
  return moves;
}

void AppStateReplay::init() {
  state = States::DoNothing;

  tilesheet = spriteSheet();
  uilayer = std::make_shared<platform::TileLayer>(tilesheet);
  addChild(uilayer->view());
  maskGroup = std::make_shared<platform::TileGroup>();
  uilayer->addChild(maskGroup);
  curMask = std::make_shared<platform::TileSprite>(*uilayer, "auto");
  curMask->x = app->centerX * 0.5;
  curMask->y = app->centerY;
  maskGroup->addChild(curMask);
  MASKY = app->centerY;
  sinidx = 0;
  uilayer->render();

  title = std::make_shared<TextBox>("assets/fonts/ubuntu_big.fnt", "assets/fonts/ubuntu_big_0.png");
  title->write(Language::get("replay_choose").value_or(""), 70);
  addChild(title);

  help = smallLine(Language::get("help_replay").value_or(""), app->stageHeight - 50);
  addChild(help);

  // A saved choice outside the levels that can be replayed moves to the nearest one.
  levelCount_ = replayableCount();
  curIdx = std::clamp(Save::slot().getInt("curChallenge"), 0, std::max(0, levelCount_ - 1));

  levelnumber = std::make_shared<TextBox>("assets/fonts/numbers.fnt", "assets/fonts/numbers_0.png");
  record = std::make_shared<TextBox>("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  showLevel();
  addChild(levelnumber);
  addChild(record);

  hide = stageCover(0xFF000000, 1);
  addChild(hide);

  keypressed = true;
  Actuate::tween(hide, 1.0, {.alpha = 0}).ease(Quad::easeOut).onComplete([this] {
    keypressed = false;
    state = States::Wait;
  });
}

void AppStateReplay::showLevel() {
  // The position counts from 0; players count levels from 1.
  levelnumber->write(std::to_string(curIdx + 1));
  const std::optional<int> moves = recordAt(curIdx);
  const std::string text =
      moves ? Language::format(Language::get("performance_current").value_or(""), Language::Values{{"n", std::to_string(*moves)}})
            : "";
  record->write(text, app->centerY + 150);
  // The number and the record under it stand 250 px right of the centre; on a stage
  // too narrow for that, each moves left as far as it must to keep LINE_AIR from
  // the right side, and the record never stands right of the number.
  levelnumber->x = std::min(COLUMN_X, keptInside(*levelnumber));
  record->x = std::min(levelnumber->x, keptInside(*record));
}

double AppStateReplay::keptInside(const TextBox& box) const {
  return std::floor(app->stageWidth - LINE_AIR - (box.txt->fieldWidth() + box.txt->textWidth()) / 2);
}

void AppStateReplay::step(bool forward) {
  const int last = std::max(0, levelCount_ - 1);
  if (forward) curIdx = curIdx < last ? curIdx + 1 : 0;
  else curIdx = curIdx > 0 ? curIdx - 1 : last;
  showLevel();
  keypressed = false;
  state = States::Wait;
}

void AppStateReplay::bob() {
  if (App::FPS <= 50) return;
  sinidx += 0.03;
  curMask->y = MASKY + 0.2 * std::sin(sinidx);
  curMask->scaleY = 1 + 0.02 * std::sin(sinidx);
  curMask->scaleX = 1 + 0.009 * std::cos(sinidx);
  uilayer->render();
}

void AppStateReplay::update() {
  bob();
  switch (state) {
    case States::Wait:
    case States::DoNothing:
      break;
    case States::ShowNext:
      step(true);
      break;
    case States::ShowPrevious:
      step(false);
      break;
    case States::BackToGallery:
      keypressed = true;
      state = States::DoNothing;
      Actuate::tween(hide, 1.0, {.alpha = 1}).ease(Quad::easeIn).onComplete([this] {
        keypressed = false;
        next<AppStateStartGame>();
      });
      break;
    case States::Launch:
      keypressed = true;
      state = States::DoNothing;
      Actuate::tween(hide, 1.0, {.alpha = 1}).ease(Quad::easeIn).onComplete([this] {
        AppStateGame::replay = true;
        keypressed = false;
        AppStateGame::levelIdx = curIdx;
        Save::slot().set("curChallenge", curIdx);
        Save::saveSettings();
        Chapter::use("chapters");
        next<AppStateGame>();
      });
      break;
  }
}

void AppStateReplay::onKeyDown(const platform::KeyboardEvent& event) {
  if (keypressed) return;
  const int code = event.keyCode;
  if (code == Key::ESCAPE) {
    state = States::BackToGallery;
    return;
  }
  if (state != States::Wait) return;
  if (Key::is("activate", code)) {
    if (canLaunch()) state = States::Launch;
  } else if (Key::is("previous", code)) {
    keypressed = true;
    state = States::ShowPrevious;
  } else if (Key::is("next", code)) {
    keypressed = true;
    state = States::ShowNext;
  }
}

void AppStateReplay::onButton(int id) {
  if (keypressed) return;
  if (id == Joystick::XBOX_A && state == States::Wait && canLaunch()) {
    keypressed = true;
    state = States::Launch;
  } else if (id == Joystick::XBOX_B) {
    keypressed = true;
    state = States::BackToGallery;
  }
}

void AppStateReplay::onUp() {
  if (keypressed || state != States::Wait) return;
  keypressed = true;
  state = States::ShowPrevious;
}
void AppStateReplay::onLeft() { onUp(); }
void AppStateReplay::onDown() {
  if (keypressed || state != States::Wait) return;
  keypressed = true;
  state = States::ShowNext;
}
void AppStateReplay::onRight() { onDown(); }
