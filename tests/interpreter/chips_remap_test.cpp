/*
 * Checks RemapIndex, which in the older chip numbering moves numbers from 16 up by 16 one way or
 * the other, against an explicit ChipNumbering and against the one the global game settings hold.
 */
#include <gtest/gtest.h>

#include "data/settings/game_settings.h"
#include "interpreter/chips/remap_index.h"

namespace {

TEST(RemapIndex, OlderNumbering) {
    const ChipNumbering old{229, true};
    struct Row {
        int32_t number, direction, result;
    };
    // Forward, 16 becomes 32 and 15 stays; back, 32 becomes 16, 40 becomes 24, and 16 to 31 give
    // -1; directions 0 and 2 and negative numbers pass through.
    const Row rows[] = {
        {16, 1, 32},  {15, 1, 15},  {0, 1, 0},    {20, -1, -1}, {16, -1, -1},
        {31, -1, -1}, {32, -1, 16}, {40, -1, 24}, {5, -1, 5},   {40, 0, 40},
        {40, 2, 40},  {-3, 1, -3},  {-3, -1, -3},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RemapIndex(row.number, row.direction, old), row.result)
            << row.number << " " << row.direction;
    }
}

TEST(RemapIndex, CurrentDataNeedsVersionAndUtf8) {
    EXPECT_EQ(RemapIndex(16, 1, {230, true}), 16);
    EXPECT_EQ(RemapIndex(20, -1, {230, true}), 20);
    EXPECT_EQ(RemapIndex(16, 1, {230, false}), 32);
    EXPECT_EQ(RemapIndex(40, -1, {400, false}), 24);
}

TEST(RemapIndex, LoadedGameSettings) {
    GameSettingsRecord& settings = GameSettings();
    // The settings are global, so they are copied here and put back at the end.
    const GameSettingsRecord saved = settings;
    ResetGameSettings(settings, 100);
    settings.Shorts[kDataVersionSlot] = 229;
    settings.IsGameDataUtf8 = 1;
    EXPECT_EQ(RemapIndex(16, 1), 32);
    settings.Shorts[kDataVersionSlot] = 230;
    EXPECT_EQ(RemapIndex(16, 1), 16);
    settings.IsGameDataUtf8 = 0;
    EXPECT_EQ(RemapIndex(16, 1), 32);
    settings = saved;
}

}  // namespace
