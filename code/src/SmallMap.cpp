/*
 * Puts eight half-transparent dot sprites into a group that must already sit in a tile layer: a
 * plain dot and a red dot at the middle of each screen edge, placed from App::instance's stage
 * size. The four side methods choose which dot of a pair shows. reset() hides all eight dots, and
 * cleanup() takes every child out of the group again.
 */
#include "SmallMap.h"

#include "App.h"
#include "GameError.h"

SmallMap::SmallMap(platform::TileGroupPtr group, bool enabled) : group(std::move(group)), enabled(enabled) {
  const platform::TileLayer* layer = platform::layerOf(*this->group);
  // Each sprite is built on the group's layer, so a group that is in no layer is refused with
  // GameError.
  if (!layer) throw GameError("SmallMap: the map group is in no tile layer");
  const App& app = *App::instance;
  auto dot = [&](const char* tile, double x, double y) {
    auto sprite = std::make_shared<platform::TileSprite>(*layer, tile);
    sprite->x = x;
    sprite->y = y;
    sprite->alpha = 0.5;
    this->group->addChild(sprite);
    return sprite;
  };
  block_left = dot("mapdot", 0, app.centerY);
  block_left_red = dot("mapdot_red", 0, app.centerY);
  block_right = dot("mapdot", app.stageWidth, app.centerY);
  block_right_red = dot("mapdot_red", app.stageWidth, app.centerY);
  block_up = dot("mapdot", app.centerX, 0);
  block_up_red = dot("mapdot_red", app.centerX, 0);
  block_down = dot("mapdot", app.centerX, app.stageHeight);
  block_down_red = dot("mapdot_red", app.centerX, app.stageHeight);
}

namespace {

// Exactly one dot of the pair ends up visible.
void show(platform::TileSprite& plain, platform::TileSprite& red, bool isRed) {
  plain.visible = !isRed;
  red.visible = isRed;
}

}  // namespace

void SmallMap::up(bool red) { show(*block_up, *block_up_red, red); }
void SmallMap::down(bool red) { show(*block_down, *block_down_red, red); }
void SmallMap::right(bool red) { show(*block_right, *block_right_red, red); }
void SmallMap::left(bool red) { show(*block_left, *block_left_red, red); }

void SmallMap::reset() {
  for (auto* dot : {&block_left, &block_left_red, &block_right, &block_right_red, &block_up, &block_up_red,
                    &block_down, &block_down_red}) {
    (*dot)->visible = false;
  }
}

void SmallMap::cleanup() { group->removeAllChildren(); }
