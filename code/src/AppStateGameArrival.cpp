// Arriving on a cell: the gallery, the overlays and widgets back after the slide,
// the beginner's hints (each a limited number of times per player) and the effects
// that act on arrival.

#include "AppStateGame.h"

#include <climits>
#include <utility>
#include <vector>

#include "App.h"
#include "Com.h"
#include "Language.h"
#include "LevelTimer.h"
#include "Save.h"
#include "SmallMap.h"
#include "Sound.h"
#include "StepsBar.h"
#include "TextBox.h"
#include "platform/Actuate.h"

using platform::Actuate;
using platform::Quad;
using S = AppStateGame::States;

namespace {

// Raises a hint counter by one in memory; true when it was below the limit, that is
// when its hint is still to be shown.
bool raiseCounter(const std::string& counter) {
  const auto tutorial = Save::tutorial();
  const int seen = tutorial.getInt(counter);
  tutorial.set(counter, seen == INT_MAX ? seen : seen + 1);
  return seen < Com::TUTORIAL;
}

// A counter whose hint, while still shown, is written to the file at once.
bool raiseHint(const std::string& counter) {
  if (!raiseCounter(counter)) return false;
  Save::saveSettings();
  return true;
}

std::string text(const std::string& key) { return Language::get(key).value_or(""); }
std::string anyOf(const std::string& key) { return Language::getRandomValue(key).value_or(""); }

}  // namespace

void AppStateGame::arrive(const platform::SpritePtr& slide) {
  removeChild(slide);
  if (timeUp) return;
  keypressed = false;
  const bool added = Save::addMask(curCell->type);
  updateSmallMap();
  colorGroup->visible = true;
  if (gathering && requiredFire > 0 && !stepsBar->checkLoose()) stepsBar->visible = true;
  uilayer->render();

  CellRecord& cell = *curCell;
  auto hint = [this](std::string info) {
    state = S::DisplayInfo{std::move(info), S::ChooseMove{}, 1};
  };
  auto activateHelp = [this] { writeHelp(text("activate")); };

  switch (cell.type.index()) {
    case CellType::START:
      if (!playRainbow && gathering && raiseHint("seenStart")) {
        // Where the level holds no fire, the Sun ends it as soon as the colours
        // are paired.
        hint(text(requiredFire > 0 ? "tutorial_seenStartActive" : "tutorial_seenStartNoFire"));
        activateHelp();
        return;
      }
      break;
    case CellType::NEUTRAL:
      if (!playRainbow && raiseHint("seenNeutral")) {
        hint(anyOf("tutorial_seenNeutral"));
        return;
      }
      break;
    case CellType::COLOR:
      if (!playRainbow && !cell.state.active && raiseHint("seenColor")) {
        // The hint says what activating here does (start a pair, finish the one
        // waiting, or light this colour in place of the waiting one), and the help
        // line names the keys for it.
        if (!lastActivated) {
          hint(anyOf("tutorial_seenColor"));
          activateHelp();
        } else if (lastActivated->pic == cell.pic) {
          hint(text("tutorial_seenColorTwin"));
          writeHelp(text("activate_pair"));
        } else {
          hint(text("tutorial_seenColorOther"));
          writeHelp(text("activate_instead"));
        }
        return;
      }
      break;
    case CellType::MEAN:
      if (playRainbow || cell.state.active) break;
      // In the gather phase the counter still rises, but the hint is for the mean
      // cells a level places.
      if (gathering) {
        raiseCounter("seenMean");
        break;
      }
      if (raiseHint("seenMean")) {
        hint(anyOf("tutorial_seenMean"));
        activateHelp();
        return;
      }
      break;
    case CellType::BROKEN:
      state = S::DisplayInfo{anyOf("mode_broken"), S::ChooseMove{}, 0};
      return;
    case CellType::WEIRD:
      if (!cell.state.active && randomInt(100) > Com::WEIRD_MODE) {
        Sound::mean();
        weirdMode = true;
        cell.state.active = true;
        state = S::DisplayInfo{text("mode_weird"), S::ChooseMove{}, 0};
        return;
      }
      break;
    case CellType::BACKTOSTART:
      Sound::mean();
      state = S::DisplayInfo{text("mode_backtostart"), S::BackToStart{}, 0};
      return;
    case CellType::EJECT:
      Sound::mean();
      state = S::BlankFlash{[this] {
        if (timeUp) return;
        cleanup();
        hide->alpha = 1;
        Actuate::tween(blank, 0.4, {.alpha = 0}).ease(Quad::easeOut).onComplete([this] {
          if (!timeUp) state = S::Eject{};
        });
      }};
      return;
    case CellType::AUTO: {
      Sound::mean();
      std::vector<std::pair<MOVE, int>> open;
      if (storedCell) {
        open = {{MOVE_LEFT, 0}, {MOVE_RIGHT, 0}, {MOVE_UP, 0}, {MOVE_DOWN, 0}};
      } else {
        const NeighbourEntry* entry = map->getCell(cell.idx);
        const std::pair<MOVE, int> sides[] = {{MOVE_LEFT, entry ? entry->left : 0},
                                              {MOVE_RIGHT, entry ? entry->right : 0},
                                              {MOVE_UP, entry ? entry->up : 0},
                                              {MOVE_DOWN, entry ? entry->down : 0}};
        for (const auto& side : sides)
          if (side.second >= 0) open.push_back(side);
      }
      smallMap->reset();
      maplayer->render();
      // Cut off on every side (its only neighbour was a broken cell): play goes on here.
      if (open.empty()) {
        state = S::ChooseMove{};
        return;
      }
      const auto [direction, target] = open[size_t(randomInt(int(open.size())))];
      if (Save::settings().getInt("difficultyLevel") == Com::MEDIUM || replay) {
        switch (direction) {
          case MOVE_LEFT: smallMap->left(true); break;
          case MOVE_RIGHT: smallMap->right(true); break;
          case MOVE_UP: smallMap->up(true); break;
          case MOVE_DOWN: smallMap->down(true); break;
        }
        maplayer->render();
      }
      state = S::AutoMove{direction, target};
      return;
    }
    case CellType::PAUSE:
      Sound::haiku();
      // Where no clock ever runs, the sleeper has no time to hold.
      state = S::DisplayInfo{text(playRainbow || !map->useTime() ? "mode_pause_timeless" : "mode_pause"),
                             S::ChooseMove{}, 0};
      timer->makePause();
      return;
    default:
      break;
  }

  if (added) {
    Sound::flameup();
    state = S::DisplayInfo{text("gallery_add"), S::ChooseMove{}, 0};
  } else {
    state = S::ChooseMove{};
  }
}
