// Moving the mask: the four directions, leaving a cell (the iron cell's wait, the
// weird detour, the broken cell, neutral cells turning mean), the two slides with
// the flame, the bump, the mask and its flame drawn, and the map overlays.

#include "AppStateGame.h"

#include <cmath>

#include "App.h"
#include "Com.h"
#include "Elapsed.h"
#include "Flame.h"
#include "Language.h"
#include "MiniMap.h"
#include "ParticleSystem.h"
#include "Save.h"
#include "SmallMap.h"
#include "Sound.h"
#include "StepsBar.h"
#include "TextBox.h"
#include "platform/Actuate.h"

using platform::Actuate;
using platform::Quad;
using platform::Quart;
using S = AppStateGame::States;

namespace {

// Vertical flame offset from the particle catalogue: the active or the resting y of the effect,
// and 0 when the effect or that value is missing.
double catalogueY(const std::string& effect, bool active) {
  const auto rec = ParticleSystem::get(effect);
  if (!rec) return 0;
  return (active ? rec->activeY : rec->y).value_or(0);
}

}  // namespace

// --- The four directions ---

void AppStateGame::moveRight(int target) {
  // During a weird detour, storedCell holds the real cell, so the target becomes that cell's
  // neighbour on this side, or 0 if it has no entry. The old mask leaves to the left and the new
  // one enters from the right edge.
  if (storedCell) {
    const NeighbourEntry* entry = map->getCell(storedCell->idx);
    target = entry ? entry->right : 0;
  }
  move(target, -100, curMask->y, app->stageWidth + 100, app->centerY);
}

void AppStateGame::moveLeft(int target) {
  if (storedCell) {
    const NeighbourEntry* entry = map->getCell(storedCell->idx);
    target = entry ? entry->left : 0;
  }
  // Mirror of moveRight: the mask leaves past the right edge and the new one enters from the left.
  move(target, app->stageWidth + 100, curMask->y, -100, app->centerY);
}

void AppStateGame::moveUp(int target) {
  if (storedCell) {
    const NeighbourEntry* entry = map->getCell(storedCell->idx);
    target = entry ? entry->up : 0;
  }
  // Leaves at the mask's x past the bottom and enters from above, at the centre's x.
  move(target, curMask->x, app->stageHeight + 100, app->centerX, -100);
}

void AppStateGame::moveDown(int target) {
  if (storedCell) {
    const NeighbourEntry* entry = map->getCell(storedCell->idx);
    target = entry ? entry->down : 0;
  }
  // Leaves past the top and enters from below.
  move(target, curMask->x, -100, app->centerX, app->stageHeight + 100);
}

// --- Leaving a cell ---

void AppStateGame::move(int target, double outX, double outY, double inX, double inY) {
  // Once time is up, no move starts.
  if (timeUp) return;

  // The iron cell holds the mask. The first try starts a 2-unit wait, shows the iron text, marks
  // the cell active and draws the map in red. Later tries do nothing until the wait is done, then
  // clear the mark and go on.
  if (curCell->type == CellType::IRON) {
    Sound::mean();
    Save::addMask(CellType::IRON);
    if (!curCell->state.active) {
      Elapsed::start(2);
      state = S::DisplayInfo{Language::get("mode_iron").value_or(""), S::WaitIron{}, 0};
      curCell->state.active = true;
      updateSmallMap(true);
      return;
    }
    if (!Elapsed::done()) return;
    updateSmallMap();
    curCell->state.active = false;
  }

  // Read before getNextCell replaces curCell, because the slide-out flame offset depends on the
  // cell being left.
  const bool wasActive = curCell->state.active;
  const bool wasMean = curCell->state.isMean;
  // A real broken cell disappears from the map once left. Fake cells are never in it, since their
  // idx is -1.
  const bool leavingBroken = curCell->type == CellType::BROKEN && !curCell->state.isFake;
  const int leavingIdx = curCell->idx;

  getNextCell(target);
  if (leavingBroken) map->removeCell(leavingIdx);

  state = S::DoNothing{};
  // Active takes precedence over mean, so a lit mean cell slides out with the lit colour offset.
  moveMask(outX, outY, inX, inY,
           wasActive ? OldMaskState::WasActive : wasMean ? OldMaskState::WasMean : OldMaskState::WasNothing);
}

