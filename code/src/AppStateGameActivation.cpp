// Activating the cell under the mask: teleports jump, the special labyrinths' exits
// and the start cell win, mean cells give their fire in the gather phase, colour
// cells are confirmed in pairs before it.

#include "AppStateGame.h"

#include <algorithm>

#include "App.h"
#include "ColorBar.h"
#include "Com.h"
#include "Flame.h"
#include "GameError.h"
#include "Language.h"
#include "LevelTimer.h"
#include "ParticleSystem.h"
#include "Save.h"
#include "Sound.h"
#include "StepsBar.h"
#include "TextBox.h"
#include "platform/Actuate.h"

using platform::Actuate;
using platform::Quad;
using S = AppStateGame::States;

namespace {

// Formats an optional key for the error text below, and an empty optional prints as "null".
std::string orNull(const std::optional<int>& value) { return value ? std::to_string(*value) : "null"; }

}  // namespace

// A mad teleport jumps to an entry of the teleport order chosen at random. A cell with no teleport
// id (negative) is activated in place. Any other teleport jumps to the id after its own in the
// order.
void AppStateGame::playAction() {
  const std::vector<int>& order = map->getTelOrder();
  if (curCell->type == CellType::MADTELEPORT && !order.empty()) {
    state = S::Teleport{order[size_t(randomInt(int(order.size())))]};
    return;
  }
  const int id = curCell->state.teleportId;
  if (id < 0) {
    // Set before activation so the input handlers ignore activate and direction keys while it
    // plays out; activateCell or the tweens it starts clear it again.
    currentlyPlayingAction = true;
    activateCell();
    return;
  }
  const auto it = std::find(order.begin(), order.end(), id);
  if (it == order.end())
    throw GameError("unknown Teleport ! [" + std::to_string(id) + "," + orNull(chapter.key) + "," +
                    orNull(curLevel.key) + "]");
  // The order wraps around: with order {3, 7, 9}, teleport 7 leads to 9 and teleport 9 leads back
  // to 3.
  state = S::Teleport{std::next(it) == order.end() ? order.front() : *std::next(it)};
}

void AppStateGame::activateCell() {
  // After time is up nothing activates, and the playing flag is left as it is.
  if (timeUp) return;

  // The level is over: the curtain falls, the flash clears, then the outcome.
  auto won = [this] {
    // Win sequence: the curtain fades in over 0.7 s, then the flash fades out over 0.3 s after a
    // 0.1 s delay, and only then is the flag released and Win entered.
    Actuate::tween(hide, 0.7, {.alpha = 1}).ease(Quad::easeOut).onComplete([this] {
      Actuate::tween(blank, 0.3, {.alpha = 0}).ease(Quad::easeOut).delay(0.1).onComplete([this] {
        currentlyPlayingAction = false;
        state = S::Win{};
      });
    });
  };

  CellRecord& cell = *curCell;
  // In the special labyrinths, reaching the rainbow or shadow cell wins at once through the flash.
  if (playRainbow && (cell.type == CellType::RAINBOW || cell.type == CellType::SHADOW)) {
    Sound::start();
    state = S::BlankFlash{won};
    return;
  }

  if (cell.type == CellType::START) {
    // The start cell wins only in the gather phase, and only when the level needs no fire or the
    // steps bar reports all of it gathered; anywhere else it just releases the flag.
    if (gathering && (requiredFire < 1 || stepsBar->checkLoose())) {
      if (!playRainbow) timer->stop();
      Sound::fadeOutTheme(true, 0.5);
      Sound::start();
      state = S::BlankFlash{won};
      return;
    }
    currentlyPlayingAction = false;
    return;
  }

  if (gathering) {
    // In the gather phase only an unlit mean cell does anything; every other cell goes straight
    // back to choosing a move.
    if (cell.type != CellType::MEAN || cell.state.active) {
      currentlyPlayingAction = false;
      state = S::ChooseMove{};
      return;
    }
    cell.state.active = true;
    stepsBar->loose();
    uilayer->render();
    S::Next afterFlame = S::ChooseMove{};
    // The fire that empties the bar, while the bar is still shown, hides the bar. Players with no
    // level count, or with at least SHOW_MESSAGE levels, get only the flame; newer players also
    // get the black fade and the found-all text.
    if (stepsBar->checkLoose() && stepsBar->visible) {
      updateSmallMap();
      Sound::flameup();
      stepsBar->visible = false;
      currentlyPlayingAction = true;
      const auto slot = Save::slot();
      if (slot.isNull("levelCount") || slot.getInt("levelCount") >= Com::SHOW_MESSAGE) {
        updateSmallMap();
        state = S::FlameUp{false, S::ChooseMove{}};
        return;
      }
      // A beginner's last fire: the screen goes black and the found-all text runs
      // from the end of that fade; the rising flame, which ends first, only idles.
      Actuate::tween(hide, 0.5, {.alpha = 1}).ease(Quad::easeIn).onComplete([this] {
        if (timeUp) {
          state = S::TimeUp{};
          return;
        }
        timer->stop();
        if (const auto rec = ParticleSystem::get(curCell->particleSystem))
          flame->y = curMask->y + rec->activeY.value_or(0);
        state = S::NextIntro{std::vector<std::string>{Language::get("found_all_masks").value_or("")},
                             S::Continue{S::RemoveCurtain{S::RestartTimer{S::ChooseMove{}}, 0.4}}};
      });
      // The fade's callback sets the state itself, so the flame must not continue into a move
      // choice.
      afterFlame = S::DoNothing{};
    }
    Sound::mean();
    updateSmallMap();
    state = S::FlameUp{false, afterFlame};
    return;
  }

  // Colour pairs: the first unlit happy cell waits in lastActivated. A second cell with the same
  // pic confirms both. A cell with a different pic unlights the waiting one and waits in its
  // place.
  if (cell.state.isHappy && !cell.state.active) {
    if (lastActivated && lastActivated->pic != cell.pic) {
      lastActivated->state.active = false;
      lastActivated = nullptr;
      colorBar->update(false, "");
      uilayer->render();
    }
    cell.state.active = true;
    if (lastActivated) {
      cell.state.ok = true;
      lastActivated->state.ok = true;
      colorBar->confirmColor(cell.pic);
      // The clock stops once the colour bar reports every colour confirmed.
      if (colorBar->checkWin()) timer->stop();
      lastActivated = nullptr;
      Sound::flameup();
      state = S::FlameUp{true, S::ChooseMove{}};
      return;
    }
    lastActivated = &cell;
    restHelp();
    Sound::flame();
    state = S::FlameUp{false, S::ChooseMove{}};
    return;
  }

  // Any other cell has no activation, so only the flag is released.
  currentlyPlayingAction = false;
}
