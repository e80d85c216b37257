// The autotile query of the variable command: answered from the current map by the renderer that
// drew last, and safely after that renderer is gone.

#include <gtest/gtest.h>

#include <memory>

#include "current_map_fixture.h"
#include "map/scene/scene_feed.h"
#include "map/tiles/tile_map_renderer.h"

namespace map_test {
namespace {

class AutotileHook : public MapFixture {
  protected:
    void SetUp() override {
        MapFixture::SetUp();
        BuildMap(6, 5);
        SetTile(1, 2, 1, 201234);  // autotile slot 1, piece codes 1, 2, 3, 4
    }
    int32_t Query(int kind, int32_t x, int32_t y, int flag) {
        return SceneAutotilePiece(kind, 77, x, y, 1, flag);
    }
};

TEST_F(AutotileHook, AnswersFromTheCurrentMapAndTheLastDrawingRenderer) {
    // Before any renderer drew: the cell's codes, no frames.
    EXPECT_EQ(Query(0, 4, 2, 0), 2345);
    EXPECT_EQ(Query(0, 5, 3, 1), 5);
    EXPECT_EQ(Query(2, 4, 2, 0), 0);
    EXPECT_EQ(Query(5, 4, 2, 0), 77);

    auto tiles = std::make_unique<TileMapRenderer>();
    tiles->AutotileFrameCounts[0] = 3;
    tiles->AnimationStep = 4;
    Game().control.TileDrawingRenderer = tiles.get();  // as its drawing leaves it
    EXPECT_EQ(Query(2, 4, 2, 0), 3);
    EXPECT_EQ(Query(1, 4, 2, 0), 2);  // 4 mod 3 + 1
    EXPECT_EQ(Query(4, 4, 2, 0), 60);

    // A renderer that goes away takes its reference with it.
    tiles.reset();
    EXPECT_EQ(Game().control.TileDrawingRenderer, nullptr);
    EXPECT_EQ(Query(2, 4, 2, 0), 0);
}

}  // namespace
}  // namespace map_test
