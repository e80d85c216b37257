#pragma once

// Tile (chip) numbers of older data (data version below 230, or code-page text) count the
// numbers from 16 on 16 lower than the current numbering. The map and tile commands convert
// the numbers they read and write with RemapIndex.

#include <cstdint>

// The numbering the game's data uses.
struct ChipNumbering {
    int32_t data_version = 0;
    bool game_data_utf8 = false;

    bool IsCurrent() const { return data_version >= 230 && game_data_utf8; }
};

// direction 1: old number -> current; -1: current -> old (16 to 31 have no old number: -1);
// any other direction, or current data, returns the number unchanged.
int32_t RemapIndex(int32_t number, int32_t direction, ChipNumbering numbering);

// The numbering of the loaded game's settings ("Game.dat").
ChipNumbering CurrentChipNumbering();
// RemapIndex with the numbering of the loaded game.
int32_t RemapIndex(int32_t number, int32_t direction);
