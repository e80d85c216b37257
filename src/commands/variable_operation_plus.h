#pragma once

// Command 124 stores into a variable a value that only the running game knows: an attribute of
// a character, a fact about a map position, a fact about the game (the map, the sound, the
// mouse, the running events, the memory, the pad) or a property of a picture, combined with the
// variable's value by one of nine operators. The handler reads the map, the sound manager and
// the pictures directly.

class Game_EventInterpreter;

bool VariableOperationPlusCommand(Game_EventInterpreter& interpreter);  // 124
