/*
 * Checks the forced-route flags of the player, its followers and the current map's events, or
 * clears them all. HasForcedRoute resolves a single reference through FindCharacter.
 */
#include "map/event/forced_routes.h"

#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"

bool HasForcedRoute(int32_t ref) {
    const Game_Character* c = FindCharacter(ref);
    return c != nullptr && c->ForcedRoute != 0;
}

bool AnyForcedRoute() {
    Game_Player& player = Player();
    // The scan stops at the first flag found, starting with the player.
    if (player.ForcedRoute) return true;
    for (const Game_Character& f : player.Followers) {
        if (f.ForcedRoute) return true;
    }
    for (const Game_Event& e : CurrentMap().MapEvents) {
        if (e.ForcedRoute) return true;
    }
    return false;
}

void ClearForcedRoutes() {
    Game_Player& player = Player();
    player.ForcedRoute = 0;
    for (Game_Character& f : player.Followers) f.ForcedRoute = 0;
    for (Game_Event& e : CurrentMap().MapEvents) e.ForcedRoute = 0;
}
