#pragma once

// Positions of other characters relative to a character, as the moves and turns toward and
// away from them read them.

#include <cstdint>

class Game_Character;

struct RelativePosition {
    int32_t dx = 0;  // own position less the other's, half tiles
    int32_t dy = 0;
};

// The difference to the position (ox, oy); on a looping axis the one of least magnitude.
RelativePosition RelativeTo(const Game_Character& self, int32_t ox, int32_t oy);
// The difference to the player; with `count_offsets` the player's position counts one half
// tile further on an axis whose pixel offset is at least a quarter tile.
RelativePosition RelativeToPlayer(const Game_Character& self, bool count_offsets);
// The same for any character.
RelativePosition RelativeToCharacter(const Game_Character& self, const Game_Character& other,
                                     bool count_offsets);

// The direction that faces toward (or away from) the other for a difference (dx, dy): a
// diagonal when `diagonal` is allowed, both differences are non-zero and neither is more than
// three times the other; else the straight direction of the larger axis (vertical on a tie).
// 0 when both differences are 0.
int32_t DirectionToward(int32_t dx, int32_t dy, bool diagonal, bool away);
