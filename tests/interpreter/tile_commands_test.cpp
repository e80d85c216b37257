// The map tile commands: autotile shape codes, painted rectangles with the shapes around them
// recomputed, and 240 to 242 on a running game's current map.

#include "commands/tile_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "data/map/map_data.h"
#include "interpreter_script_support.h"
#include "map/current_map/game_current_map.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using namespace script;

MapData SmallMap(int32_t width, int32_t height) {
    MapData map;
    map.Head.Width = width;
    map.Head.Height = height;
    InitMapLayers(map);
    return map;
}

// AutotileCode takes the nine cells of a 3 x 3 block in row order, the centre included, and gives
// one digit per quarter in the order top-left, top-right, bottom-left, bottom-right. A leading 0
// digit vanishes from the integer, so 214 is 0214. In AutotileQuarterShape the first argument is
// the vertical neighbour, the second the horizontal one, and the third the diagonal, which counts
// only when both sides are set. The top-right quarter of the 3120 case has a top but no right,
// giving 1.
TEST(AutotileCode, GivesOneDigitPerQuarter) {
    EXPECT_EQ(AutotileQuarterShape(false, false, true), 0);
    EXPECT_EQ(AutotileQuarterShape(true, false, true), 1);
    EXPECT_EQ(AutotileQuarterShape(false, true, true), 2);
    EXPECT_EQ(AutotileQuarterShape(true, true, false), 3);
    EXPECT_EQ(AutotileQuarterShape(true, true, true), 4);
    // Only the right, the bottom and the bottom-right neighbours: a top-left corner.
    EXPECT_EQ(AutotileCode({false, false, false, false, true, true, false, true, true}), 214);
    EXPECT_EQ(AutotileCode({true, true, true, true, true, true, true, true, true}), 4444);
    // Top and left without the diagonal.
    EXPECT_EQ(AutotileCode({false, true, false, true, true, false, false, false, false}), 3120);
}

