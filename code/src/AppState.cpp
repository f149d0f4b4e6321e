/*
 * Implements the screen base that every screen shares. Building a screen puts its layer on the
 * application object; construct() then runs the derived init() and lays the paper background, and
 * disposeScreen() takes the layer off once and silences its tweens. The input handlers count
 * presses to decide whether the gamepad or the keyboard is in use, flipping the shared
 * App::USING_JOYSTICK flag. The helpers load sheets, particle systems and fonts from the asset
 * packs, rebuild the key groups from the saved settings and store volume changes. next() sends a
 * switch through the interlude screen by setting its static fields before asking App to switch.
 */
#include "AppState.h"

#include "App.h"
#include "AppStateInter.h"
#include "ASParticleSystem.h"
#include "GameError.h"
#include "Key.h"
#include "NSDictionary.h"
#include "Save.h"
#include "Sound.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Lib.h"
#include "platform/Overlay.h"
#include "platform/SparrowTilesheet.h"
#include "platform/TileLayer.h"
#include "platform/Actuate.h"

// The layer goes on the application object at once, so anything a screen adds through addChild is
// already on stage while init runs.
AppState::AppState(App* app) : layer(std::make_shared<platform::Sprite>()), app(app) {
  app->addChild(layer);
  gamepadIndex = 0;
  keyboardIndex = 0;
}

AppState::~AppState() = default;

void AppState::construct() {
  try {
    init();
  } catch (...) {
    // A screen that cannot build itself is an error the player should see (or,
    // before loading has finished, one that ends the program), never a frozen
    // black screen.
    app->handleCaught(std::current_exception());
    return;
  }
  // Set only when init returned normally; it is the flag that marks the screen as finished, so a
  // screen whose init threw keeps it false.
  initDone = true;
  // The paper is laid only once App::loaded is set, and an exception from loadBackground is not
  // caught here but goes on to the caller.
  if (App::loaded) loadBackground();
}

// Three gamepad inputs (the counter going 0→1→2→3, past 2) switch the game to gamepad mode; once
// in it, every later input returns at once.
void AppState::useJoystick() {
  if (App::USING_JOYSTICK) return;
  gamepadIndex += 1;
  if (gamepadIndex > 2) {
    App::USING_JOYSTICK = true;
    gamepadIndex = 0;
  }
}

// The fourth key press (the counter passing 3) turns gamepad mode off; the count runs in keyboard
// mode too, so it wraps every four presses.
void AppState::onKeyDown(const platform::KeyboardEvent&) {
  keyboardIndex += 1;
  if (keyboardIndex > 3) {
    keyboardIndex = 0;
    App::USING_JOYSTICK = false;
  }
}

void AppState::dispose() {
  // Checking contains first makes the call harmless when the layer is already off the application
  // object.
  if (layer && app->contains(layer.get())) app->removeChild(layer);
}

void AppState::disposeScreen() {
  if (disposed_) return;
  // Set before dispose() runs, so a second call, even one made from inside dispose(), returns at
  // once.
  disposed_ = true;
  dispose();
  if (layer) {
    platform::forEachInTree(layer, [](const platform::DisplayObjectPtr& o) { platform::Actuate::cancel(o.get()); });
  }
}

void AppState::next(const StateClass& cls) {
  // The interlude reads these statics, so they are set before the switch is asked for.
  AppStateInter::time = 0.1;
  AppStateInter::nextState = cls;
  app->setState<AppStateInter>();
}

void AppState::removeChild(const platform::DisplayObjectPtr& object) { layer->removeChild(object); }

void AppState::addChild(const platform::DisplayObjectPtr& object) { layer->addChild(object); }

std::string AppState::getBitmapData(const std::string& name) {
  return nme::quillmere::AssetManager::get("media/gfx/" + name);
}
void AppState::updateKeys() {
  // Each arrow's group is named after its key and holds the arrow and the saved key.
  const auto settings = Save::settings();
  const std::pair<int, const char*> directions[] = {
      {Key::UP, "key_up"}, {Key::DOWN, "key_down"}, {Key::LEFT, "key_left"}, {Key::RIGHT, "key_right"}};
  for (const auto& [arrow, setting] : directions) {
    const std::string group = Key::nameOfKey(arrow);
    // Each group is reset before it is filled, so a key no longer in the settings stops triggering
    // it; each arrow group keeps its own arrow as well as the saved key.
    Key::reset(group);
    Key::registerShortcut(group, arrow);
    Key::registerShortcut(group, settings.getInt(setting));
  }
  Key::reset("next");
  // These groups take the arrow groups' keys by group name, which is why the arrow groups are
  // rebuilt first.
  Key::registerShortcuts("next", Key::nameOfKey(Key::RIGHT));
  Key::registerShortcuts("next", Key::nameOfKey(Key::DOWN));
  Key::reset("previous");
  Key::registerShortcuts("previous", Key::nameOfKey(Key::LEFT));
  Key::registerShortcuts("previous", Key::nameOfKey(Key::UP));
  Key::reset("activate");
  Key::registerShortcut("activate", Key::SPACE);
  Key::registerShortcut("activate", Key::ENTER);
  Key::reset("skipIntro");
  // skipIntro gets every key that activate has, plus Escape.
  Key::registerShortcuts("skipIntro", "activate");
  Key::registerShortcut("skipIntro", Key::ESCAPE);
}
void AppState::soundUp() {
  Sound::up();
  // Both volumes are stored after either change, then the settings are written.
  Save::settings().set("vol_music", Sound::currentMusicVolume);
  Save::settings().set("vol_sound", Sound::currentSoundVolume);
  Save::saveSettings();
}

