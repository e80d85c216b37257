// The current map's save section: round trip, tiles left out, older tile-flag lists, more
// saved events than the map has, and short buffers.

#include <gtest/gtest.h>

#include <vector>

#include "core/stream/save_stream.h"
#include "current_map_fixture.h"
#include "map/character/character_record.h"

namespace map_test {
namespace {

using CurrentMapSave = MapFixture;

std::vector<uint8_t> SaveMap() {
    SaveStream s;
    s.BeginMeasure();
    CurrentMap().SaveCurrentMap(s);
    s.BeginStore();
    CurrentMap().SaveCurrentMap(s);
    return s.buffer;
}

TEST_F(CurrentMapSave, RoundTrip) {
    BuildMap(6, 5, {{1, 0x0F}});
    SetTile(1, 2, 3, 1);
    AddEvent(4, 6, 2).Direction = 8;
    CurrentMap().MapScrollX = 40;
    CurrentMap().KeptMapInts = {1, 2, 3};
    CurrentMap().StartMapZoom(10, 20, 150, 5);
    const std::vector<uint8_t> bytes = SaveMap();

    BuildMap(6, 5);
    AddEvent(4, 0, 0);
    SaveStream s;
    s.BeginRead(bytes, 140, true);
    ASSERT_TRUE(CurrentMap().LoadCurrentMap(s, false));
    EXPECT_EQ(s.position, s.end);
    EXPECT_EQ(CurrentMap().MapFile.TileAt(1, 2, 3), 1);
    EXPECT_EQ(CurrentMap().MapScrollX, 40);
    EXPECT_EQ(CurrentMap().MapEvents[0].X, 6);
    EXPECT_EQ(CurrentMap().MapEvents[0].Direction, 8);
    EXPECT_EQ(CurrentMap().ZoomTargetPercent, 150);
    EXPECT_EQ(SaveMap(), bytes);
}

TEST_F(CurrentMapSave, TilesLeftOutAreReloadedLater) {
    BuildMap(6, 5);
    Game().state.MapTilesNotSaved = 1;
    const std::vector<uint8_t> bytes = SaveMap();
    Game().state.MapTilesNotSaved = 0;
    EXPECT_EQ(bytes.size(), SaveMap().size() - 3 * 6 * 5 * 4 + 4);

    BuildMap(2, 2);
    SaveStream s;
    s.BeginRead(bytes, 140, true);
    ASSERT_TRUE(CurrentMap().LoadCurrentMap(s, false));
    EXPECT_EQ(CurrentMap().MapWidth(), 6);
    EXPECT_TRUE(CurrentMap().HasTiles());
    EXPECT_EQ(CurrentMap().MapFile.TileAt(2, 5, 4), kEmptyTile);
    EXPECT_EQ(Game().control.MapReload, 1);
}

// What is worked out from the cells (the tile passes of a still frame) is kept while their
// address, size and version stay. Tiles read from a save into a map of the same size are written
// into the same block of cells, so only their new version tells they changed.
TEST_F(CurrentMapSave, TilesReadIntoTheSameCellsGiveThemANewVersion) {
    BuildMap(6, 5);
    SetTile(0, 3, 1, 7);
    const std::vector<uint8_t> bytes = SaveMap();
    SetTile(0, 3, 1, 9);
    MarkLayersChanged(CurrentMap().MapFile);
    const int32_t* cells = CurrentMap().MapFile.Layers.data();
    const uint64_t version = CurrentMap().MapFile.LayersVersion;

    SaveStream s;
    s.BeginRead(bytes, 140, true);
    ASSERT_TRUE(CurrentMap().LoadCurrentMap(s, false));
    EXPECT_EQ(CurrentMap().MapFile.TileAt(0, 3, 1), 7);
    EXPECT_EQ(CurrentMap().MapFile.Layers.data(), cells);
    EXPECT_NE(CurrentMap().MapFile.LayersVersion, version);
}

TEST_F(CurrentMapSave, OlderTileFlagListsGainSixteenSlots) {
    BuildMap(6, 5);
    CurrentMap().TileFlags.assign(48, 7);
    std::vector<uint8_t> bytes = SaveMap();
    // Format 137 holds 15 autotile names: drop the last 16 (5 bytes each when empty).
    const size_t names_start = 4 * 5 + 3 * 6 * 5 * 4;
    std::vector<uint8_t> old(bytes.begin(), bytes.begin() + names_start + 5 * 16);
    old.insert(old.end(), bytes.begin() + names_start + 5 * 32, bytes.end());
    SaveStream s;
    s.BeginRead(old, 137, true);
    ASSERT_TRUE(CurrentMap().LoadCurrentMap(s, false));
    const std::vector<int32_t>& flags = CurrentMap().TileFlags;
    ASSERT_EQ(flags.size(), 64u);
    EXPECT_EQ(flags[15], 7);
    EXPECT_EQ(flags[16], 0);
    EXPECT_EQ(flags[31], 0);
    EXPECT_EQ(flags[32], 7);
}

TEST_F(CurrentMapSave, MoreSavedEventsThanTheMapHas) {
    BuildMap(6, 5);
    AddEvent(0, 2, 2);
    AddEvent(1, 4, 2);
    const std::vector<uint8_t> bytes = SaveMap();
    BuildMap(6, 5);
    SaveStream s;
    s.BeginRead(bytes, 140, true);
    ASSERT_TRUE(CurrentMap().LoadCurrentMap(s, false));
    ASSERT_EQ(CurrentMap().MapEvents.size(), 2u);
    EXPECT_EQ(CurrentMap().MapEvents[1].Id, 1);
}

TEST_F(CurrentMapSave, ShortAndImpossibleBuffers) {
    BuildMap(6, 5);
    AddEvent(0, 2, 2);
    const std::vector<uint8_t> bytes = SaveMap();
    for (size_t cut : {size_t(2), size_t(20), size_t(100), bytes.size() - 1}) {
        SaveStream s;
        s.BeginRead(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), 140, true);
        EXPECT_FALSE(CurrentMap().LoadCurrentMap(s, false)) << cut;
        EXPECT_TRUE(s.overrun) << cut;
    }
    // A size whose tiles cannot be in the buffer allocates nothing.
    std::vector<uint8_t> huge = {1,    0,    0, 0, 0,    0,    0, 0, 0, 0, 0, 0,
                                 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 5, 0, 0, 0};
    SaveStream s;
    s.BeginRead(huge, 140, true);
    EXPECT_FALSE(CurrentMap().LoadCurrentMap(s, false));
    EXPECT_TRUE(s.overrun);
}

}  // namespace
}  // namespace map_test

namespace map_test {
namespace {

// Damaged sections of every layout: reading stops or succeeds, never reads past the buffer or
// allocates for counts the bytes cannot hold (the sanitizer builds check the first).
TEST_F(CurrentMapSave, RandomBytesAreReadSafely) {
    BuildMap(6, 5);
    AddEvent(0, 2, 2).GraphicFile = "a.png";
    const std::vector<uint8_t> valid = SaveMap();
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = valid;
        const int flips = 1 + int(next() % 8);
        for (int i = 0; i < flips; ++i) bytes[next() % bytes.size()] = uint8_t(next());
        bytes.resize(next() % (bytes.size() + 1));
        const int16_t version = static_cast<int16_t>(99 + next() % 45);
        BuildMap(6, 5);
        SaveStream s;
        s.BeginRead(bytes, version, true);
        CurrentMap().LoadCurrentMap(s, false);
        EXPECT_LE(s.position, s.end);
        CurrentMap().IsTilePassable(1, 1, 2, 1, false);
        SaveStream r;
        r.BeginRead(bytes, version, true);
        Game_Character c;
        ReadCharacterSave(r, c);
        EXPECT_LE(r.position, r.end);
    }
}

}  // namespace
}  // namespace map_test
