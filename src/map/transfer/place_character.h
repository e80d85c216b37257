#pragma once

// Moving a character of the current map at once, as command 130 does for map events and
// followers (the player moves by a map transfer instead).

#include <cstdint>

// Places the character `ref` (0 and up a map event, -3 to -7 a follower) at (x, y) on the
// current map, in tiles (unit 0) or half tiles (unit 1). False when the map has no such
// character, and for the player.
bool PlaceCharacter(int32_t ref, int32_t x, int32_t y, int32_t unit);
