#pragma once

// Command 124 stores into a variable a value that only the running game knows: an attribute of
// a character, a fact about a map position, a fact about the game (the map, the sound, the
// mouse, the running events, the memory, the pad) or a property of a picture, combined with the
// variable's value by one of nine operators. The map and the pictures sit above this library
// and answer through the links below.

#include <cstdint>
#include <functional>

class Game_EventInterpreter;

bool VariableOperationPlusCommand(Game_EventInterpreter& interpreter);  // 124

// Answers about the map and the pictures.
struct VariablePlusLinkTable {
    // Item 0..22 of the character `ref` (a map event id, -2 the player, -3..-7 the followers),
    // which exists; items that do not apply give 0.
    std::function<int32_t(int32_t ref, int32_t item)> CharacterFact = [](int32_t, int32_t) {
        return 0;
    };
    // Item 0..19 of the map cell at half-tile (x, y); without a map every item gives 0.
    std::function<int32_t(int32_t x, int32_t y, int32_t item)> MapPositionFact =
        [](int32_t, int32_t, int32_t) { return 0; };
    // The map's game facts: 13 the map event under the mouse cursor (-1 none), 15 and 16 the
    // map's width and height in tiles, 25 its tile-set number. Without a map: -1, 0, 0, 0.
    std::function<int32_t(int32_t item)> MapGameFact = [](int32_t item) {
        return item == 13 ? -1 : 0;
    };
    // Property `item` of picture `number`; -1 when no picture has that number.
    std::function<int32_t(int32_t number, int32_t item)> PictureProperty = [](int32_t, int32_t) {
        return -1;
    };
};

// The links of this process (wiring between the libraries, no game state).
VariablePlusLinkTable& VariablePlusLinks();
void ResetVariablePlusLinks();
