/*
 * Converts tile numbers between the older and the current chip numbering, where numbers from 16 up
 * sit 16 higher in the current one.
 */
#include "interpreter/chips/remap_index.h"

#include "data/settings/game_settings.h"

int32_t RemapIndex(int32_t number, int32_t direction, ChipNumbering numbering) {
    if (numbering.IsCurrent()) return number;
    if (direction == 1) {
        // Unsigned addition wraps like the 32-bit number it stands for instead of overflowing.
        return number >= 16 ? static_cast<int32_t>(static_cast<uint32_t>(number) + 16u) : number;
    }
    if (direction == -1) {
        // Current 16 to 31 have no old number; 40 becomes 24, while 10 stays 10.
        if (number >= 16 && number <= 31) return -1;
        return number >= 32 ? number - 16 : number;
    }
    return number;
}

ChipNumbering CurrentChipNumbering() {
    return {DataVersion(), IsGameDataUtf8() == 1};
}

int32_t RemapIndex(int32_t number, int32_t direction) {
    return RemapIndex(number, direction, CurrentChipNumbering());
}
