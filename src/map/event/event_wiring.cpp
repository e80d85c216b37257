/*
 * Replaces the map hooks' defaults with the event, route and player functions. It also draws the
 * string-input boxes held by the parallel interpreters of map events.
 */
#include "map/event/event_wiring.h"

#include "interpreter/interpreter/interpreter_records.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"
#include "map/current_map/map_services.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"
#include "map/route/route_runner.h"

void DrawParallelPageStringInputs() {
    for (Game_Event& e : CurrentMap().MapEvents) {
        for (Game_EventInterpreter& in : e.ParallelInterpreters) MapHooks().DrawStringInput(in);
    }
}

void WireEventsAndPlayer() {
    MapServices& map = MapHooks();
    // The cast requires every character passed to UpdateEvent to be a Game_Event.
    map.UpdateEvent = [](Game_Character& c) { static_cast<Game_Event&>(c).UpdateEvent(); };
    map.RunForcedRoute = [](Game_Character& c) { RunForcedRoute(c); };
    map.RecordPlayerStep = [](Game_Character& c, int32_t d) {
        // Only the player records steps; other characters are ignored.
        if (c.IsPlayer) static_cast<Game_Player&>(c).RecordPlayerStep(d);
    };
    map.FollowPlayerView = [](Game_Character& c) {
        if (c.IsPlayer) {
            Game_Player& player = static_cast<Game_Player&>(c);
            // The view follows from the position before this frame's pixel move: RealX less four
            // quarter pixels per pixel moved.
            player.FollowView(player.RealX - player.PixelMovedX * 4,
                              player.RealY - player.PixelMovedY * 4);
        }
    };
    map.BuildCommonEventTriggers = [] { BuildCommonEventTriggers(); };
    map.RestartCommonEventTriggers = [] { RestartCommonEventTriggers(); };
}
