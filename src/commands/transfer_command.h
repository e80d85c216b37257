#pragma once

// 130: moves the player to a map position or a character at once. The player's move is a map
// transfer: the command records the target in the control record, and the frame routine
// performs it after the interpreters ran (loading the map when it changes). A character moves
// on the current map straight away. The handler places characters on the map and starts the
// transfer's fade on the screen directly.
//
// Arguments after the code: 1 whom (-1 the player, -2 this event, -10001 the player to a
// registered start position of the system database; any other value is an operand whose value
// -2 names the player and other values a character, -1000 and below nobody); 2, 3 x and y
// (operands; for -10001, 2 is the position number); 4 the map (operand, -1 the current map);
// 5 (optional) flags: bit 0 x and y count half tiles, bits 4 to 7 the screen transition
// (0 none, 1 fade, 2 fade that keeps the screen covered while it runs).

#include <cstdint>

class Game_EventInterpreter;

bool TransferCommand(Game_EventInterpreter& interpreter);
