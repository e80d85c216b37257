#pragma once

// Commands that control the running event and the game flow: end the list (172), erase a map
// event for the rest of the map visit (173), return to the title (174), end the game (175), hide
// and show the map (177, 178), give a character a forced move route (201), wait for every
// forced route (202), and let the player and the map events move while the main interpreter
// runs (230, 231). Each one ends the dispatch (the wait command 180 lives with the commands of
// the run loop). The handlers act on the current map's events and characters, their forced
// routes and the held screen directly.

#include <cstdint>

class Game_EventInterpreter;

bool StopEventCommand(Game_EventInterpreter& interpreter);               // 172
bool EraseEventCommand(Game_EventInterpreter& interpreter);              // 173
bool ReturnToTitleCommand(Game_EventInterpreter& interpreter);           // 174
bool EndGameCommand(Game_EventInterpreter& interpreter);                 // 175
bool HideMapCommand(Game_EventInterpreter& interpreter);                 // 177
bool ShowMapCommand(Game_EventInterpreter& interpreter);                 // 178
bool MoveRouteCommand(Game_EventInterpreter& interpreter);               // 201
bool WaitForRoutesCommand(Game_EventInterpreter& interpreter);           // 202
bool EnableMoveDuringEventCommand(Game_EventInterpreter& interpreter);   // 230
bool DisableMoveDuringEventCommand(Game_EventInterpreter& interpreter);  // 231
