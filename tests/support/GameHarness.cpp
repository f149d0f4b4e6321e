#include "GameHarness.h"

#include <typeinfo>

#include "App.h"
#include "AppState.h"
#include "AppStateInter.h"
#include "AppStateTitle.h"
#include "Chapter.h"
#include "Elapsed.h"
#include "Key.h"
#include "Language.h"
#include "Save.h"
#include "Sound.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Actuate.h"

namespace testing_support {

GameHarness::GameHarness(int width, int height) : width_(width), height_(height) {}

GameHarness::~GameHarness() { stop(); }

void GameHarness::resetServices() {
  App::destroy();
  App::TMOD = 1.0;
  App::FPS = 60;
  App::HD = false;
  App::loaded = false;
  App::USING_JOYSTICK = false;
  App::exitStatus = 0;
  AppStateInter::time = 0;
  AppStateInter::nextState = {};
  AppStateTitle::loaded = false;
  Elapsed::started = false;
  Elapsed::startTime = Elapsed::maxtime = Elapsed::soFar = 0;
  nme::quillmere::AssetManager::reset();
  Chapter::reset();
  Language::langs.clear();
  Language::currentLanguage.reset();
  Save::curSlot = Save::Json();
  Sound::reset();
  Key::shortcuts.reset();
  platform::Actuate::reset();
}

void GameHarness::start() {
  stop();
  resetServices();
  harness_ = std::make_unique<Harness>(width_, height_, [] { App::main(); });
}

void GameHarness::stop() {
  if (!harness_) return;
  App::destroy();
  harness_.reset();
}

App& GameHarness::app() { return *App::instance; }

bool GameHarness::isCurrent(const std::type_info& type) const {
  return App::instance && App::instance->state && typeid(*App::instance->state) == type;
}

}  // namespace testing_support
