#include "AppState.h"

#include "App.h"
#include "AppStateInter.h"
#include "platform/Actuate.h"

AppState::AppState(App* app) : layer(std::make_shared<platform::Sprite>()), app(app) {
  app->addChild(layer);
  gamepadIndex = 0;
  keyboardIndex = 0;
}

AppState::~AppState() = default;

void AppState::construct() {
  try {
    init();
  } catch (const std::exception& e) {
    // After loading, a screen that cannot build itself is an error the player
    // should see, not a frozen black screen.
    if (App::loaded) app->handleError(e);
    return;
  } catch (...) {
    if (App::loaded) app->handleError(std::runtime_error("unknown error"));
    return;
  }
  initDone = true;
  if (App::loaded) loadBackground();
}

void AppState::useJoystick() {
  if (App::USING_JOYSTICK) return;
  gamepadIndex += 1;
  if (gamepadIndex > 2) {
    App::USING_JOYSTICK = true;
    gamepadIndex = 0;
  }
}

void AppState::onKeyDown(const platform::KeyboardEvent&) {
  keyboardIndex += 1;
  if (keyboardIndex > 3) {
    keyboardIndex = 0;
    App::USING_JOYSTICK = false;
  }
}

void AppState::dispose() {
  if (layer && app->contains(layer.get())) app->removeChild(layer);
}

void AppState::disposeScreen() {
  if (disposed_) return;
  disposed_ = true;
  dispose();
  if (layer) {
    platform::forEachInTree(layer, [](const platform::DisplayObjectPtr& o) { platform::Actuate::cancel(o.get()); });
  }
}

void AppState::next(const StateClass& cls) {
  AppStateInter::time = 0.1;
  AppStateInter::nextState = cls;
  app->setState<AppStateInter>();
}

void AppState::removeChild(const platform::DisplayObjectPtr& object) { layer->removeChild(object); }

void AppState::addChild(const platform::DisplayObjectPtr& object) { layer->addChild(object); }

std::string AppState::getBitmapData(const std::string& name) { return {}; }
void AppState::updateKeys() {}
void AppState::soundUp() {}
void AppState::soundDown() {}
std::shared_ptr<ASParticleSystem> AppState::getParticlesystem(const std::string&) { return nullptr; }
void AppState::loadBackground() {}
