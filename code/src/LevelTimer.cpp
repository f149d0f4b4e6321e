/*
 * Builds the timer's layers back to front (rainbow, black border, black mask, white border),
 * centred on the rainbow. start() adds a flame layer on top and arms a one-second tick. update()
 * counts whole seconds, widens the mask from the right and carries the flame along; at the budget
 * it hides the bar and destroys the flame. A pending pause holds updates until its own watch runs
 * out, then resumes.
 */
#include "LevelTimer.h"

#include "App.h"
#include "ASParticleSystem.h"
#include "NSDictionary.h"
#include "nme/quillmere/AssetManager.h"

using nme::quillmere::AssetManager;

namespace {

platform::BitmapPtr picture(const std::string& id) {
  return std::make_shared<platform::Bitmap>(AssetManager::getBitmapData(id), true);
}

}  // namespace

LevelTimer::LevelTimer(int seconds) : seconds(seconds) {
  back = picture("media/gfx/ui/timer_rainbow.png");
  addChild(back);

  blackborder = picture("media/gfx/ui/timer_blackborder.png");
  addChild(blackborder);
  blackborder->x = back->width() * 0.5 - blackborder->width() * 0.5;
  blackborder->y = back->height() * 0.5 - blackborder->height() * 0.5;

  // The mask is a one-pixel column as tall as the black border, so scaleX is its width in pixels;
  // at scale 0 it sits unseen at the border's right edge.
  auto maskData = std::make_shared<platform::BitmapData>(1, int(blackborder->height()), false, 0xFF000000);
  blackmask = std::make_shared<platform::Bitmap>(maskData);
  blackmask->scaleX = 0;
  blackmask->x = blackborder->x + blackborder->width();
  blackmask->y = back->height() * 0.5 - blackmask->height() * 0.5;
  addChild(blackmask);

  whiteborder = picture("media/gfx/ui/timer_whiteborder.png");
  addChild(whiteborder);
  whiteborder->x = back->width() * 0.5 - whiteborder->width() * 0.5;
  whiteborder->y = back->height() * 0.5 - whiteborder->height() * 0.5;

  // A budget of 0 (the special labyrinths) never runs; keep the coefficient finite.
  scaleCoeff = seconds > 0 ? blackborder->width() / seconds / 60.0 : 0;
}

LevelTimer::~LevelTimer() {
  if (currentFlame) currentFlame->destroy();
}

void LevelTimer::start() {
  if (currentFlame) {
    // Started again: the old flame must not keep running unseen.
    flameLayer->removeChild(currentFlame);
    currentFlame->destroy();
    currentFlame.reset();
  }
  // Replacing the old layer keeps layers from piling up when the timer is started again.
  if (flameLayer) removeChild(flameLayer);
  flameLayer = std::make_shared<platform::Sprite>();
  addChild(flameLayer);

  auto dictionary =
      NSDictionary::dictionaryWithContentsFromFile(AssetManager::get("media/particles/plist/timer.plist"));
  currentFlame = ASParticleSystem::particleWithDictionnary(dictionary, "assets/particles/");
  flameLayer->addChild(currentFlame);

  flameLayer->x = blackmask->x;
  flameLayer->y = blackmask->y + blackmask->height() * 0.5;
  flameLayer->alpha = 0.8;

  started = true;
  doneSoFar = 0;
  elapsed.start(1);
}

void LevelTimer::update() {
  // While a pause is pending nothing is counted. Afterwards the first check finds the one-second
  // watch long over and counts a single second, so the paused time costs at most one second.
  if (pause) {
    if (pause->done()) {
      pause.reset();
      resume();
    }
    return;
  }
  if (!started) return;

  // At most one second is counted per frame, and the watch restarts from now, so a long stall is
  // not charged in full.
  if (elapsed.done()) {
    ++doneSoFar;
    elapsed.start(1);
  }
  if (doneSoFar < seconds) {
    blackmask->scaleX += scaleCoeff * App::TMOD;
    // The mask's left edge is the border's right edge minus its width, so it grows leftward, with
    // the flame 3 pixels inside it.
    blackmask->x = blackborder->x + blackborder->width() - blackmask->scaleX;
    flameLayer->x = blackmask->x + 3;
    flameLayer->y = blackmask->y + blackmask->height() * 0.5 + 3;
  } else {
    done = true;
    back->alpha = 0;
    flameLayer->alpha = 0;
    if (currentFlame) {
      flameLayer->removeChild(currentFlame);
      currentFlame->destroy();
      currentFlame.reset();
    }
    // Clearing started makes every later update() return early, leaving `done` set for the game
    // screen to read.
    started = false;
  }
}

void LevelTimer::stop() { started = false; }

void LevelTimer::resume() {
  // update() moves the flame layer, so without one there is nothing to run.
  if (!flameLayer) return;
  pause.reset();
  started = true;
}

void LevelTimer::makePause() {
  // A new pause replaces any pending one and restarts the full PAUSE seconds; start() with no
  // period keeps PAUSE as the length.
  pause.emplace(PAUSE);
  pause->start();
}
