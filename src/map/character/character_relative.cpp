/*
 * Works out a character's position relative to a point or another character, in half tiles, and
 * turns such a difference into a direction. RelativeToPlayer passes the player to
 * RelativeToCharacter, which may push the other's position half a tile further and then hands it
 * to RelativeTo. RelativeTo reads the current map's size and loop flags, and LoopDifference picks
 * the shortest way around a looping axis.
 */
#include "map/character/character_relative.h"

#include <cstdlib>

#include "map/character/game_character.h"
#include "map/current_map/game_current_map.h"

namespace {

// Tries d, d plus the axis length and d minus it, and keeps the smallest magnitude, keeping the
// earlier one on a tie. With size2 40 and d 30, it gives -10.
int32_t LoopDifference(int64_t d, int64_t size2, bool loops) {
    if (!loops || size2 <= 0) return static_cast<int32_t>(d);
    int64_t best = d;
    for (int64_t c : {d + size2, d - size2}) {
        if (std::llabs(c) < std::llabs(best)) best = c;
    }
    return static_cast<int32_t>(best);
}

}  // namespace

RelativePosition RelativeTo(const Game_Character& self, int32_t ox, int32_t oy) {
    const Game_CurrentMap& map = CurrentMap();
    RelativePosition r;
    r.dx = LoopDifference(int64_t(self.X) - ox, int64_t(map.MapWidth()) * 2, map.LoopHorizontal);
    r.dy = LoopDifference(int64_t(self.Y) - oy, int64_t(map.MapHeight()) * 2, map.LoopVertical);
    return r;
}

RelativePosition RelativeToCharacter(const Game_Character& self, const Game_Character& other,
                                     bool count_offsets) {
    int32_t ox = other.X;
    int32_t oy = other.Y;
    if (count_offsets) {
        const int32_t quarter = MapChipSize() / 4;
        // An offset of at least a quarter chip counts as the next half tile. With a 32-pixel chip,
        // an offset of 8 or more adds one.
        if (other.PixelOffsetX >= quarter) ++ox;
        if (other.PixelOffsetY >= quarter) ++oy;
    }
    return RelativeTo(self, ox, oy);
}

RelativePosition RelativeToPlayer(const Game_Character& self, bool count_offsets) {
    return RelativeToCharacter(self, Player(), count_offsets);
}

int32_t DirectionToward(int32_t dx, int32_t dy, bool diagonal, bool away) {
    if (dx == 0 && dy == 0) return 0;
    if (away) {
        dx = -dx;
        dy = -dy;
    }
    // dx > 0: the other lies to the left.
    const int32_t h = dx > 0 ? 4 : 6;
    const int32_t v = dy > 0 ? 8 : 2;
    const int64_t ax = std::llabs(int64_t(dx));
    const int64_t ay = std::llabs(int64_t(dy));
    // With dx 2 and dy -5, both 2 <= 15 and 5 <= 6 hold, so a diagonal is chosen. h is 4 and v is
    // 2, which gives 1.
    if (diagonal && dx != 0 && dy != 0 && ax <= 3 * ay && ay <= 3 * ax) {
        if (v == 2) return h == 4 ? 1 : 3;
        return h == 4 ? 7 : 9;
    }
    // On a tie the vertical direction wins.
    return ax > ay ? h : v;
}