// An autotile cell stores its block times 100000 plus its shape code, so autotile 5 painted alone
// reads 600000. In the 3 x 3 case, corner (5, 3) reads 2041: left only, nothing, bottom-left full,
// bottom only.
TEST(PaintChipRectangle, PaintsAndReshapesTheAutotilesAround) {
    constexpr int32_t kAuto = 5;  // autotile 5: block 6
    struct Case {
        const char* what;
        int32_t layer, x, y, w, h, chip;
        bool painted;
        // Cells (x, y) of layer 0 and the value expected there.
        std::vector<std::array<int32_t, 3>> cells;
    };
    // The failing cases check that a rectangle starting outside the map, a missing layer or a chip
    // past the count paints nothing at all. A rectangle only running past the edge is cut instead.
    const Case cases[] = {
        {"a single autotile in an empty area", 0, 4, 4, 1, 1, kAuto, true, {{4, 4, 600000}}},
        {"a 3 x 3 block",
         0,
         3,
         3,
         3,
         3,
         kAuto,
         true,
         {{4, 4, 604444},
          {3, 3, 600214},
          {5, 3, 602041},
          {3, 5, 601402},
          {5, 5, 604120},
          {4, 3, 602244},
          {2, 2, kEmptyTile}}},
        {"a block at the map's corner counts the outside as its own",
         0,
         0,
         0,
         2,
         2,
         kAuto,
         true,
         {{0, 0, 604444}, {1, 1, 604120}}},
        {"a plain chip", 0, 1, 1, 2, 1, 40, true, {{1, 1, 8}, {2, 1, 8}, {3, 1, kEmptyTile}}},
        {"cut at the map's edge", 0, 8, 0, 5, 1, 40, true, {{8, 0, 8}, {9, 0, 8}}},
        {"x beyond the width", 0, 10, 0, 1, 1, kAuto, false, {}},
        {"a negative y", 0, 0, -1, 1, 1, kAuto, false, {}},
        {"layer 3 does not exist", 3, 0, 0, 1, 1, kAuto, false, {}},
        {"a chip past the tile set", 0, 0, 0, 1, 1, 200, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapData map = SmallMap(10, 10);
        const MapData before = map;
        // The last argument, 100, is the chip count that the case with chip 200 exceeds.
        EXPECT_EQ(PaintChipRectangle(map, c.layer, c.x, c.y, c.w, c.h, c.chip, 100), c.painted);
        // A refused paint must leave every layer as it was, not only the cells listed.
        if (!c.painted) {
            EXPECT_EQ(map.Layers, before.Layers);
        }
        for (const auto& [x, y, value] : c.cells)
            EXPECT_EQ(map.TileAt(0, x, y), value) << x << "," << y;
    }
}

// Painting a cell also reshapes a neighbour of the same autotile that lies outside the rectangle.
// Cell (2, 2) goes from 800000 to 800202 once (3, 2) is painted: its top-right and bottom-right
// quarters gain the right side, shape 2.
TEST(PaintChipRectangle, ReshapesANeighbourOfTheSameAutotileOutsideTheRectangle) {
    MapData map = SmallMap(10, 10);
    ASSERT_TRUE(PaintChipRectangle(map, 1, 2, 2, 1, 1, 7, 100));
    EXPECT_EQ(map.TileAt(1, 2, 2), 800000);
    ASSERT_TRUE(PaintChipRectangle(map, 1, 3, 2, 1, 1, 7, 100));
    // Both cells now see each other on the horizontal side.
    EXPECT_EQ(map.TileAt(1, 2, 2), 800202);
    EXPECT_EQ(map.TileAt(1, 3, 2), 802020);
}

TEST(TileCommands, ChangeTheCurrentMapsChipsTileSetAndCells) {
    struct Seen {
        int32_t flag_32;
        int32_t cell;
        size_t flag_count;
        std::string image;
    };
    // One entry per frame, taken by the callback after that frame's work, so seen[i] shows the
    // state after frame i.
    std::vector<Seen> seen;
    json game = test_support::CompleteGame(Game(json::array({RunOnce({
        Cmd(CommandCode::kChangeTilesetChip, {8, 0x0F}),    // chip 8 is tile-set index 32
        Cmd(CommandCode::kSetMapChip, {1, 2, 3, 1, 1, 9}),  // chip 9: index 33, stored as 1
        Cmd(CommandCode::kWait, {1}),
        Cmd(CommandCode::kChangeTilesetChip, {-1'000'000, 0}),
        Cmd(CommandCode::kWait, {1}),
        Cmd(CommandCode::kChangeMapTileset, {2}),  // one past the last tile set: nothing
        Cmd(CommandCode::kChangeMapTileset, {1}),
    })})));
    // The second tile set has 48 flags with 7 at index 32. Switching to it changes the flag count,
    // the flag read and the image name, while the painted cell stays.
    std::vector<int32_t> second_flags(48, 0);
    second_flags[32] = 7;
    game["tilesets"] = {{"tilesets", json::array({{{"name", "Tiles"},
                                                   {"images", {"Base"}},
                                                   {"flags", std::vector<int32_t>(64, 0)},
                                                   {"tags", std::vector<int32_t>(64, 0)}},
                                                  {{"name", "Other"},
                                                   {"images", {"Other"}},
                                                   {"flags", second_flags},
                                                   {"tags", std::vector<int32_t>(48, 0)}}})}};
    test_support::FrameDriver driver(game);
    ASSERT_EQ(driver.Run(4,
                         [&](int) {
                             const Game_CurrentMap& map = CurrentMap();
                             // The flag reads -1 whenever the current flag table has 32 or fewer
                             // entries.
                             seen.push_back({map.TileFlags.size() > 32 ? map.TileFlags[32] : -1,
                                             map.MapFile.TileAt(0, 2, 3), map.TileFlags.size(),
                                             map.TileImageName});
                         }),
              0);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].flag_32, 0x0F);
    EXPECT_EQ(seen[0].cell, 1);
    // The chip change with -1,000,000 in the second frame restores the flags loaded with the tile
    // set.
    EXPECT_EQ(seen[1].flag_32, 0) << "the loaded settings are back";
    EXPECT_EQ(seen[3].flag_32, 7);
    EXPECT_EQ(seen[3].flag_count, 48u);
    EXPECT_EQ(seen[3].image, "Other");
    EXPECT_EQ(seen[3].cell, 1) << "the cells stay";
    // Only errors about missing graphics are tolerated, since the images "Base" and "Other" name
    // no files the test provides.
    for (const auto& e : driver.ErrorsBesideMissingGraphics())
        ADD_FAILURE() << e.line1 << " / " << e.line2;
}

}  // namespace
