// The tile renderer: chips and autotiles, the three passes and the priority flags, animation,
// looping maps, zoom, the autotile query, and bad tile data.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/tile_commands.h"
#include "core/errors/error_box.h"
#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "kit/gfx/graphics.h"
#include "map/scene/map_scene.h"
#include "map/tiles/tile_map_renderer.h"
#include "messages/message_dictionary.h"
#include "presentation/effects/screen_mask.h"
#include "presentation/services/presentation_services.h"
#include "scene_fixture.h"
#include "support/graphics_pixels.h"

namespace map_draw_test {
namespace {

constexpr int32_t kWaterPlain = 200000;  // autotile slot 1, every quarter piece 0

class TilesTest : public MapDrawTest {};

TEST_F(TilesTest, LowerPassLeavesAboveCharacterCellsToTheLastPass) {
    MakeMap(10, 8);
    SetTile(0, 1, 1, 5);  // chip 5: drawn above characters
    SetFlags(5 + 32, 0x10);
    SetTile(1, 1, 1, 2);  // a plain chip on layer 1 of the same cell
    SetTile(0, 2, 1, 3);  // a plain cell beside it
    TileMapRenderer tiles;
    Game().control.DrawMarkers[0] = -99999;
    tiles.SetViewOrigin(0, 0);
    tiles.DrawTileLayers(frame_.Map, 0, 0);
    EXPECT_EQ(Pixel(48, 48), 0xFF000000u);  // nothing of the cell yet
    EXPECT_NE(Pixel(80, 48), 0xFF000000u);  // its neighbour is drawn
    tiles.DrawTileLayers(frame_.Map, 2, 0);
    // Both layers now, layer 0 first: chip 2 covers chip 5 except where 2 is transparent
    // (nowhere), so the cell shows chip 2; its mark is 4 pixels wide.
    EXPECT_EQ(Pixel(32 + 3, 32 + 1), Rgb(10, 10, 10));
    EXPECT_EQ(Pixel(32 + 5, 32 + 1), Pixel(32 + 10, 32 + 10));
    EXPECT_EQ(tiles.LayerProgress[size_t(1 + 2) * kTileTableSize + (1 + 1)], 1);
}

// The tile layers of a map set to be masked are drawn through the screen mask, which here holds
// everything back; otherwise they are drawn past it.
TEST_F(TilesTest, AMaskedMapIsDrawnThroughTheScreenMask) {
    MakeMap(10, 8);
    SetTile(0, 2, 1, 3);
    TheScreenMask() = ScreenMask{};
    FillScreenMask(1);
    for (const int32_t masked : {1, 0}) {
        SCOPED_TRACE(masked);
        Game().state.TileMapMasked = masked;
        kit::Gfx().ClearTarget();
        TileMapRenderer tiles;
        Game().control.DrawMarkers[0] = -99999;
        tiles.SetViewOrigin(0, 0);
        tiles.DrawTileLayers(frame_.Map, 0, 0);
        SetMaskEnabled(0);  // as the next unmasked drawing switches it
        EXPECT_EQ(Pixel(80, 48) == 0xFF000000u, masked == 1);
    }
    TheScreenMask() = ScreenMask{};
}

TEST_F(TilesTest, RowFlagDrawsWithItsTileRow) {
    MakeMap(10, 8);
    SetTile(0, 3, 2, 6);
    SetFlags(6 + 32, 0x100);
    TileMapRenderer tiles;
    Game().control.DrawMarkers[0] = -99999;
    tiles.SetViewOrigin(0, 0);
    tiles.DrawTileLayers(frame_.Map, 0, 0);
    EXPECT_EQ(Pixel(100, 70), 0xFF000000u);
    tiles.DrawTileLayers(frame_.Map, 1, 1);  // another row: still nothing
    EXPECT_EQ(Pixel(100, 70), 0xFF000000u);
    tiles.DrawTileLayers(frame_.Map, 1, 2);
    EXPECT_NE(Pixel(100, 70), 0xFF000000u);
}

// A row whose cells wait for two later passes: the row pass draws its row-flagged cell and
// leaves the above-characters cell beside it to the last pass, which still goes through the row.
TEST_F(TilesTest, ARowWaitsForTheLastPassAfterItsRowPass) {
    MakeMap(10, 8);
    SetTile(0, 1, 2, 6);  // drawn with its tile row
    SetFlags(6 + 32, 0x100);
    SetTile(0, 3, 2, 5);  // drawn above characters
    SetFlags(5 + 32, 0x10);
    SetTile(0, 5, 2, 3);  // plain
    TileMapRenderer tiles;
    Game().control.DrawMarkers[0] = -99999;
    tiles.SetViewOrigin(0, 0);
    tiles.DrawTileLayers(frame_.Map, 0, 0);
    EXPECT_NE(Pixel(176, 80), 0xFF000000u);
    EXPECT_EQ(Pixel(48, 80), 0xFF000000u);
    EXPECT_EQ(Pixel(112, 80), 0xFF000000u);
    tiles.DrawTileLayers(frame_.Map, 1, 2);
    EXPECT_NE(Pixel(48, 80), 0xFF000000u);
    EXPECT_EQ(Pixel(112, 80), 0xFF000000u);
    tiles.DrawTileLayers(frame_.Map, 2, 0);
    EXPECT_NE(Pixel(112, 80), 0xFF000000u);
}

TEST_F(TilesTest, AutotileAnimatesEveryTwentyFramesAndRepeatsAfterSixty) {
    MakeMap(10, 8);
    SetTile(0, 0, 0, kWaterPlain);
    TileMapRenderer tiles;
    std::vector<uint32_t> seen;
    for (int counter : {0, 19, 20, 40, 60}) {
        frame_.Map.FrameCounter = counter;
        DrawAllTilePasses(tiles);
        seen.push_back(Pixel(2, 2));
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[2], seen[3]);
    EXPECT_NE(seen[0], seen[3]);
    EXPECT_EQ(seen[0], seen[4]);
    EXPECT_EQ(seen[0], Rgb(40, 60, 200));   // frame 0, piece 0
    EXPECT_EQ(seen[2], Rgb(40, 120, 200));  // frame 1
}

TEST_F(TilesTest, QuarterCodesPickPieceRows) {
    MakeMap(10, 8);
    SetTile(0, 0, 0, 200004);  // bottom-right quarter from piece row 4
    SetTile(0, 1, 0, 203000);  // top-left quarter from piece row 3
    TileMapRenderer tiles;
    DrawAllTilePasses(tiles);
    EXPECT_EQ(Pixel(2, 2), Rgb(40, 60, 200));
    EXPECT_EQ(Pixel(16 + 2, 16 + 2), Rgb(40 + 200, 60, 200 - 120));
    EXPECT_EQ(Pixel(32 + 2, 2), Rgb(40 + 150, 60, 200 - 90));
    // The quarter's own square: its centre dot sits at (7..8, 7..8) of the quarter.
    EXPECT_EQ(Pixel(16 + 7, 16 + 8), Rgb(255, 255, 255));
}

TEST_F(TilesTest, LoopingMapShowsColumnZeroRightOfTheLast) {
    MakeMap(4, 4);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) SetTile(0, x, y, x);
    frame_.Map.LoopHorizontal = true;
    frame_.Map.ScrollX = 2 * 32 * 4;  // view starts at column 2
    TileMapRenderer tiles;
    DrawAllTilePasses(tiles);
    // Screen column 2 shows map column 0 (chip 0), column 3 map column 1.
    EXPECT_EQ(Pixel(64 + 10, 10), Rgb(70, 140, 60));
    EXPECT_EQ(Pixel(96 + 10, 10), Rgb(150, 120, 70));
    // Without the loop the same view ends after map column 3.
    frame_.Map.LoopHorizontal = false;
    DrawAllTilePasses(tiles);
    EXPECT_EQ(Pixel(64 + 10, 10), 0xFF000000u);
}

TEST_F(TilesTest, ZoomZeroDrawsNoTiles) {
    MakeMap(10, 8);
    SetTile(0, 0, 0, 1);
    frame_.Map.ZoomPercent = 0;
    TileMapRenderer tiles;
    DrawAllTilePasses(tiles);
    EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
}

TEST_F(TilesTest, AutotileQuery) {
    MakeMap(10, 8);
    SetTile(1, 2, 3, 201234);
    TileMapRenderer tiles;
    tiles.RefreshTileRenderer(frame_.Map);
    tiles.AnimationStep = 4;  // frame 4 mod 3 = 1
    struct Case {
        int kind, x, y, flag;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 4, 6, 0, 2345},  // every piece code plus one
        {0, 4, 6, 1, 2},     // top-left quarter: code 1 + 1
        {0, 5, 7, 1, 5},     // bottom-right: code 4 + 1
        {1, 4, 6, 0, 2},     // animation frame + 1
        {2, 4, 6, 0, 3},     // frame count
        {3, 4, 6, 0, -1},
        // top-left: 2 * (f + 2 F d) + qx + 1 = 2 * (1 + 6) + 0 + 1
        {3, 4, 6, 1, 15},
        // bottom-right: 2 * (f + F (2d + 1)) + qx + 1 = 2 * (1 + 27) + 1 + 1
        {3, 5, 7, 1, 58},
        {4, 4, 6, 0, 60},
        {9, 4, 6, 0, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tiles.AutotilePiece(frame_.Map, c.kind, 77, c.x, c.y, 1, c.flag), c.expected)
            << c.kind << " " << c.x << "," << c.y << " flag " << c.flag;
    EXPECT_EQ(tiles.AutotilePiece(frame_.Map, 5, 77, 4, 6, 1, 0), 77);
    // Outside the map the query reads an empty value instead of memory beyond the layer.
    EXPECT_EQ(tiles.AutotilePiece(frame_.Map, 0, 0, 999, -4, 1, 0), 1111);
}

TEST_F(TilesTest, BadTileValuesAreSkippedOrReported) {
    MakeMap(10, 8);
    SetTile(0, 0, 0, 99999);    // beyond the base image's 32 chips: skipped
    SetTile(0, 1, 0, 3400000);  // above the highest autotile value: skipped
    SetTile(0, 2, 0, 900000);   // a slot without image: skipped
    SetTile(0, 3, 0, 209999);   // piece codes beyond the image: nothing, no read outside
    TileMapRenderer tiles;
    DrawAllTilePasses(tiles);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x * 32 + 4, 4), 0xFF000000u) << x;
    EXPECT_EQ(Game().control.RunState, 1);

    SetTile(2, 4, 1, -7);
    DrawAllTilePasses(tiles);
    EXPECT_EQ(Game().control.RunState, -1);
    EXPECT_TRUE(Game().globals.StartupFailed);
    EXPECT_NE(Game().control.LastErrorText.find("-7"), std::string::npos);
    EXPECT_NE(Game().control.LastErrorText.find(LookupMessageText("【エラー】")),
              std::string::npos);
}

