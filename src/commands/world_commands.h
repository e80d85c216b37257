#pragma once

// The commands that act on the party and on the view of the map: 270 changes the graphics of
// the six party members (the player and the five followers), hides, shows and gathers them and
// switches the followers and their formation; 280 starts and stops the map shake; 281 scrolls
// the view, scrolls it back to the player and locks or unlocks it. The handlers act on the
// player, its followers and the current map's view directly.

class Game_EventInterpreter;

bool PartyCommand(Game_EventInterpreter& interpreter);        // 270
bool ShakeScreenCommand(Game_EventInterpreter& interpreter);  // 280
bool ScrollViewCommand(Game_EventInterpreter& interpreter);   // 281
