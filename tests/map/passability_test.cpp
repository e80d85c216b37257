// Passability of the current map and the collision test of characters: map edges with and
// without looping, tile flags in direction and quarter mode, layers deferring to the layer
// below, map events and the player, pass-through, whole-tile steps and tall footprints.

#include <gtest/gtest.h>

#include "current_map_fixture.h"

namespace map_test {
namespace {

constexpr int32_t kBlocked = 1;     // all four direction bits
constexpr int32_t kQuarter = 2;     // quarter mode, the lower-right quarter blocked
constexpr int32_t kDefers = 3;      // passable, lets the layer below decide
constexpr int32_t kOpen = 4;        // passable, decides alone
constexpr int32_t kBlocksDown = 5;  // direction mode, blocks leaving downward
constexpr int32_t kCounter = 6;
constexpr int32_t kBlocksRight = 7;  // direction mode, blocks crossing its right edge
constexpr int32_t kBlocksLeft = 8;   // direction mode, blocks crossing its left edge
constexpr int32_t kBlocksUp = 9;     // direction mode, blocks crossing its upper edge

const std::map<int32_t, int32_t> kFlags = {{kBlocked, 0x0F},
                                           {kQuarter, kTileQuarterMode | kTileBlocksDown},
                                           {kDefers, kTileDefersBelow},
                                           {kOpen, 0},
                                           {kBlocksDown, kTileBlocksDown},
                                           {kCounter, kTileCounter},
                                           {kBlocksRight, kTileBlocksRight},
                                           {kBlocksLeft, kTileBlocksLeft},
                                           {kBlocksUp, kTileBlocksUp}};

using Passability = MapFixture;

struct StepCase {
    const char* what;
    int32_t x, y, d;
    bool expected;
};

TEST_F(Passability, MapEdgesWithoutLooping) {
    BuildMap(6, 5, kFlags);
    Game_Character c;
    const StepCase cases[] = {
        {"left edge", 0, 0, 4, false},   {"top edge", 0, 0, 8, false},
        {"right edge", 10, 8, 6, false}, {"bottom edge", 10, 8, 2, false},
        {"inside right", 9, 7, 6, true}, {"inside down", 9, 7, 2, true},
        {"stay put", 3, 3, 0, true},
    };
    for (const StepCase& k : cases) {
        EXPECT_EQ(c.IsPassable(k.x, k.y, k.d), k.expected) << k.what;
    }
    c.PassThrough = 1;
    EXPECT_FALSE(c.IsPassable(0, 0, 4)) << "pass-through cannot leave a non-looping map";
    EXPECT_TRUE(c.IsPassable(4, 4, 6));
}

TEST_F(Passability, LoopingEdgesWrap) {
    BuildMap(6, 5, kFlags, true, true);
    Game_Character c;
    EXPECT_TRUE(c.IsPassable(0, 0, 4));
    EXPECT_TRUE(c.IsPassable(0, 0, 8));
    EXPECT_TRUE(c.IsPassable(11, 9, 6));
    EXPECT_TRUE(c.IsPassable(11, 9, 2));
    // A blocked tile across the seam still blocks: tile (0, 0) holds half columns 0 and 1.
    SetTile(0, 0, 0, kBlocked);
    EXPECT_FALSE(c.IsPassable(11, 9, 2)) << "entering (11, 0) stands on columns 11 and 0";
}

TEST_F(Passability, TileFlagsTable) {
    BuildMap(6, 5, kFlags);
    struct Case {
        const char* what;
        int32_t code;  // placed on tile (3, 2): half columns 6, 7, rows 4, 5
        int32_t x, y, d;
        bool expected;
    };
    const Case cases[] = {
        {"blocked: the foot would enter it", kBlocked, 4, 3, 6, false},
        {"blocked: next to it is free", kBlocked, 3, 3, 6, true},
        {"blocked: above it", kBlocked, 6, 1, 2, true},
        {"blocked: stepping onto it", kBlocked, 6, 2, 2, false},
        {"quarter: onto the blocked quarter", kQuarter, 6, 3, 2, false},
        {"quarter: beside the blocked quarter", kQuarter, 5, 3, 2, true},
        {"down-blocking: onto its upper half", kBlocksDown, 6, 3, 2, true},
        {"down-blocking: off its lower half", kBlocksDown, 6, 4, 2, false},
        {"down-blocking: sideways", kBlocksDown, 6, 4, 4, true},
        {"open chip", kOpen, 6, 3, 2, true},
    };
    for (const Case& k : cases) {
        SetTile(0, 3, 2, k.code);
        Game_Character c;
        EXPECT_EQ(c.IsPassable(k.x, k.y, k.d), k.expected) << k.what;
    }
}

TEST_F(Passability, DirectionBitsGuardTheirEdgeBothWays) {
    BuildMap(6, 5, kFlags);
    struct Case {
        const char* what;
        int32_t code;  // placed on tile (3, 2): half columns 6, 7, foot rows 4, 5
        int32_t x, y, d;
        bool expected;
    };
    const Case cases[] = {
        {"right: leaving from its left half", kBlocksRight, 6, 3, 6, false},
        {"right: leaving from its right half", kBlocksRight, 7, 3, 6, false},
        {"right: entering across its left edge", kBlocksRight, 5, 3, 6, true},
        {"right: leaving leftward", kBlocksRight, 6, 3, 4, true},
        {"right: entering across its right edge", kBlocksRight, 8, 3, 4, false},
        {"left: leaving from its left half", kBlocksLeft, 6, 3, 4, false},
        {"left: leaving from a foot across its left edge", kBlocksLeft, 5, 3, 4, false},
        {"left: entering across its left edge", kBlocksLeft, 4, 3, 6, false},
        {"left: walking within it", kBlocksLeft, 7, 3, 4, true},
        {"left: entering across its right edge", kBlocksLeft, 8, 3, 4, true},
        {"up: leaving from its upper half", kBlocksUp, 6, 3, 8, false},
        {"up: from its lower half to the upper", kBlocksUp, 6, 4, 8, true},
        {"up: entering from above", kBlocksUp, 6, 2, 2, false},
        {"up: entering from below", kBlocksUp, 6, 5, 8, true},
        {"down: entering from below", kBlocksDown, 6, 5, 8, false},
        {"down: leaving upward", kBlocksDown, 6, 3, 8, true},
        {"diagonal onto a blocked tile", kBlocked, 4, 2, 3, false},
        {"diagonal off a right-blocking tile", kBlocksRight, 6, 3, 9, true},
    };
    for (const Case& k : cases) {
        SetTile(0, 3, 2, k.code);
        Game_Character c;
        EXPECT_EQ(c.IsPassable(k.x, k.y, k.d), k.expected) << k.what;
    }
}

TEST_F(Passability, UpperLayerDecidesUnlessItDefers) {
    BuildMap(6, 5, kFlags);
    Game_Character c;
    SetTile(0, 3, 2, kBlocked);
    SetTile(1, 3, 2, kOpen);
    EXPECT_TRUE(c.IsPassable(6, 2, 2));
    SetTile(1, 3, 2, kDefers);
    EXPECT_FALSE(c.IsPassable(6, 2, 2));
    SetTile(0, 3, 2, kOpen);
    EXPECT_TRUE(c.IsPassable(6, 2, 2));
}

TEST_F(Passability, WholeTileStepsRefuseAnyDirectionBit) {
    BuildMap(6, 5, kFlags);
    SetTile(0, 3, 2, kBlocksDown);
    Game_Character c;
    c.Step = 2;
    // With whole-tile steps a down bit blocks wherever the foot stands on the tile.
    EXPECT_FALSE(c.IsPassable(6, 3, 2));
    SetTile(0, 3, 2, kQuarter);
    EXPECT_FALSE(c.IsPassable(4, 3, 6)) << "quarter bits block whole-tile steps";
}

TEST_F(Passability, EventsAndThePlayerBlock) {
    BuildMap(6, 5, kFlags);
    Game_Character walker;
    walker.Id = 7;
    Game_Event& plain = AddEvent(1, 5, 3, /*graphic=*/false);
    (void)plain;
    // An event without a graphic blocks other events, but not the player.
    EXPECT_FALSE(walker.IsPassable(3, 3, 6));
    Player().X = 3;
    Player().Y = 3;
    EXPECT_TRUE(Player().IsPassable(3, 3, 6));
    // With a graphic it blocks the player too, on the columns tx - 1 .. tx + 1.
    CurrentMap().MapEvents[0].GraphicFile = "a.png";
    EXPECT_FALSE(Player().IsPassable(3, 3, 6));
    EXPECT_TRUE(Player().IsPassable(2, 3, 4)) << "two columns away";
    CurrentMap().MapEvents[0].PassThrough = 1;
    EXPECT_TRUE(Player().IsPassable(3, 3, 6));

    // The player with a graphic blocks events.
    Place(Player(), 5, 5);
    EXPECT_TRUE(walker.IsPassable(4, 4, 2)) << "player without graphic";
    Player().GraphicFile = "hero.png";
    EXPECT_FALSE(walker.IsPassable(4, 4, 2));
    Player().PassThrough = 1;
    EXPECT_TRUE(walker.IsPassable(4, 4, 2));
}

TEST_F(Passability, TallFootprintsAndWholeTileSteps) {
    BuildMap(6, 5, kFlags);
    Game_Character c;
    c.Id = 9;
    c.TallFootprint = 1;
    c.Step = 2;
    Game_Event& e = AddEvent(1, 4, 1);
    e.TallFootprint = 1;
    // Whole-tile step to y = 2: the tall event one half row above (y = 1) blocks.
    EXPECT_FALSE(c.IsPassable(4, 0, 2));
    e.TallFootprint = 0;
    EXPECT_TRUE(c.IsPassable(4, 0, 2));

    // Half-tile steps of a tall character also test the head row.
    c.Step = 1;
    SetTile(0, 3, 2, kBlocked);  // half rows 4, 5: the head's foot row of a move to (5, 5)
    CurrentMap().MapEvents.clear();
    EXPECT_FALSE(c.IsPassable(4, 5, 6)) << "the head row meets the blocked tile";
    c.TallFootprint = 0;
    EXPECT_TRUE(c.IsPassable(4, 5, 6));
    // A tall character may have its head above the map, but not walk it off the top.
    c.TallFootprint = 1;
    EXPECT_TRUE(c.IsPassable(4, 0, 6));
    EXPECT_FALSE(c.IsPassable(4, 0, 8));
}

TEST_F(Passability, TileIndexWrapsHalfTilesByTheMapSize) {
    // 6 x 5 tiles: 12 x 10 half tiles. Tile (x, y) holds code x + 10 y, index code + 32.
    BuildMap(6, 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) SetTile(0, x, y, x + 10 * y);
    struct Case {
        int32_t x, y, index;
    };
    const Case cases[] = {
        {0, 0, 32},   {11, 9, 32 + 45}, {1, 1, 32},       {-1, 0, 32 + 5},
        {-12, 0, 32}, {-13, 0, -1},     {12, 0, 32},      {23, 0, 32 + 5},
        {24, 0, 32},  {100, 0, 32 + 2}, {0, -1, 32 + 40}, {0, -10, 32},
        {0, -11, -1}, {0, 10, 32},      {0, 19, 32 + 40}, {15, 14, 32 + 21},
    };
    const Game_CurrentMap& map = CurrentMap();
    for (const Case& c : cases) {
        EXPECT_EQ(map.MapTileIndex(c.x, c.y, 0), c.index) << c.x << ", " << c.y;
    }
}

TEST_F(Passability, CellQueries) {
    BuildMap(6, 5, kFlags);
    Game_CurrentMap& map = CurrentMap();
    SetTile(0, 3, 2, kCounter);
    EXPECT_TRUE(map.IsCounterCell(7, 4));
    EXPECT_FALSE(map.IsCounterCell(2, 0));
    SetTile(0, 1, 1, kBlocked);
    EXPECT_FALSE(map.IsCellPassable(2, 2));
    EXPECT_TRUE(map.IsCellPassable(0, 0));
    EXPECT_FALSE(map.IsCellPassable(-1, 0));
    SetTile(0, 1, 1, kQuarter);
    EXPECT_FALSE(map.IsCellPassable(3, 3)) << "the blocked quarter";
    EXPECT_TRUE(map.IsCellPassable(2, 3));
    EXPECT_EQ(map.MapTileIndex(2, 2, 0), 32 + kQuarter);
    EXPECT_EQ(map.MapTileIndex(-30, 0, 0), -1);
    EXPECT_EQ(map.MapTileIndex(0, 0, 3), -1);

    // Tags come from the foot row, the larger of the two columns, the highest layer first.
    map.TileTags[size_t(32 + kOpen)] = 4;
    map.TileTags[size_t(32 + kDefers)] = 9;
    SetTile(0, 4, 3, kOpen);
    EXPECT_EQ(map.TileTagAt(7, 5), 4);
    SetTile(1, 3, 3, kDefers);
    EXPECT_EQ(map.TileTagAt(7, 5), 9);
    map.MapId = -1;
    EXPECT_EQ(map.TileTagAt(7, 5), 0);
}

TEST_F(Passability, CellFreeOfEvents) {
    BuildMap(6, 5, kFlags);
    Game_Event& e = AddEvent(1, 4, 4);
    e.TallFootprint = 1;
    EXPECT_FALSE(Game_Character::IsCellFreeOfEvents(4, 4));
    EXPECT_FALSE(Game_Character::IsCellFreeOfEvents(5, 4)) << "the second column";
    EXPECT_FALSE(Game_Character::IsCellFreeOfEvents(4, 5)) << "the tall head row";
    EXPECT_TRUE(Game_Character::IsCellFreeOfEvents(6, 4));
    EXPECT_TRUE(Game_Character::IsCellFreeOfEvents(4, 3));
}

}  // namespace
}  // namespace map_test
