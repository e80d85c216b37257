#pragma once

// 130: moves the player to a map position or a character at once. The player's move is a map
// transfer: the command records the target in the control record, and the frame routine
// performs it after the interpreters ran (loading the map when it changes). A character moves
// on the current map straight away.
//
// Arguments after the code: 1 whom (-1 the player, -2 this event, -10001 the player to a
// registered start position of the system database; any other value is an operand whose value
// -2 names the player and other values a character, -1000 and below nobody); 2, 3 x and y
// (operands; for -10001, 2 is the position number); 4 the map (operand, -1 the current map);
// 5 (optional) flags: bit 0 x and y count half tiles, bits 4 to 7 the screen transition
// (0 none, 1 fade, 2 fade that keeps the screen covered while it runs).

#include <cstdint>
#include <functional>

class Game_EventInterpreter;

bool TransferCommand(Game_EventInterpreter& interpreter);

// What the command asks of the map, which sits above the interpreter (the fade goes through the
// interpreter's transition links, as for command 162); filled
// when the runtime is wired together. Characters are named as the event commands name them
// (0 and up a map event, -3 to -7 the followers).
struct TransferLinks {
    // Places the character at (x, y) on the current map, in tiles (unit 0) or half tiles
    // (unit 1). False when the map has no such character.
    std::function<bool(int32_t character, int32_t x, int32_t y, int32_t unit)> PlaceCharacter =
        [](int32_t, int32_t, int32_t, int32_t) { return false; };
};

// The links of this process (wiring between the libraries, no game state).
TransferLinks& TransferCommandLinks();
void ResetTransferLinks();