// The box of a negative value waits for the player, who may reset the game there (F12), and the
// reset releases the image cache: the pass let go of the base image's cells before the box, so
// the release goes through and the cells drawn before the value stay drawn.
TEST_F(TilesTest, AResetAtTheNegativeValueBoxReleasesTheImages) {
    MakeMap(10, 8);
    SetTile(0, 1, 1, 3);
    SetTile(1, 2, 1, -4);
    bool released = false;
    ErrorBox().Wait = [&] { released = ReleaseGraphCache(); };
    TileMapRenderer tiles;
    Game().control.DrawMarkers[0] = -99999;
    tiles.SetViewOrigin(0, 0);
    EXPECT_FALSE(tiles.DrawTileLayers(frame_.Map, 0, 0));
    EXPECT_TRUE(released);
    EXPECT_EQ(FindGraph("Tiles/Base.png"), -1);
    EXPECT_EQ(Game().control.RunState, -1);
    EXPECT_NE(Pixel(32 + 10, 32 + 10), 0xFF000000u);
}

// A recorded frame of the tile passes draws what the passes draw at once, the autotile cells
// composed in the middle of a pass included, and a frame over the same map repeats it; a changed
// cell draws the frame again. The map loops and its view starts inside a cell, so a view row
// wraps.
TEST_F(TilesTest, RecordedPassesDrawWhatTheyDrawAtOnceAndRepeat) {
    struct Case {
        std::string what;
        int32_t zoom;
    };
    const std::vector<Case> cases = {{"at its size", 100}, {"zoomed", 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeMap(6, 9);
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 9; ++y) {
                // Autotile cells of differing quarters between plain chips, so that cells are
                // composed between the chips of a pass.
                SetTile(0, x, y,
                        (x + 2 * y) % 4 == 1 ? 200000 + (x * 7 + y) % 5 * 1111 : x + 8 * (y % 4));
                if ((x * y) % 5 == 2) SetTile(1, x, y, 5);
                if ((x + y) % 7 == 3) SetTile(2, x, y, 7);
            }
        SetFlags(5 + 32, 0x10);   // above the characters: the last pass
        SetFlags(7 + 32, 0x100);  // with its tile row
        frame_.Map.LoopHorizontal = true;
        frame_.Map.ZoomPercent = c.zoom;
        frame_.Map.ScrollX = (3 * 32 + 11) * 4;
        frame_.Map.ScrollY = 5 * 4;
        kit::Graphics& gfx = kit::Gfx();
        const auto at_once = [&] {
            TileMapRenderer tiles;
            DrawAllTilePasses(tiles);
            return PixelsOf(gfx, gfx.BackBuffer());
        };
        TileMapRenderer tiles;
        const auto recorded = [&] {
            gfx.BeginRecordedFrame();
            DrawAllTilePasses(tiles);
            return gfx.FinishRecordedFrame();
        };
        EXPECT_TRUE(recorded());
        const std::vector<uint32_t> first = PixelsOf(gfx, gfx.BackBuffer());
        EXPECT_EQ(first, at_once());
        recorded();
        EXPECT_EQ(PixelsOf(gfx, gfx.BackBuffer()), first);
        EXPECT_FALSE(recorded()) << "the same map again";
        EXPECT_EQ(PixelsOf(gfx, gfx.BackBuffer()), first);
        SetTile(1, 4, 2, 3);
        EXPECT_TRUE(recorded()) << "a changed cell";
        const std::vector<uint32_t> changed = PixelsOf(gfx, gfx.BackBuffer());
        EXPECT_NE(changed, first);
        EXPECT_EQ(changed, at_once());
    }
}

