// The edge dots and the path sketches on the game's map sheet.
#include <string>
#include <tuple>
#include <vector>

#include "GameError.h"
#include "GameWidgetsSupport.h"
#include "MiniMap.h"
#include "SmallMap.h"

using namespace gamewidgets_test;

namespace {

// Both groups sit in the same tile layer on the "misc/map" sheet.
class MapOverlays : public GameWidgets {
protected:
  void SetUp() override {
    GameWidgets::SetUp();
    maplayer = tileLayer("misc/map");
    mapGroup = groupIn(*maplayer);
    minimapGroup = groupIn(*maplayer);
  }
  // Each tile of the group as "name@x,y".
  static std::vector<std::string> sketch(const platform::TileGroup& group) {
    std::vector<std::string> out;
    for (const auto& child : group.children()) {
      // The coordinates are cut to int for the strings. The cast takes each child to be a
      // TileSprite.
      const auto& tile = static_cast<const platform::TileSprite&>(*child);
      out.push_back(tile.tile() + "@" + std::to_string(int(tile.x)) + "," + std::to_string(int(tile.y)));
    }
    return out;
  }
  // The order is left, left red, right, right red, up, up red, down, down red.
  static std::vector<bool> shown(const SmallMap& map) {
    return {map.block_left->visible,  map.block_left_red->visible,  map.block_right->visible,
            map.block_right_red->visible, map.block_up->visible,    map.block_up_red->visible,
            map.block_down->visible,  map.block_down_red->visible};
  }
  platform::TileLayerPtr maplayer;
  platform::TileGroupPtr mapGroup;
  platform::TileGroupPtr minimapGroup;
};

TEST_F(MapOverlays, EdgeDotsSitAtTheStageEdgesInTheirOrder) {
  SmallMap map(mapGroup, true);
  // The dots sit at the middle of each edge of the 1280 x 720 stage, all at alpha 0.5, with plain
  // and red for a side at the same point.
  const std::vector<std::tuple<platform::TileSpritePtr, std::string, double, double>> expected = {
      {map.block_left, "mapdot", 0, 360},        {map.block_left_red, "mapdot_red", 0, 360},
      {map.block_right, "mapdot", 1280, 360},    {map.block_right_red, "mapdot_red", 1280, 360},
      {map.block_up, "mapdot", 640, 0},          {map.block_up_red, "mapdot_red", 640, 0},
      {map.block_down, "mapdot", 640, 720},      {map.block_down_red, "mapdot_red", 640, 720}};
  ASSERT_EQ(mapGroup->numChildren(), 8);
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& [dot, name, x, y] = expected[i];
    EXPECT_EQ(mapGroup->children()[i], dot) << i;
    EXPECT_EQ(dot->tile(), name);
    EXPECT_EQ(dot->x, x) << name;
    EXPECT_EQ(dot->y, y) << name;
    EXPECT_EQ(dot->alpha, 0.5);
    EXPECT_TRUE(dot->visible) << "built visible";
  }
}

TEST_F(MapOverlays, EachSideShowsOneOfItsDotsAndLeavesTheOthers) {
  SmallMap map(mapGroup, true);
  // reset hides all eight. A side's call shows the red or plain dot and hides the other of that
  // side; sides not called keep their state.
  map.reset();
  EXPECT_EQ(shown(map), std::vector<bool>(8, false));
  map.left();
  map.down(true);
  EXPECT_EQ(shown(map), (std::vector<bool>{true, false, false, false, false, false, false, true}));
  map.left(true);
  map.down(false);
  map.up();
  map.right(true);
  EXPECT_EQ(shown(map), (std::vector<bool>{false, true, false, true, true, false, true, false}));
  map.reset();
  EXPECT_EQ(shown(map), std::vector<bool>(8, false));
  // cleanup takes all eight out of the group.
  map.cleanup();
  EXPECT_EQ(mapGroup->numChildren(), 0);
}

TEST_F(MapOverlays, SketchDrawsTheWayBackThenTheCellsOwnExits) {
  // The sheet's "hmappath" is 48 wide and "vmappath" 48 high.
  MiniMap left(minimapGroup), down(minimapGroup);
  // Segments sit 24 (half of 48) from the cell's centre, and end pieces 48 from it: 320 ± 24, 272,
  // and 360 - 24, 312.
  left.add(320, 360, true, false, true, false, true, false, false, false);
  EXPECT_EQ(sketch(*minimapGroup),
            (std::vector<std::string>{"dotmappath@320,360", "hmappath@344,360", "hmappath@296,360",
                                      "dotmappath@272,360", "vmappath@320,336", "upmappath@320,312"}));

  minimapGroup->removeAllChildren();
  // With the trailing true, every tile uses its "_red" name.
  down.add(640, 690, false, true, false, true, false, false, false, true, true);
  EXPECT_EQ(sketch(*minimapGroup),
            (std::vector<std::string>{"dotmappath_red@640,690", "vmappath_red@640,666", "hmappath_red@664,690",
                                      "dotmappath_red@688,690", "vmappath_red@640,714",
                                      "downmappath_red@640,738"}));

  // A dead end: its dot and the half segment back, nothing more.
  minimapGroup->removeAllChildren();
  // Only the dot and one half segment are drawn; the segment is at 1 - 24 = -23.
  down.add(1, 2, false, false, false, false, false, true, false, false);
  EXPECT_EQ(sketch(*minimapGroup), (std::vector<std::string>{"dotmappath@1,2", "hmappath@-23,2"}));
  // add appends without clearing, so the new half segment, at 2 + 24 = 26, comes last.
  down.add(1, 2, false, false, false, false, false, false, true, false);
  EXPECT_EQ(sketch(*minimapGroup).back(), "vmappath@1,26");

  // The sketches share their group: resetting one clears them all.
  left.add(320, 360, false, false, false, false, true, false, false, false);
  left.reset();
  EXPECT_EQ(minimapGroup->numChildren(), 0);
}

TEST_F(MapOverlays, GroupsOutsideAnyLayerAreAClearError) {
  auto loose = std::make_shared<platform::TileGroup>();
  // SmallMap throws in its constructor. MiniMap builds, but its add throws, and nothing is added
  // to the group.
  EXPECT_THROW(SmallMap(loose, true), GameError);
  MiniMap sketchOutside(loose);
  EXPECT_THROW(sketchOutside.add(0, 0, true, true, true, true, true, false, false, false), GameError);
  EXPECT_EQ(loose->numChildren(), 0);
}

}  // namespace
