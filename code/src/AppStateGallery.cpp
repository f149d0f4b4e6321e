/*
 * Turns the save slot's gallery keys into a browsable row of masks. `readableEntries` keeps the
 * keys that parse to a mask kind with an effect, and `init` builds the layers, the text boxes and
 * an opaque black cover. `update`'s state machine fades the cover out, then handles ShowNext and
 * ShowPrevious by changing `index` and calling `move`. `move` chains two tweens on short-lived
 * guide sprites and goes back to WaitChoice once the new mask is centred. `keypressed` blocks
 * every input from the moment a step or the exit starts until that step has finished, and End
 * fades back to black before the start-game menu.
 */
#include "AppStateGallery.h"

#include <cctype>
#include <iostream>

#include "App.h"
#include "AppStateStartGame.h"
#include "AppStateTitle.h"
#include "ASParticleSystem.h"
#include "Com.h"
#include "Flame.h"
#include "GameError.h"
#include "Joystick.h"
#include "Key.h"
#include "Language.h"
#include "ParticleSystem.h"
#include "Save.h"
#include "Sound.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Actuate.h"
#include "StringTools.h"

using nme::quillmere::AssetManager;
using platform::Actuate;
using platform::Quad;

namespace {

const std::string PLIST_DIR = "media/particles/plist/";

// HD builds read the HD variant of a colour's flame, so a colour name c becomes "cHD.plist" or
// "c.plist".
std::string colourFlameFile(const std::string& colour) { return colour + (App::HD ? "HD.plist" : ".plist"); }

std::string lowerCase(std::string text) {
  // The cast to unsigned char matters: std::tolower is undefined for negative char values.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::vector<std::string> AppStateGallery::readableEntries() {
  std::vector<std::string> out;
  // Keys are checked in the save's order and duplicates are kept. A key that maskFromString
  // rejects with a GameError is logged and skipped, and so is a colour whose flame file is absent.
  for (const std::string& key : Save::slot().getStringArray("maskGallery")) {
    try {
      const CellType type = Com::maskFromString(key);
      if (type == CellType::COLOR && !AssetManager::exists(PLIST_DIR + colourFlameFile(type.colorName()))) {
        std::cout << "The gallery leaves out " << StringTools::quote(key) << ": no colour " << StringTools::quote(type.colorName())
                  << " is known."
                  << std::endl;
        continue;
      }
      out.push_back(key);
    } catch (const GameError& e) {
      std::cout << "The gallery leaves out " << StringTools::quote(key) << ": " << e.what() << std::endl;
    }
  }
  return out;
}

void AppStateGallery::init() {
  entries = readableEntries();
  galleryLength = int(entries.size());
  // With nothing to show, `init` returns before the flame, layers and texts exist. DoNothing makes
  // `update` touch none of them, and keypressed shuts out input while the title screen is reached.
  if (galleryLength == 0) {
    keypressed = true;
    state = States::DoNothing;
    next<AppStateTitle>();
    return;
  }

  flame = std::make_shared<Flame>();
  addChild(flame);

  tilesheet = spriteSheet();
  uilayer = std::make_shared<platform::TileLayer>(tilesheet);
  addChild(uilayer->view());
  maskGroup = std::make_shared<platform::TileGroup>();
  uilayer->addChild(maskGroup);
  uilayer->render();

  maskName = std::make_shared<TextBox>("assets/fonts/libertine.fnt", "assets/fonts/libertine_0.png");
  // The first write gives maskName a height, so maskDesc can be placed under it. Both stay hidden
  // until the opening fade ends.
  maskName->write("XXX", 20);
  maskDesc = std::make_shared<TextBox>("assets/fonts/tip.fnt", "assets/fonts/tip_0.png");
  maskDesc->write("XXX", maskName->y + maskName->height() + 20);
  for (const auto& box : {maskName, maskDesc}) {
    box->visible = false;
    addChild(box);
  }

  // The cover starts fully opaque; Init fades it out over one second.
  hide = stageCover(0xFF000000, 1);
  addChild(hide);

  state = States::Init;
}

// `at` throws if index leaves the entries. `update` wraps index so it stays between 0 and
// galleryLength - 1.
CellType AppStateGallery::getCurrentMaskType() { return Com::maskFromString(entries.at(size_t(index))); }

void AppStateGallery::drawMask(const CellType& type, double x) {
  // The first call has no mask yet. Later calls turn the old flame off and drop the old sprite
  // before building the new one.
  if (curMask) {
    flame->off();
    maskGroup->removeChild(curMask);
  }
  // Every colour mask shares the one picture; its colour shows only through its flame.
  const std::string icon = type == CellType::COLOR ? "happy" : Com::getTypeIcon(type);
  curMask = std::make_shared<platform::TileSprite>(*uilayer, App::HD ? "HD_" + icon + "_mask" : icon + "_mask_hd");
  maskGroup->addChild(curMask);
  // Because 0 means the centre, a mask can never be placed at x = 0 itself.
  curMask->x = x == 0 ? app->centerX : x;
  curMask->y = app->centerY - 50;
  uilayer->render();

  const ParticleSystemRecordPtr record = ParticleSystem::get(lowerCase(CellType::constructorName(type.index())));
  bool started = false;
  // A colour mask always gets its colour's flame. Other kinds get one only when the catalogue has
  // a record, otherwise the flame stays off.
  if (type == CellType::COLOR) {
    flame->on(colourFlameFile(type.colorName()));
    started = true;
  } else if (record) {
    flame->on(record->file);
    started = true;
  }
  if (started) {
    flame->x = curMask->x;
    // The record's y raises the flame only when a record exists and carries a y.
    flame->y = curMask->y + (record && record->y ? *record->y : 0);
  }
  // Colour masks take their texts from their own icon, not from the shared picture.
  updateDescription(Com::getTypeIcon(type));
}

void AppStateGallery::updateDescription(const std::string& icon) {
  // A missing translation leaves an empty name. The name sits at 1.5 × centerY, three quarters
  // down the stage.
  maskName->write(Language::get("gallery_" + icon).value_or(""), app->centerY * 1.5);
  std::string description;
  for (const std::string& line : Language::getArray("gallery_desc_" + icon).value_or(std::vector<std::string>{})) {
    description += (description.empty() ? "" : "\n") + line;
  }
  maskDesc->write(description, maskName->y + maskName->height() + 20);
}

// ShowNext calls move(-100, stageWidth + 100), so the old mask leaves on the left and the new one
// enters from the right. ShowPrevious mirrors this.
void AppStateGallery::move(double x, double from) {
  maskName->visible = false;
  maskDesc->visible = false;
  Sound::menu();

  auto guide = std::make_shared<platform::Sprite>();
  guide->x = curMask->x;
  addChild(guide);
  // On every tween frame, `follow` copies the guide's x onto the mask and the flame and redraws.
  // The raw pointer is used while the completion lambda still holds the guide's shared_ptr.
  auto follow = [this](const platform::Sprite* g) {
    curMask->x = g->x;
    flame->x = g->x;
    uilayer->render();
  };
  Actuate::tween(guide, 0.3, {.x = x})
      .ease(Quad::easeIn)
      .onUpdate([follow, g = guide.get()] { follow(g); })
      .onComplete([this, guide, from, follow] {
        removeChild(guide);
        // The mask is chosen here from index, which `update` has already moved on before calling
        // `move`.
        drawMask(getCurrentMaskType(), from);
        auto back = std::make_shared<platform::Sprite>();
        back->x = curMask->x;
        addChild(back);
        Actuate::tween(back, 0.3, {.x = app->centerX})
            .ease(Quad::easeOut)
            .onUpdate([follow, g = back.get()] { follow(g); })
            .onComplete([this, back] {
              removeChild(back);
              uilayer->render();
              // Input opens again only once the new mask has reached the centre.
              keypressed = false;
              state = States::WaitChoice;
              maskName->visible = true;
              maskDesc->visible = true;
            });
      });
}

void AppStateGallery::update() {
  switch (state) {
    case States::Init:
      index = 0;
      // The state leaves Init before the tween starts, so this case runs only once.
      state = States::DoNothing;
      drawMask(getCurrentMaskType());
      Actuate::tween(hide, 1.0, {.alpha = 0}).ease(Quad::easeOut).onComplete([this] {
        maskName->visible = true;
        maskDesc->visible = true;
        state = States::WaitChoice;
      });
      break;
    case States::DoNothing:
    case States::WaitChoice:
      break;
    case States::ShowNext:
      state = States::DoNothing;
      index = index >= galleryLength - 1 ? 0 : index + 1;
      move(-100, app->stageWidth + 100);
      break;
    case States::ShowPrevious:
      state = States::DoNothing;
      index = index <= 0 ? galleryLength - 1 : index - 1;
      move(app->stageWidth + 100, -100);
      break;
    case States::End:
      state = States::DoNothing;
      // The cover waits 0.1 s, then takes 1 s to turn black before the start-game menu.
      Actuate::tween(hide, 1.0, {.alpha = 1}).ease(Quad::easeIn).delay(0.1).onComplete([this] {
        next<AppStateStartGame>();
      });
      break;
  }
}

void AppStateGallery::stepTo(States next) {
  // Steps are accepted only while waiting for a choice and when at least two masks exist. A single
  // mask never slides, and keypressed stays false for it.
  if (state != States::WaitChoice || galleryLength < 2) return;
  keypressed = true;
  state = next;
}

void AppStateGallery::onKeyDown(const platform::KeyboardEvent& event) {
  // This check shuts out input while a step or the exit is in progress.
  if (keypressed) return;
  const int code = event.keyCode;
  if (code == Key::ESCAPE) {
    keypressed = true;
    state = States::End;
  } else if (Key::is("previous", code)) {
    stepTo(States::ShowPrevious);
  } else if (Key::is("next", code)) {
    stepTo(States::ShowNext);
  }
}

void AppStateGallery::onButton(int id) {
  if (keypressed) return;
  if (id == Joystick::XBOX_B) {
    keypressed = true;
    state = States::End;
  }
}

// Up and left step back; down and right step forward. All of them go through stepTo's gating.
void AppStateGallery::onUp() {
  if (!keypressed) stepTo(States::ShowPrevious);
}
void AppStateGallery::onLeft() { onUp(); }
void AppStateGallery::onDown() {
  if (!keypressed) stepTo(States::ShowNext);
}
void AppStateGallery::onRight() { onDown(); }
