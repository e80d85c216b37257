#pragma once

// The map's part in the main interpreter's work: the map chooses what the idle main interpreter
// runs next and turns an event it ran back when its list ends.

#include <cstdint>

class Game_EventInterpreter;

// Hands the idle main interpreter (not a child) its next list: the event pages are refreshed
// first when a refresh was asked for (only then: page conditions may read random numbers, which
// advance the game's random sequence), then a requested common event, the first map event in
// the map's order whose start flag is set and that is not being erased (its flag is cleared
// unless it runs automatically, and it turns toward the player), and last the first automatic
// common event whose condition holds. Nothing when none is waiting.
void PickNextMainEvent(Game_EventInterpreter& main);

// Turns map event `id` back to the direction it had before it turned toward the player; false
// when the current map has no such event.
bool TurnMapEventBack(int32_t id);
