/*
 * Walks the current map's events in map order, and visits each event's parallel-page interpreters
 * in the order the event holds them.
 */
#include "map/event/map_interpreters.h"

#include "map/current_map/game_current_map.h"
#include "map/event/game_event.h"

void ForEachMapInterpreter(const std::function<void(Game_EventInterpreter&)>& visit) {
    for (Game_Event& e : CurrentMap().MapEvents) {
        for (Game_EventInterpreter& in : e.ParallelInterpreters) visit(in);
    }
}