void AppStateGame::getNextCell(int target) {
  // Weird mode: on a roll above WEIRD_MODE the mask lands on a new fake neutral cell. The real
  // target is kept in storedCell only if none is kept already, and the next move without a detour
  // lands on that stored cell.
  if (weirdMode && randomInt(100) > Com::WEIRD_MODE) {
    curCell = nullptr;
    if (!storedCell) {
      if (const NeighbourEntry* entry = map->getCell(target)) storedCell = entry->cell;
    }
    curCell = getRandomCell();
    Sound::mean();
    return;
  }
  if (storedCell) {
    curCell = storedCell;
    storedCell = nullptr;
    return;
  }
  // A target without an entry leaves the mask where it is.
  if (const NeighbourEntry* entry = map->getCell(target)) curCell = entry->cell;
  // In the gather phase, an unlit neutral cell turns mean for good when entered, so it takes the
  // mean effect from then on.
  if (gathering && curCell->type == CellType::NEUTRAL && !curCell->state.active) {
    curCell->type = CellType::MEAN;
    curCell->particleSystem = "mean";
  }
}

// fakeCells_ owns each fake cell through unique_ptr, so the returned pointer stays valid as later
// cells are pushed.
CellRecord* AppStateGame::getRandomCell() {
  auto cell = std::make_unique<CellRecord>();
  cell->idx = -1;
  cell->pic = "NN";
  cell->type = CellType::NEUTRAL;
  cell->state.isFake = true;
  fakeCells_.push_back(std::move(cell));
  return fakeCells_.back().get();
}

// --- The slides ---

void AppStateGame::moveMask(double outX, double outY, double inX, double inY, OldMaskState old) {
  // keypressed blocks keyboard and pad input from here until arrive clears it after the slide-in.
  if (timeUp) return;
  hide->alpha = 0;
  textBox->alpha = 0;
  textBox->update();
  ++steps;
  keypressed = true;

  // Below HARD, the map arrows and sketches are cleared for the slide; updateSmallMap redraws them
  // on arrival.
  if (Save::settings().getInt("difficultyLevel") < Com::HARD) {
    smallMap->reset();
    for (const auto& sketch : {mm_left, mm_right, mm_up, mm_down}) sketch->reset();
    maplayer->render();
  }
  colorGroup->visible = false;
  stepsBar->visible = false;
  restHelp();

  // curCell is already the new cell, so the offset comes from the state recorded before leaving.
  const double outOffset = old == OldMaskState::WasActive ? catalogueY("color", true)
                           : old == OldMaskState::WasMean ? catalogueY("mean", false)
                                                           : catalogueY("color", false);
  // The mask follows an invisible sprite that the tween moves, and the flame is kept at that
  // sprite plus the offset.
  auto slideOut = std::make_shared<platform::Sprite>();
  slideOut->x = curMask->x;
  slideOut->y = curMask->y;
  addChild(slideOut);
  Actuate::tween(slideOut, 0.25, {.x = outX, .y = outY}, false)
      .ease(Quad::easeIn)
      .onUpdate([this, slideOut, outOffset] {
        if (timeUp) return;
        curMask->x = slideOut->x;
        curMask->y = slideOut->y;
        uilayer->render();
        updateCurrentFlame(slideOut->x, slideOut->y + outOffset);
      })
      .onComplete([this, slideOut, inX, inY] {
        if (timeUp) return;
        removeCurrentFlame();
        removeChild(slideOut);
        // The new mask is drawn at the entry point off the stage, then slides to the centre over
        // 0.25 s. arrive removes the slide-in sprite.
        maskGroup->removeChild(curMask.get());
        drawCell(inX, inY);

        auto slideIn = std::make_shared<platform::Sprite>();
        slideIn->x = curMask->x;
        slideIn->y = curMask->y;
        addChild(slideIn);
        Actuate::tween(slideIn, 0.25, {.x = app->centerX, .y = app->centerY}, false)
            .ease(Quad::easeOut)
            .onUpdate([this, slideIn] {
              if (timeUp) return;
              curMask->x = slideIn->x;
              curMask->y = slideIn->y;
              uilayer->render();
              // The slide-in uses the new cell's own offset, which can differ from the
              // slide-out's.
              updateCurrentFlame(slideIn->x, slideIn->y + flameOffset(*curCell));
            })
            .onComplete([this, slideIn] {
              if (!timeUp) arrive(slideIn);
            });
      });
}