// A renderer that draws frame after frame over what did not change draws the cells it found the
// frame before; whatever changes what a pass draws makes it find them again, and every frame
// shows what a new renderer draws at once. Some changes touch the first pass, some only a later
// one (the passes before it are found again first).
TEST_F(TilesTest, CellsFoundOnceAreDrawnAgainUntilSomethingTheyShowChanges) {
    struct Case {
        std::string what;
        std::function<void(TileMapRenderer&)> change;
        // The tile rows given passes of their own in the frame after the change.
        std::vector<int> rows_after = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    };
    const std::vector<Case> cases = {
        {"a cell painted by the tile command",
         [this](TileMapRenderer&) {
             ASSERT_TRUE(PaintChipRectangle(map_, 1, 4, 3, 1, 1, 40, 64));
         }},
        {"a cell of an upper layer set", [this](TileMapRenderer&) { SetTile(2, 2, 5, 9); }},
        {"the view scrolled by one pixel", [this](TileMapRenderer&) { frame_.Map.ScrollX += 4; }},
        {"the view scrolled down by one pixel",
         [this](TileMapRenderer&) { frame_.Map.ScrollY += 4; }},
        {"the screen shaken by one pixel",
         [this](TileMapRenderer&) { frame_.Map.ShakePixelsX = 1; }},
        {"the autotiles' animation steps",
         [this](TileMapRenderer&) { frame_.Map.FrameCounter += 1; }},
        {"another tile set image",
         [this](TileMapRenderer&) { frame_.Map.TileImageName = "Tiles/Other.png"; }},
        {"the map loops", [this](TileMapRenderer&) { frame_.Map.LoopHorizontal = true; }},
        {"the images let go and loaded again",
         [](TileMapRenderer& tiles) {
             ASSERT_TRUE(ReleaseGraphCache());
             tiles.Reset();
         }},
        {"one tile row less", [](TileMapRenderer&) {}, {-1, 0, 1, 2, 4, 5, 6, 7, 8, 9}},
        {"the rows in another order", [](TileMapRenderer&) {}, {-1, 0, 1, 3, 2, 4, 5, 6, 7, 8, 9}},
    };
    dir_.Write("Tiles/Other.png", Png(256, 128, [](int x, int y) {
                   return Rgb(uint32_t(x * 3 % 256), uint32_t(y * 5 % 256), 90);
               }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ReleaseGraphCache());
        MakeMap(10, 9);
        // The view reaches past the map's right edge.
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 9; ++y) {
                SetTile(0, x, y,
                        (x * 3 + y) % 5 == 1 ? kWaterPlain + (x + y) % 4 * 1111 : (x + y) % 16);
                if ((x * y) % 5 == 2) SetTile(1, x, y, 5);
                if ((x + y) % 7 == 3) SetTile(2, x, y, 7);
            }
        SetFlags(5 + 32, 0x10);
        SetFlags(7 + 32, 0x100);
        frame_.Map.ScrollX = 13 * 4;
        frame_.Map.ScrollY = 6 * 4;
        frame_.Map.FrameCounter = 19;
        kit::Graphics& gfx = kit::Gfx();
        const auto draw = [&](TileMapRenderer& tiles, const std::vector<int>& rows) {
            gfx.ClearTarget();
            Game().control.DrawMarkers[0] = -99999;
            tiles.SetViewOrigin(frame_.Map.ScrollX / 4, frame_.Map.ScrollY / 4);
            tiles.DrawTileLayers(frame_.Map, 0, 0);
            for (int row : rows) tiles.DrawTileLayers(frame_.Map, 1, row);
            tiles.DrawTileLayers(frame_.Map, 2, 0);
            return PixelsOf(gfx, gfx.BackBuffer());
        };
        const std::vector<int> rows_before = Case{}.rows_after;
        const auto at_once = [&](const std::vector<int>& rows) {
            TileMapRenderer fresh;
            return draw(fresh, rows);
        };
        TileMapRenderer tiles;
        // The first frame composes the autotile cells; the second finds every cell without
        // composing, and the third draws what the second found.
        const std::vector<uint32_t> first = draw(tiles, rows_before);
        EXPECT_EQ(draw(tiles, rows_before), first);
        const uint64_t found = tiles.ReusedPassCount();
        EXPECT_EQ(draw(tiles, rows_before), first);
        EXPECT_EQ(tiles.ReusedPassCount(), found + rows_before.size() + 2)
            << "a frame like the one before";
        c.change(tiles);
        const std::vector<uint32_t> changed = draw(tiles, c.rows_after);
        EXPECT_EQ(changed, at_once(c.rows_after));
        const bool shows =
            c.what.find("row") == std::string::npos && c.what.find("let go") == std::string::npos;
        if (shows) {
            EXPECT_NE(changed, first) << "the change shows";
        }
        EXPECT_EQ(draw(tiles, c.rows_after), changed) << "still again";
        const uint64_t again = tiles.ReusedPassCount();
        EXPECT_EQ(draw(tiles, c.rows_after), changed) << "still again";
        EXPECT_EQ(tiles.ReusedPassCount(), again + c.rows_after.size() + 2)
            << "the frames after the change draw the cells found";
        // Back as it was (the rows).
        EXPECT_EQ(draw(tiles, rows_before), at_once(rows_before));
    }
}

