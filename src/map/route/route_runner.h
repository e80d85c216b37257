#pragma once

// Move routes in motion: the two route interpreters (a map event's own route, and forced
// routes, which the player also uses for its own route) and the start of a forced route.
// Route codes: see route_commands.h.

#include "data/events/move_route.h"

class Game_Character;
class Game_Event;

// Puts `route` on the character as a forced route (the page route is kept to be resumed) and
// runs its first frame at once.
void StartForcedRoute(Game_Character& character, const MoveRoute& route);
// One frame of a map event's own route.
void RunCustomRoute(Game_Event& event);
// One frame of a forced route, or of the player's own route.
void RunForcedRoute(Game_Character& character);
// Reports operands that this character's route cannot use, on the error screen.
void CheckRouteOperands(const Game_Character& character);
