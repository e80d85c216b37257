// The list drawing of the tile layers (tile list mode on): list indexes from cell values, frames
// by interval, offsets, sizes written back, the draw classes, the skip table over empty cells
// and its rebuild, and a whole frame with characters between the rows.

#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "map/scene/map_scene.h"
#include "map/tiles/tile_map_renderer.h"
#include "scene_fixture.h"

namespace map_draw_test {
namespace {

constexpr uint32_t kGrass = Rgb(60, 150, 60);
constexpr uint32_t kLeaf0 = Rgb(20, 100, 20);
constexpr uint32_t kLeaf1 = Rgb(200, 180, 40);
constexpr uint32_t kRock = Rgb(120, 120, 130);

class TileListTest : public MapDrawTest {
  protected:
    void SetUp() override {
        MapDrawTest::SetUp();
        MakeMap(10, 8);
        // A grass floor, a tree of two frames side by side (32 x 48 each, a 4-pixel trunk
        // border at the bottom so the offset shows) and a rock of one frame.
        dir_.Write("List/Grass.png", Png(32, 32, [](int x, int y) {
                       return (x == 0 || y == 0) ? Rgb(40, 110, 40) : kGrass;
                   }));
        dir_.Write("List/Tree.png", Png(64, 48, [](int x, int y) {
                       if (y >= 44) return Rgb(90, 60, 30);
                       const int lx = x % 32;
                       if (lx < 4 || lx >= 28) return 0u;  // transparent sides
                       return x < 32 ? kLeaf0 : kLeaf1;
                   }));
        dir_.Write("List/Rock.png", Png(16, 16, [](int, int) { return kRock; }));
        Game().state.TileListMode = 1;
        SetEntry(33, "List/Grass.png", 0, 0, 1, 1);    // chip 0
        SetEntry(34, "List/Tree.png", 0, -16, 2, 10);  // chip 1
        SetEntry(3, "List/Rock.png", 8, 8, 1, 1);      // autotile values 3xxxxx
    }
    void SetEntry(size_t index, const std::string& name, int32_t x, int32_t y, int32_t frames,
                  int32_t interval) {
        SystemState& st = Game().state;
        if (st.TileImageNames.size() <= index) {
            st.TileImageNames.resize(index + 1);
            for (auto& list : st.TileLists) list.resize(index + 1, 0);
        }
        st.TileImageNames[index] = name;
        st.TileLists[0][index] = x;
        st.TileLists[1][index] = y;
        st.TileLists[2][index] = frames;
        st.TileLists[3][index] = interval;
    }
};

TEST_F(TileListTest, CellValuesNameListImagesWithOffsetsAndFrames) {
    SetTile(0, 1, 1, 0);       // grass
    SetTile(0, 3, 3, 1);       // tree, drawn 16 pixels higher
    SetTile(0, 5, 1, 301234);  // rock, at +8, +8
    SetTile(1, 6, 1, 104444);  // empty
    SetTile(0, 7, 1, 9);       // list index 42: no entry, nothing drawn
    TileMapRenderer tiles;
    struct Case {
        int32_t frame_counter;
        uint32_t leaf;
    };
    const Case cases[] = {{0, kLeaf0}, {9, kLeaf0}, {10, kLeaf1}, {19, kLeaf1}, {20, kLeaf0}};
    for (const Case& c : cases) {
        frame_.Map.FrameCounter = c.frame_counter;
        DrawAllTilePasses(tiles);
        EXPECT_EQ(Pixel(32 + 10, 32 + 10), kGrass);
        EXPECT_EQ(Pixel(96 + 16, 96 - 10), c.leaf) << "frame counter " << c.frame_counter;
        EXPECT_EQ(Pixel(96 + 16, 96 + 30), Rgb(90, 60, 30));  // the trunk border, 16 higher
        EXPECT_EQ(Pixel(96 + 16, 96 + 34), 0xFF000000u);
        EXPECT_EQ(Pixel(96 + 1, 96 + 10), 0xFF000000u);  // transparent side
    }
    EXPECT_EQ(Pixel(160 + 7, 32 + 7), 0xFF000000u);
    EXPECT_EQ(Pixel(160 + 8, 32 + 8), kRock);
    EXPECT_EQ(Pixel(160 + 23, 32 + 23), kRock);
    EXPECT_EQ(Pixel(192 + 10, 32 + 10), 0xFF000000u);
    EXPECT_EQ(Pixel(224 + 10, 32 + 10), 0xFF000000u);
    // The size of one frame is written back by list index.
    const auto& sizes = Game().state.FurtherTileLists[0];
    ASSERT_GT(sizes.size(), 34u);
    EXPECT_EQ(sizes[33], 32 * 10000 + 32);
    EXPECT_EQ(sizes[34], 32 * 10000 + 48);
    EXPECT_EQ(sizes[3], 16 * 10000 + 16);
    EXPECT_EQ(sizes[0], 0);
}

TEST_F(TileListTest, DrawClassComesFromTheIndexAfterTheListIndex) {
    // The tree is list index 34; the class is read from tile-set index 35.
    SetTile(0, 2, 2, 1);
    SetFlags(35, 0x10);
    TileMapRenderer tiles;
    Game().control.DrawMarkers[0] = -99999;
    tiles.SetViewOrigin(0, 0);
    tiles.DrawTileLayers(frame_.Map, 0, 0);
    EXPECT_EQ(Pixel(64 + 16, 64), 0xFF000000u);
    tiles.DrawTileLayers(frame_.Map, 2, 0);
    EXPECT_EQ(Pixel(64 + 16, 64), kLeaf0);

    SetFlags(35, 0);
    SetFlags(34, 0x10);  // the list index itself does not count
    TileMapRenderer other;
    Game().control.DrawMarkers[0] = -99999;
    kit::Gfx().ClearTarget();
    other.SetViewOrigin(0, 0);
    other.DrawTileLayers(frame_.Map, 0, 0);
    EXPECT_EQ(Pixel(64 + 16, 64), kLeaf0);
}

TEST_F(TileListTest, SkipTableJumpsEmptyCellsAndIsRebuiltOnRequest) {
    SetTile(0, 2, 1, 0);
    SetTile(2, 6, 1, 0);
    TileMapRenderer tiles;
    DrawAllTilePasses(tiles);
    // View row 1 (table row 1 + offset): the chain runs head -> 2 -> 6 -> end.
    const int32_t* markers = Game().control.DrawMarkers.data();
    const int32_t first_col = markers[0], end_col = markers[2], col_offset = markers[4];
    const size_t table_row = size_t(1 + markers[5]);
    const size_t row = table_row * kTileTableSize;
    EXPECT_LT(first_col, 2);
    EXPECT_EQ(tiles.SkipHeads[table_row], 2);
    EXPECT_EQ(tiles.SkipTable[row + size_t(2 + col_offset)], 6);
    EXPECT_EQ(tiles.SkipTable[row + size_t(6 + col_offset)], end_col);

    // A tile painted without the cell-cache request stays unseen: the view did not move.
    SetTile(1, 4, 1, 0);
    DrawAllTilePasses(tiles);
    EXPECT_EQ(Pixel(128 + 10, 32 + 10), 0xFF000000u);
    Game().control.CellCacheValid = 0;
    DrawAllTilePasses(tiles);
    EXPECT_EQ(Pixel(128 + 10, 32 + 10), kGrass);
    EXPECT_EQ(Game().control.CellCacheValid, 1);
    // Scrolling by a tile rebuilds it too.
    SetTile(0, 8, 1, 0);
    frame_.Map.ScrollX = 4 * 32;
    DrawAllTilePasses(tiles);
    EXPECT_EQ(Pixel(7 * 32 + 10, 32 + 10), kGrass);
}

TEST_F(TileListTest, NegativeValuesEndTheGameAndZoomZeroDrawsNothing) {
    SetTile(0, 1, 1, 0);
    frame_.Map.ZoomPercent = 0;
    TileMapRenderer tiles;
    DrawAllTilePasses(tiles);
    EXPECT_EQ(Pixel(32 + 10, 32 + 10), 0xFF000000u);
    frame_.Map.ZoomPercent = 100;
    SetTile(1, 3, 3, -5);
    DrawAllTilePasses(tiles);
    EXPECT_EQ(Game().control.RunState, -1);
    EXPECT_NE(Game().control.LastErrorText.find("-5"), std::string::npos);
}

// A whole frame in list mode: a grass floor, a row of trees drawn with their tile row (flag
// 0x100 on index 35), a character standing behind the trees and one in front of them.
TEST_F(TileListTest, GoldenFrameWithCharactersBetweenTheRows) {
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 8; ++y) SetTile(0, x, y, 0);
    for (int x = 1; x < 9; x += 2) SetTile(1, x, 3, 1);
    SetFlags(35, 0x100);
    SetTile(2, 7, 5, 300000);
    frame_.Map.FrameCounter = 10;  // the trees' second frame
    frame_.Player = Character("Chara/Hero.png", 3 * 32 + 16, 4 * 32 + 16);  // in front
    SceneCharacter behind = Character("Chara/Hero.png", 5 * 32 + 30, 3 * 32 + 16);
    behind.Direction = 8;
    frame_.Events = {behind};
    MapScene scene;
    scene.RebuildSceneSprites(frame_);
    scene.DrawMapScene(frame_);
    // The tree at column 5 covers the part of the character behind it that overlaps it.
    EXPECT_EQ(Pixel(184, 105), kLeaf1);
    EXPECT_EQ(Pixel(194, 105), Rgb(220, 200, 40));
    ExpectFrameMatchesGolden("tiles_list_mode");
}

}  // namespace
}  // namespace map_draw_test