TEST_F(TilesTest, MissingOrOddImagesDrawNothingAndReport) {
    MakeMap(10, 8);
    SetTile(0, 0, 0, 1);
    SetTile(0, 1, 0, kWaterPlain);
    frame_.Map.TileImageName = "Tiles/Gone.png";
    frame_.Map.AutotileNames[0] = "Tiles/Gone2.png";
    TileMapRenderer tiles;
    DrawAllTilePasses(tiles);
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
    EXPECT_EQ(Pixel(36, 4), 0xFF000000u);
    EXPECT_EQ(Game().control.RunState, 1);

    // A base image of the wrong width is reported and drawn all the same; a narrow autotile
    // too.
    dir_.Write("Tiles/Narrow.png", Png(64, 32, [](int, int) { return Rgb(255, 0, 0); }));
    dir_.Write("Tiles/Flat.png", Png(32, 32, [](int, int) { return Rgb(0, 255, 0); }));
    frame_.Map.TileImageName = "Tiles/Narrow.png";
    frame_.Map.AutotileNames[0] = "Tiles/Flat.png";
    Game().control.LastErrorText.clear();
    DrawAllTilePasses(tiles);
    EXPECT_NE(Game().control.LastErrorText.find("Flat.png"), std::string::npos);
    EXPECT_EQ(Pixel(36, 4), Rgb(0, 255, 0));  // quarter piece row 0 exists
    EXPECT_EQ(Pixel(4, 4), Rgb(255, 0, 0));   // chip 1 of the two the image holds
}

}  // namespace
}  // namespace map_draw_test

