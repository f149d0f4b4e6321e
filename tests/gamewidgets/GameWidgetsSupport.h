#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "App.h"
#include "AppState.h"
#include "ASMacros.h"
#include "Harness.h"
#include "StateClass.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/SparrowTilesheet.h"
#include "platform/TileLayer.h"

namespace gamewidgets_test {

using nme::quillmere::AssetManager;
using testing_support::Harness;
using testing_support::TempWorkDir;

// A screen that only holds what the test puts on its layer.
class Holder : public AppState {
public:
  using AppState::AppState;
};

// The real application object on a headless stage, with the packs the game
// screen's widgets draw from. The stage runs two seconds first so that the
// frame rate, and with it App::TMOD, has settled.
class GameWidgets : public ::testing::Test {
protected:
  void SetUp() override { open(1280, 720); }

  void TearDown() override {
    App::destroy();
    harness.reset();
    AssetManager::reset();
    ASMacros::setRandomSource(nullptr);
    App::TMOD = 1.0;
    App::FPS = 60;
  }

  void open(int width, int height) {
    if (harness) {
      App::destroy();
      harness.reset();
    }
    if (!AssetManager::exists("media/gfx/ui/steps.png")) {
      for (const char* pack : {"assets/sprites_misc.sfk", "assets/ui.sfk", "assets/sprites_sd.sfk",
                               "assets/particles.sfk"}) {
        AssetManager::load(pack);
      }
    }
    App::loaded = false;
    harness = std::make_unique<Harness>(width, height, [] { App::create(StateClass::of<Holder>()); });
    harness->runFor(2);
  }

  platform::SpritePtr& layer() { return App::instance->state->layer; }

  // A tile layer on one of the game's sheets ("misc/map" or "sd/sd"), on the screen.
  platform::TileLayerPtr tileLayer(const std::string& sheet) {
    const std::string base = "media/gfx/sprites/" + sheet;
    auto tiles = std::make_shared<platform::SparrowTilesheet>(AssetManager::getBitmapData(base + ".png"),
                                                              AssetManager::get(base + ".xml"));
    auto tileLayer = std::make_shared<platform::TileLayer>(tiles, true, false);
    layer()->addChild(tileLayer->view());
    return tileLayer;
  }

  // A new group in the layer.
  static platform::TileGroupPtr groupIn(platform::TileLayer& tileLayer) {
    auto group = std::make_shared<platform::TileGroup>();
    tileLayer.addChild(group);
    return group;
  }

  static platform::TileSprite& tileAt(const platform::TileGroup& group, int index) {
    return static_cast<platform::TileSprite&>(*group.children().at(size_t(index)));
  }

  TempWorkDir dir;
  std::unique_ptr<Harness> harness;
};

}  // namespace gamewidgets_test
