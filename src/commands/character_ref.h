#pragma once

// How the event commands name a character through an operand: the operand's value is a map
// event's id (0 and up), -2 the player, -3 to -7 the followers, or -1 the running map event.

#include <cstdint>

class Game_EventInterpreter;

// The character an operand names for the running event: the operand is read with the
// interpreter's operand reader; -1 is this map event. kNoCharacter when it names none or the
// current map does not hold the character.
inline constexpr int32_t kNoCharacter = -1000;
int32_t ResolveCharacterRef(Game_EventInterpreter& interpreter, int32_t operand);