namespace map_draw_test {
namespace {

// Layers stacked through transparent chips, and the two priority flags against characters: a
// floor (chip 0), a ring (1) and a dot (2) over one another on layers 0 to 2; a roof (3, flag
// 0x10: above every character) whose lower half is open; a fence (4, flag 0x100: drawn with its
// tile row) whose upper part is open, with one character behind it and one in front; and a
// cell whose layer 0 holds the roof chip under a ring on layer 1 (both drawn in the last pass,
// the roof first).
TEST_F(TilesTest, GoldenLayersAndPriorityFlags) {
    dir_.Write("Tiles/Layers.png", Png(256, 32, [](int x, int y) -> uint32_t {
                   const int n = x / 32, lx = x % 32;
                   const double dx = lx - 15.5, dy = y - 15.5, r2 = dx * dx + dy * dy;
                   switch (n) {
                       case 0:
                           return (lx == 0 || y == 0) ? Rgb(170, 150, 110) : Rgb(200, 180, 140);
                       case 1:
                           return r2 < 14 * 14 && r2 >= 9 * 9 ? Rgb(40, 80, 200) : 0u;
                       case 2:
                           return r2 < 5 * 5 ? Rgb(220, 40, 40) : 0u;
                       case 3:
                           return y < 16 ? Rgb(90, 40, 110) : 0u;
                       case 4:
                           if (y >= 16 && y < 24) return Rgb(120, 70, 30);
                           return y >= 8 && (lx % 16 >= 6 && lx % 16 < 10) ? Rgb(150, 90, 40) : 0u;
                       default:
                           return 0u;
                   }
               }));
    MakeMap(10, 8);
    frame_.Map.TileImageName = "Tiles/Layers.png";
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 8; ++y) SetTile(0, x, y, 0);
    SetTile(1, 1, 1, 1);  // ring on the floor
    SetTile(1, 2, 1, 1);  // ring and dot on the floor
    SetTile(2, 2, 1, 2);
    SetTile(2, 3, 1, 2);  // dot on the floor
    SetTile(1, 6, 2, 3);  // roof
    SetFlags(3 + 32, 0x10);
    for (int x = 1; x < 5; ++x) SetTile(2, x, 5, 4);  // fence row
    SetFlags(4 + 32, 0x100);
    SetTile(0, 8, 5, 3);  // roof chip on layer 0 under a ring on layer 1
    SetTile(1, 8, 5, 1);
    // Under the roof; behind the fence (half a tile above its row); in front of it (half a tile
    // below); and under the cell whose layer 0 waits for the last pass.
    frame_.Player = Character("Chara/Hero.png", 3 * 32 + 16, 6 * 32 + 16);
    frame_.Events = {Character("Chara/Hero.png", 6 * 32 + 16, 3 * 32),
                     Character("Chara/Hero.png", 2 * 32 + 16, 5 * 32 + 16),
                     Character("Chara/Hero.png", 8 * 32 + 16, 6 * 32 - 4)};
    MapScene scene;
    scene.RebuildSceneSprites(frame_);
    scene.DrawMapScene(frame_);
    ExpectFrameMatchesGolden("tiles_layers_priority");
}

}  // namespace
}  // namespace map_draw_test
