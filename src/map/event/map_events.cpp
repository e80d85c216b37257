// The map's side of the interpreters' questions about the current map and its characters
// (declared in interpreter/services/map_events.h).

#include "interpreter/services/map_events.h"

#include "map/current_map/game_current_map.h"

int32_t CurrentMapNumber() {
    return CurrentMap().MapId;
}

void RequestEventRefresh() {
    CurrentMap().EventRefreshRequested = 1;
}
