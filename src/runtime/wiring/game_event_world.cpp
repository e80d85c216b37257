/*
 * Supplies the interpreters' EventWorld as a single function-local GameWorld. Most of its
 * overrides forward to the map, event, forced-route and download functions of the same name, so
 * the interpreter layer reaches them only through the EventWorld interface.
 */
#include "runtime/wiring/game_event_world.h"

#include "core/game_state.h"
#include "interpreter/interpreter/event_world.h"
#include "map/current_map/game_current_map.h"
#include "map/event/forced_routes.h"
#include "map/event/main_event_schedule.h"
#include "map/event/map_event_pages.h"
#include "map/event/map_interpreters.h"
#include "net/services/download_services.h"
#include "presentation/services/presentation_services.h"
#include "presentation/transition/screen_transition.h"

namespace {

class GameWorld final : public EventWorld {
  public:
    // The current map keeps its place for the whole run.
    GameWorld() : EventWorld(CurrentMap().EventRefreshRequested) {}

    int32_t CurrentMapNumber() override { return CurrentMap().MapId; }
    void PickNextEvent(Game_EventInterpreter& main) override { PickNextMainEvent(main); }
    bool TurnMapEventBack(int32_t id) override { return ::TurnMapEventBack(id); }
    bool CopyMapEventPage(int32_t id, int32_t page, std::vector<EventCommand>& commands) override {
        return ::CopyMapEventPage(id, page, commands);
    }
    void RequestMapEventStart(int32_t id, int32_t page) override {
        ::RequestMapEventStart(id, page);
    }
    void ForEachMapInterpreter(const std::function<void(Game_EventInterpreter&)>& visit) override {
        ::ForEachMapInterpreter(visit);
    }

    bool IsDownloadRunning(int32_t job_number) override { return ::IsDownloadRunning(job_number); }
    bool HasForcedRoute(int32_t id) override { return ::HasForcedRoute(id); }
    bool AnyForcedRoute() override { return ::AnyForcedRoute(); }
    bool IsMapScrolling() override { return CurrentMap().IsMapScrolling(); }

    // Undoes what an externally ended main event waited on. The message and choice windows close
    // only if it waited for a window, the transition is cancelled only while it blocks the game,
    // and forced routes clear only if it waited for them.
    void BreakOffMainEvent(bool waited_for_window, bool waited_for_routes) override {
        if (waited_for_window) {
            CloseMessageWindow();
            CloseChoiceWindow();
        }
        if (Game().control.Transition.BlocksGame()) CancelTransition();
        if (waited_for_routes) ClearForcedRoutes();
    }
};

}  // namespace

// Built on the first call, which reads CurrentMap() at that point; every later call returns the
// same object.
EventWorld& GameEventWorld() {
    static GameWorld world;
    return world;
}
