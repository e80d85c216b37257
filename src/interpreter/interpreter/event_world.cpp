#include "interpreter/interpreter/event_world.h"

#include "interpreter/interpreter/game_event_interpreter.h"

namespace {

// No map is set up: nothing on a map exists, moves or downloads, and nothing holds the main
// event but the interpreter itself.
// Without a map nothing reads the refresh request.
uint8_t unread_refresh_request = 0;

class MaplessWorld final : public EventWorld {
  public:
    MaplessWorld() : EventWorld(unread_refresh_request) {}

    int32_t CurrentMapNumber() override { return -1; }
    void PickNextEvent(Game_EventInterpreter& main) override {
        if (main.StartRequestedCommonEvent()) return;
        main.StartAutoRunCommonEvent();
    }
    bool TurnMapEventBack(int32_t) override { return false; }
    bool CopyMapEventPage(int32_t, int32_t, std::vector<EventCommand>&) override { return false; }
    void RequestMapEventStart(int32_t, int32_t) override {}
    void ForEachMapInterpreter(const std::function<void(Game_EventInterpreter&)>&) override {}

    bool IsDownloadRunning(int32_t) override { return false; }
    bool HasForcedRoute(int32_t) override { return false; }
    bool AnyForcedRoute() override { return false; }
    bool IsMapScrolling() override { return false; }

    void BreakOffMainEvent(bool, bool) override {}
};

MaplessWorld mapless_world;

}  // namespace

namespace event_world_detail {
EventWorld* connected = &mapless_world;
}  // namespace event_world_detail

void ConnectEventWorld(EventWorld* world) {
    event_world_detail::connected = world != nullptr ? world : &mapless_world;
}
