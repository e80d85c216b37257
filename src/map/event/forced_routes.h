#pragma once

// The forced routes of the current map's characters, as the interpreters wait for them and the
// end of the main event clears them.

#include <cstdint>

// Whether character `ref` (-2 the player, -3 to -7 followers, 0 and up a map event) has a
// forced route; false when there is no such character.
bool HasForcedRoute(int32_t ref);
// Whether the player, a follower or a map event has a forced route.
bool AnyForcedRoute();
// Clears the forced-route flag of the player, every follower and every map event.
void ClearForcedRoutes();
