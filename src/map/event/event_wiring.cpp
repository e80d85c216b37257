#include "map/event/event_wiring.h"

#include "interpreter/interpreter/interpreter_links.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"
#include "map/current_map/map_services.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"
#include "map/route/route_runner.h"

namespace {

bool AnyForcedRoute() {
    Game_Player& player = Player();
    if (player.ForcedRoute) return true;
    for (const Game_Character& f : player.Followers) {
        if (f.ForcedRoute) return true;
    }
    for (const Game_Event& e : CurrentMap().MapEvents) {
        if (e.ForcedRoute) return true;
    }
    return false;
}

}  // namespace

void DrawParallelPageStringInputs() {
    for (Game_Event& e : CurrentMap().MapEvents) {
        for (Game_EventInterpreter& in : e.ParallelInterpreters) MapHooks().DrawStringInput(in);
    }
}

void WireEventsAndPlayer() {
    MapServices& map = MapHooks();
    map.UpdateEvent = [](Game_Character& c) { static_cast<Game_Event&>(c).UpdateEvent(); };
    map.RunForcedRoute = [](Game_Character& c) { RunForcedRoute(c); };
    map.RecordPlayerStep = [](Game_Character& c, int32_t d) {
        if (c.IsPlayer) static_cast<Game_Player&>(c).RecordPlayerStep(d);
    };
    map.FollowPlayerView = [](Game_Character& c) {
        if (c.IsPlayer) {
            Game_Player& player = static_cast<Game_Player&>(c);
            player.FollowView(player.RealX - player.PixelMovedX * 4,
                              player.RealY - player.PixelMovedY * 4);
        }
    };
    map.BuildCommonEventTriggers = [] { BuildCommonEventTriggers(); };
    map.RestartCommonEventTriggers = [] { RestartCommonEventTriggers(); };

    InterpreterLinks& links = Links();
    links.RefreshAllEventPages = [] { CurrentMap().RefreshAllEventPages(); };
    links.EventRefreshRequested = [] { return CurrentMap().EventRefreshRequested != 0; };
    links.RequestEventRefresh = [] { CurrentMap().EventRefreshRequested = 1; };
    // A source connected before this wiring (a test's scripted starts) is asked first.
    links.TakeStartedMapEvent = [previous = links.TakeStartedMapEvent](StartedMapEvent& started) {
        if (previous && previous(started)) return true;
        for (Game_Event& e : CurrentMap().MapEvents) {
            if (!e.StartRequested || e.IsErasing()) continue;
            if (e.EventStartType != kStartAutoRun) {
                e.ClearEventStart();
                e.TurnToPlayerForEvent();
            }
            started.id = e.Id;
            started.commands = e.Commands;
            return true;
        }
        return false;
    };
    links.MapEventExists = [](int32_t id) { return FindMapEvent(id) != nullptr; };
    links.RestoreEventDirection = [](int32_t id) {
        if (Game_Event* e = FindMapEvent(id)) e->RestoreEventDirection();
    };
    links.CharacterHasForcedRoute = [](Game_EventInterpreter& interpreter, int32_t operand) {
        int32_t id = interpreter.GetOperandValue(operand);
        if (id == -1) id = interpreter.map_event_id;
        const Game_Character* c = FindCharacter(id);
        return c != nullptr && c->ForcedRoute != 0;
    };
    links.AnyForcedRoute = AnyForcedRoute;
    links.ClearForcedRoutes = [] {
        Game_Player& player = Player();
        player.ForcedRoute = 0;
        for (Game_Character& f : player.Followers) f.ForcedRoute = 0;
        for (Game_Event& e : CurrentMap().MapEvents) e.ForcedRoute = 0;
    };
    links.IsMapScrolling = [] { return CurrentMap().IsMapScrolling(); };
}
