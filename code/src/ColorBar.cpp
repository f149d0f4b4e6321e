/*
 * Keeps the colours still to confirm as a list of distinct names, built once from the level's
 * colours, and shows one "done_<colour>" tile for each in the given group. draw() adds the tiles
 * once and records the row's y. update() clears the group and rebuilds every tile, adding a
 * "flame" tile above the active colour. confirmColor removes a colour, and the bar reports a win
 * once none remain; each method returns at once on a disabled bar.
 */
#include "ColorBar.h"

#include <algorithm>
#include <cmath>

#include "App.h"
#include "GameError.h"

namespace {

const platform::TileLayer& layerFor(const platform::TileGroup& group) {
  const platform::TileLayer* layer = platform::layerOf(group);
  // Tiles are built from the layer, so a group outside any layer cannot show them.
  if (!layer) throw GameError("ColorBar: the colour group is in no tile layer");
  return *layer;
}

}  // namespace

ColorBar::ColorBar(const std::vector<std::string>& colours, platform::TileGroupPtr group, bool enabled)
    : enabled(enabled), group(std::move(group)) {
  if (!enabled) return;
  for (const auto& colour : colours) {
    // Duplicates are dropped, so a colour listed twice needs one confirmation; the paired int is
    // always -1.
    if (!has(colour)) pics.emplace_back(colour, -1);
  }
  count = int(pics.size());
}

bool ColorBar::has(const std::string& colour) const {
  return std::any_of(pics.begin(), pics.end(), [&](const auto& p) { return p.first == colour; });
}

namespace {

// Centres the i-th tile (from 1) of a row of `count` along the bottom of the stage,
// its lower edge no lower than `bottom`.
void place(platform::TileSprite& tile, int i, int count, double bottom) {
  const App& app = *App::instance;
  double w = tile.width();
  double h = tile.height();
  // Each slot is w + 10 wide. With centre 400, w 30 and count 3, tile 1 gives 400 - 60 + 40 - 30 +
  // 5 = 355, then 395 and 435.
  tile.x = app.centerX - (w + 10) * count * 0.5 + (w + 10) * i - w + 5;
  // The tile sits at least 60 above the stage's bottom edge and no lower than `bottom` minus half
  // its height; an infinite `bottom` leaves only the first bound.
  tile.y = std::min(app.stageHeight - h - 60, std::floor(bottom - h / 2));
}

}  // namespace

void ColorBar::draw() {
  if (!enabled) return;
  const platform::TileLayer& layer = layerFor(*group);
  int i = 0;
  for (const auto& [colour, value] : pics) {
    auto tile = std::make_shared<platform::TileSprite>(layer, "done_" + colour);
    group->addChild(tile);
    place(*tile, ++i, count, bottom);
    // All tiles share one y, so the last one placed sets it; with no colours, y keeps its old
    // value.
    y = tile->y;
  }
}

void ColorBar::update(bool active, const std::string& pic) {
  if (!enabled) return;
  const platform::TileLayer& layer = layerFor(*group);
  // Clearing the group first keeps repeated updates from stacking tiles.
  group->removeAllChildren();
  int i = 0;
  for (const auto& [colour, value] : pics) {
    auto tile = std::make_shared<platform::TileSprite>(layer, "done_" + colour);
    group->addChild(tile);
    place(*tile, ++i, count, bottom);
    if (active && colour == pic) {
      auto flame = std::make_shared<platform::TileSprite>(layer, "flame");
      group->addChild(flame);
      flame->x = tile->x;
      // The flame shares the tile's x and sits higher by half the tile's height, half its own
      // height and 2 pixels.
      flame->y = tile->y - tile->height() * 0.5 - flame->height() * 0.5 - 2;
    }
  }
}

void ColorBar::confirmColor(const std::string& colour) {
  if (!enabled) return;
  auto it = std::find_if(pics.begin(), pics.end(), [&](const auto& p) { return p.first == colour; });
  // A colour on more than two cells is confirmed more than once; it counts once.
  if (it == pics.end()) return;
  pics.erase(it);
  --count;
}

// A bar built from no colours reports a win at once.
bool ColorBar::checkWin() { return enabled && count <= 0; }

void ColorBar::dispose() {
  if (!enabled) return;
  group->removeAllChildren();
}