void AppState::soundDown() {
  Sound::down();
  Save::settings().set("vol_music", Sound::currentMusicVolume);
  Save::settings().set("vol_sound", Sound::currentSoundVolume);
  Save::saveSettings();
}
std::shared_ptr<ASParticleSystem> AppState::getParticlesystem(const std::string& name) {
  auto dictionary = NSDictionary::dictionaryWithContentsFromFile(nme::quillmere::AssetManager::get(name));
  // The textures named by the particle description are looked up under assets/particles/.
  return ASParticleSystem::particleWithDictionnary(dictionary, "assets/particles/");
}

void AppState::loadBackground() {
  using nme::quillmere::AssetManager;
  // The paper is the same on every screen: it is decoded, cut from its sheet and
  // stretched over the stage once per stage size, then laid as one overlay.
  struct Made {
    const std::string* image = nullptr;
    const std::string* atlas = nullptr;
    int width = 0, height = 0;
    std::shared_ptr<const platform::Overlay::Pictures> pictures;
  };
  // One cache for the whole process, shared by every screen; the asset manager's returned
  // references are compared by address, so a different entry object counts as a change.
  static Made made;
  const std::string& image = AssetManager::get("media/gfx/sprites/misc/texture.png");
  const std::string& atlas = AssetManager::get("media/gfx/sprites/misc/texture.xml");
  // Sizes are truncated to whole pixels, so a stage width of 1280.2 or 1280.6 reuses the same
  // pictures.
  const int width = int(app->stageWidth), height = int(app->stageHeight);
  if (!made.pictures || made.image != &image || made.atlas != &atlas || made.width != width ||
      made.height != height) {
    // Cleared first, so a failure while composing leaves pictures empty and the next screen simply
    // tries again.
    made = {};
    auto sheet = std::make_shared<platform::SparrowTilesheet>(AssetManager::getBitmapData("media/gfx/sprites/misc/texture.png"), atlas);
    auto tiles = std::make_shared<platform::TileLayer>(sheet, true, false);
    auto paper = std::make_shared<platform::TileSprite>(*tiles, "papertexture");
    made.pictures = platform::Overlay::compose(sheet->image(), sheet->tileRect(paper->tileId()), width, height, 0.45,
                                               platform::Lib::background());
    made.image = &image;
    made.atlas = &atlas;
    made.width = width;
    made.height = height;
  }
  // Each screen gets its own overlay, while the composed pictures stay shared.
  auto overlay = std::make_shared<platform::Overlay>(made.pictures);
  overlay->mouseEnabled = false;
  layer->addChild(overlay);
  paperLayer_ = overlay;
}

platform::BitmapPtr AppState::stageCover(uint32_t argb, double alpha) const {
  // The bitmap has no transparency of its own; its opacity comes only from the display alpha set
  // below.
  auto data = std::make_shared<platform::BitmapData>(int(app->stageWidth), int(app->stageHeight), false, argb);
  auto cover = std::make_shared<platform::Bitmap>(data);
  cover->alpha = alpha;
  return cover;
}

std::shared_ptr<TextBox> AppState::smallLine(const std::string& text, double y) const {
  auto line = std::make_shared<TextBox>("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  line->write(text, y);
  // The small font is tried first and measured; only when it leaves less than LINE_AIR on a side
  // (a 770-pixel line on an 800-pixel stage, since 770 > 800 − 40) is the line written again in
  // the low-res font, whatever width that one has.
  if (line->txt->textWidth() > app->stageWidth - 2 * LINE_AIR) {
    line = std::make_shared<TextBox>("assets/fonts/ubuntip_lowres.fnt", "assets/fonts/ubuntip_lowres_0.png");
    line->write(text, y);
  }
  return line;
}

std::shared_ptr<platform::SparrowTilesheet> AppState::loadSheet(const std::string& path) {
  using nme::quillmere::AssetManager;
  return std::make_shared<platform::SparrowTilesheet>(AssetManager::getBitmapData(path + ".png"),
                                                      AssetManager::get(path + ".xml"));
}

std::shared_ptr<platform::SparrowTilesheet> AppState::spriteSheet() {
  // The quality tag names both the folder and the file, e.g. media/gfx/sprites/hd/hd.png with
  // hd.xml.
  const std::string q = App::HD ? "hd" : "sd";
  return loadSheet("media/gfx/sprites/" + q + "/" + q);
}
