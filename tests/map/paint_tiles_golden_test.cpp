// A rectangle of autotiles painted by the tile command's painter, drawn before and after: the
// painted water joins the water already there, and the shapes around it follow.

#include <gtest/gtest.h>

#include "commands/tile_commands.h"
#include "map/scene/map_scene.h"
#include "scene_fixture.h"

namespace map_draw_test {
namespace {

constexpr int32_t kWater = 1;  // tile-set index of autotile slot 1
constexpr int32_t kFloorChip = 33;

class PaintTilesTest : public MapDrawTest {};

TEST_F(PaintTilesTest, GoldenFramesOfAPaintedAutotileRectangle) {
    MakeMap(10, 8);
    ASSERT_TRUE(PaintChipRectangle(map_, 0, 0, 0, 10, 8, kFloorChip, 64));
    // A pond of 2 x 2 at the left and a single cell of water at the right.
    ASSERT_TRUE(PaintChipRectangle(map_, 0, 1, 2, 2, 2, kWater, 64));
    ASSERT_TRUE(PaintChipRectangle(map_, 0, 8, 1, 1, 1, kWater, 64));
    MapScene scene;
    scene.RebuildSceneSprites(frame_);
    scene.DrawMapScene(frame_);
    ExpectFrameMatchesGolden("paint_tiles_before");
    // A 5 x 3 rectangle that overlaps the pond's right column and reaches the single cell's
    // corner.
    ASSERT_TRUE(PaintChipRectangle(map_, 0, 2, 3, 6, 3, kWater, 64));
    ASSERT_TRUE(PaintChipRectangle(map_, 0, 7, 2, 1, 1, kWater, 64));
    scene.DrawMapScene(frame_);
    ExpectFrameMatchesGolden("paint_tiles_after");
}

}  // namespace
}  // namespace map_draw_test
