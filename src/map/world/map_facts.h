#pragma once

// Facts about the current map's characters, cells and the map itself, as command 124 reads
// them into variables.

#include <cstdint>

// Item 0..22 of the character `ref` (a map event id, -2 the player, -3..-7 the followers):
// its position, height, direction, screen position, shadow, tile tag, id, whether it is on the
// screen, its page, pattern, motion and sprite cells. -1 when the map has no such character
// (and, from data version 321, for any item but the id of an erased map event); items that do
// not apply give 0.
int32_t CharacterFact(int32_t ref, int32_t item);
// Item 0..19 of the map cell at half-tile (x, y): tags, the event standing there, passability,
// tile indexes, autotile pieces and passage bits. Without a map every item gives 0.
int32_t MapPositionFact(int32_t x, int32_t y, int32_t item);
// The map's game facts: 13 the map event under the mouse cursor (-1 none), 15 and 16 the map's
// width and height in tiles, 25 its tile-set number. Without a map: -1, 0, 0, 0.
int32_t MapGameFact(int32_t item);