// A happy cell shows its lit offset once it is waiting or confirmed; any other cell shows it only
// while active.
double AppStateGame::flameOffset(const CellRecord& cell) const {
  const bool active = cell.state.isHappy ? (cell.state.ok || cell.state.active) : cell.state.active;
  return catalogueY(cell.particleSystem, active);
}

// The block fades in over 0.2 s and out over 0.3 s through a proxy whose alpha is copied to it on
// each step. The DoNothing state set by the caller lasts until the fade ends.
void AppStateGame::showBlock(const platform::TileSpritePtr& block) {
  auto proxy = addProxy(block->alpha);
  auto step = [this, proxy, block] {
    block->alpha = proxy->alpha;
    uilayer->render();
  };
  Actuate::tween(proxy, 0.2, {.alpha = 1}).ease(Quart::easeIn).onUpdate(step).onComplete([this, proxy, step] {
    Actuate::tween(proxy, 0.3, {.alpha = 0}).ease(Quad::easeOut).onUpdate(step).onComplete([this, proxy] {
      removeChild(proxy);
      if (!timeUp) state = S::ChooseMove{};
    });
  });
}

// --- The mask and its flame ---

void AppStateGame::drawCell(double x, double y, bool withFlame) {
  if (curMask) maskGroup->removeChild(curMask.get());
  // Colour cells use the happy mask, and HD builds prefix "HD_" where the others append
  // "_mask_hd".
  const std::string icon = curCell->type == CellType::COLOR ? "happy" : Com::getTypeIcon(curCell->type);
  curMask = std::make_shared<platform::TileSprite>(*uilayer, App::HD ? "HD_" + icon + "_mask" : icon + "_mask_hd");
  maskGroup->addChild(curMask);
  // Both coordinates must be non-zero to count as placed: drawCell(0, 500) draws the mask at the
  // centre.
  const bool placed = x != 0 && y != 0;
  curMask->x = placed ? x : app->centerX;
  curMask->y = placed ? y : app->centerY;
  uilayer->render();

  // The start cell has no flame outside the gather phase.
  if (!withFlame || (curCell->type == CellType::START && !gathering)) return;
  const auto rec = ParticleSystem::get(curCell->particleSystem);
  // A happy cell's flame file is named after its pic, at the active or resting offset. Other cells
  // use the catalogue's file at its resting offset, and get no flame if the catalogue has no
  // record.
  if (curCell->state.isHappy) {
    const double offset = rec ? (curCell->state.active ? rec->activeY : rec->y).value_or(0) : 0;
    activateFlame(curMask->x, curMask->y + offset, curCell->pic + (App::HD ? "HD.plist" : ".plist"));
  } else if (rec) {
    activateFlame(curMask->x, curMask->y + rec->y.value_or(0), rec->file);
  }
}

void AppStateGame::activateFlame(double x, double y, const std::string& file) {
  flame->on(file);
  flame->x = x;
  flame->y = y;
}

void AppStateGame::updateCurrentFlame(double x, double y) {
  flame->x = x;
  flame->y = y;
}

void AppStateGame::removeCurrentFlame() { flame->off(); }

// --- The overlays ---

std::vector<std::string> AppStateGame::goalLabels() {
  std::vector<std::string> labels = Language::getArray("tutorial_seenStart").value_or(std::vector<std::string>{});
  const std::string gather = Language::get("gather").value_or("");
  // Only the first line of the gather text is kept, and a text without a newline is kept whole.
  labels.push_back(gather.substr(0, gather.find('\n')));
  for (const char* key : {"backtostart", "goal_rainbow", "goal_shadow"})
    labels.push_back(Language::get(key).value_or(""));
  return labels;
}

