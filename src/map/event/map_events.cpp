// The map's side of the interpreters' questions about the current map and its characters
// (declared in interpreter/services/map_events.h).

#include "interpreter/services/map_events.h"

#include "interpreter/interpreter/game_event_interpreter.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"

int32_t CurrentMapNumber() {
    return CurrentMap().MapId;
}

void RequestEventRefresh() {
    // Only sets the flag. The pages are refreshed when the main interpreter next picks its list,
    // or when RefreshAllEventPages is called.
    CurrentMap().EventRefreshRequested = 1;
}

bool EventRefreshRequested() {
    return CurrentMap().EventRefreshRequested != 0;
}

void RefreshAllEventPages() {
    CurrentMap().RefreshAllEventPages();
}

// Takes the first event in map order whose flag is set and that is not being erased. A
// non-auto-run event has its flag cleared and turns to the player. The event's Commands are copied
// into `started`.
bool TakeStartedMapEvent(StartedMapEvent& started) {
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
}

bool MapEventExists(int32_t id) {
    return FindMapEvent(id) != nullptr;
}

void RestoreEventDirection(int32_t id) {
    if (Game_Event* e = FindMapEvent(id)) e->RestoreEventDirection();
}

bool CharacterHasForcedRoute(Game_EventInterpreter& interpreter, int32_t operand) {
    int32_t id = interpreter.GetOperandValue(operand);
    // An operand value of -1 names the event this interpreter runs for.
    if (id == -1) id = interpreter.ThisMapEventId;
    const Game_Character* c = FindCharacter(id);
    // An id with no character counts as having no forced route.
    return c != nullptr && c->ForcedRoute != 0;
}

// Checks the player, then each follower, then each map event, and answers true at the first forced
// route it finds.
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

// Clears the forced route of every character these groups hold: the player, its followers and the
// map events.
void ClearForcedRoutes() {
    Game_Player& player = Player();
    player.ForcedRoute = 0;
    for (Game_Character& f : player.Followers) f.ForcedRoute = 0;
    for (Game_Event& e : CurrentMap().MapEvents) e.ForcedRoute = 0;
}

bool IsMapScrolling() {
    return CurrentMap().IsMapScrolling();
}
