/*
 * Connects the frame loop's map hooks to the current map. The event-refresh request only raises
 * the current map's refresh flag.
 */
#include "map/current_map/map_wiring.h"

#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"
#include "data/database/database.h"
#include "data/settings/game_settings.h"
#include "data/tileset/tileset.h"
#include "map/character/character_rules.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_services.h"

void WireMapHooks(SubsystemHooks& h) {
    h.RequestEventRefresh = [] { CurrentMap().EventRefreshRequested = 1; };
}