void AppStateGame::updateSmallMap(bool red) {
  const auto& T = target_1;
  constexpr int textWidth = 200;
  // The text sits 5 below the goal icon's lower edge.
  const double textY = T->y + T->height() / 2 + 5;
  // The text is centred in its width: that width centred on the icon puts it
  // right under the icon.
  const double textX = T->x - textWidth / 2.0;
  if (!gathering) {
    T->alpha = 1;
    // The special labyrinths hold no colours: their goal is their own mask.
    const std::string goal = playRainbow
                                 ? Language::get(playingShadow() ? "goal_shadow" : "goal_rainbow").value_or("")
                                 : Language::getRandomValue("tutorial_seenStart").value_or("");
    curTargetText->write(goal, textY, textWidth);
  } else {
    T->alpha = 0;
    // Gather phase: with all fire gathered, the back-to-start icon shows; with fire left, the
    // gather icon shows with the count; with no fire required, the Sun's icon shows.
    if (requiredFire > 0 && stepsBar->checkLoose()) {
      target_2->alpha = 0;
      target_3->alpha = 1;
      curTargetText->write(Language::get("backtostart").value_or(""), textY, textWidth);
      rqText->write("");
    } else if (requiredFire > 0) {
      target_2->alpha = 1;
      const std::string gather = Language::get("gather").value_or("");
      curTargetText->write(gather.substr(0, gather.find('\n')), textY, textWidth);
      // The number stands beside the icon, clear of its rim: its field centres it.
      constexpr int numberWidth = 200;
      constexpr double gap = 8;
      rqText->write(std::to_string(stepsBar->remaining), T->y - 30, numberWidth);
      // With the icon at x 500 and 60 wide, and the number 20 wide: 500 + 30 + 8 − 90 = 448.
      // Centring 20 in 200 then puts the digits at 538, 8 past the rim.
      rqText->x = std::ceil(T->x + T->width() / 2 + gap - (numberWidth - rqText->txt->textWidth()) / 2);
    } else {
      target_22->alpha = 1;
      curTargetText->write(Language::get("backtostart").value_or(""), textY, textWidth);
    }
  }
  curTargetText->x = textX;

  // The goal indicator shares the map layer: it is drawn even where no overlay is.
  const auto settings = Save::settings();
  const NeighbourEntry* entry = curCell ? map->getCell(curCell->idx) : nullptr;
  // At HARD, or on a cell without an entry, only the goal is drawn.
  if (settings.getInt("difficultyLevel") == Com::HARD || !entry) {
    maplayer->render();
    return;
  }

  // A side of -1 is closed, so in this mode arrows appear only on open sides.
  if (settings.getInt("visualMode") == Com::MEDIUM) {
    if (entry->left != -1) smallMap->left(red);
    if (entry->right != -1) smallMap->right(red);
    if (entry->up != -1) smallMap->up(red);
    if (entry->down != -1) smallMap->down(red);
    maplayer->render();
    return;
  }

  // Otherwise each neighbour is sketched toward its side of the stage, showing which of its own
  // sides are open; the side facing back to this cell is always passed as false.
  for (const auto& sketch : {mm_left, mm_right, mm_up, mm_down}) sketch->reset();
  const double cx = app->centerX;
  const double cy = app->centerY;
  if (const NeighbourEntry* n = entry->left != -1 ? map->getCell(entry->left) : nullptr) {
    mm_left->add(cx / 2, cy, n->left != -1, false, n->up != -1, n->down != -1, true, false, false, false, red);
  }
  if (const NeighbourEntry* n = entry->down != -1 ? map->getCell(entry->down) : nullptr) {
    mm_down->add(cx, app->stageHeight - SKETCH_EDGE, n->left != -1, n->right != -1, false, n->down != -1, false, false,
                 false, true, red);
  }
  if (const NeighbourEntry* n = entry->up != -1 ? map->getCell(entry->up) : nullptr) {
    mm_up->add(cx, SKETCH_EDGE, n->left != -1, n->right != -1, n->up != -1, false, false, false, true, false, red);
  }
  if (const NeighbourEntry* n = entry->right != -1 ? map->getCell(entry->right) : nullptr) {
    mm_right->add(app->stageWidth * 0.75, cy, false, n->right != -1, n->up != -1, n->down != -1, false, true, false,
                  false, red);
  }
  maplayer->render();
}
