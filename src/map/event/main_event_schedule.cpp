/*
 * Tries three sources in a fixed order and stops at the first that starts a list: a requested
 * common event, then a requested map event, then an automatic common event. A map event is started
 * on a copy of its active page's commands held by the interpreter.
 */
#include "map/event/main_event_schedule.h"

#include "interpreter/interpreter/game_event_interpreter.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"
#include "map/event/game_event.h"

namespace {

// Starts the first map event that asked to be run; false when none did.
bool StartRequestedMapEvent(Game_EventInterpreter& main) {
    for (Game_Event& e : CurrentMap().MapEvents) {
        if (!e.StartRequested || e.IsErasing()) continue;
        // An auto-run event keeps its flag, so the next pick finds and starts it again for as long
        // as it stays requested.
        if (e.EventStartType != kStartAutoRun) {
            e.ClearEventStart();
            e.TurnToPlayerForEvent();
        }
        // The interpreter runs its own copy, so a later page change on the event leaves the
        // running list as it was.
        main.OwnCommands = e.ActiveCommands();
        main.SetupInterpreter(&main.OwnCommands, e.Id, -1);
        return true;
    }
    return false;
}

}  // namespace

void PickNextMainEvent(Game_EventInterpreter& main) {
    Game_CurrentMap& map = CurrentMap();
    if (map.EventRefreshRequested) map.RefreshAllEventPages();
    if (main.StartRequestedCommonEvent()) return;
    if (StartRequestedMapEvent(main)) return;
    main.StartAutoRunCommonEvent();
}

bool TurnMapEventBack(int32_t id) {
    Game_Event* e = FindMapEvent(id);
    if (e == nullptr) return false;
    e->RestoreEventDirection();
    return true;
}
