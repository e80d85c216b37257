#pragma once

// What an event interpreter needs, while it runs, from the game around it: the current map's
// events, characters and view, the screen's windows and transition, and the downloads. Those are
// held by the libraries above the interpreter, which hold interpreters of their own, so the
// interpreter asks through this one interface and the program connects the running game's world
// once (the runtime's wiring). Until then, and in a program of the interpreter alone, the
// interpreters run in a world without a map: no map events, no characters, nothing scrolls or
// downloads, and the idle main interpreter takes only common events.

#include <cstdint>
#include <functional>
#include <vector>

#include "data/events/event_command.h"

class Game_EventInterpreter;

class EventWorld {
  public:
    virtual ~EventWorld() = default;

    // --- the current map and its events
    // The number of the current map; -1 while none is set up.
    virtual int32_t CurrentMapNumber() = 0;
    // A command ran: the event pages are refreshed before the main interpreter's next choice of
    // work and at the next update of the map. Not virtual: every variable operation asks for it,
    // so it sets the request byte that the world named when it was built.
    void RequestEventRefresh() { *refresh_request_ = 1; }
    // The idle main interpreter (not a child) is handed its next list, if any: the world
    // refreshes the event pages when asked to, then takes a requested common event, a map event
    // that asked to start, or an automatic common event whose condition holds.
    virtual void PickNextEvent(Game_EventInterpreter& main) = 0;
    // The main interpreter's list of map event `id` ended: the event turns back to the
    // direction it had before it turned toward the player. False when the current map has no
    // such event.
    virtual bool TurnMapEventBack(int32_t id) = 0;
    // Copies the commands of page `page` of map event `id` (a negative page: its active page;
    // an event without an active page gives an empty list). False when there is no such page.
    virtual bool CopyMapEventPage(int32_t id, int32_t page,
                                  std::vector<EventCommand>& commands) = 0;
    // Sets the start flag of map event `id` when the current map has it and it has page `page`
    // (a negative page: any).
    virtual void RequestMapEventStart(int32_t id, int32_t page) = 0;
    // Calls `visit` for every interpreter the current map's events hold, children not included.
    virtual void ForEachMapInterpreter(
        const std::function<void(Game_EventInterpreter&)>& visit) = 0;

    // --- what an interpreter waits for
    // Whether the download job with this number (never 0) still runs.
    virtual bool IsDownloadRunning(int32_t job_number) = 0;
    // Whether character `id` (-2 the player, -3 to -7 followers, 0 and up a map event) has a
    // forced route.
    virtual bool HasForcedRoute(int32_t id) = 0;
    // Whether the player, a follower or a map event has a forced route.
    virtual bool AnyForcedRoute() = 0;
    // Whether the map's view is scrolling.
    virtual bool IsMapScrolling() = 0;

    // --- the main event ended from outside
    // Breaks off what the main event held: the message and choice windows close when it (or
    // its child) waited for one, a transition that holds the game ends at once, and the
    // characters' forced routes are cleared when it waited for them.
    virtual void BreakOffMainEvent(bool waited_for_window, bool waited_for_routes) = 0;

  protected:
    // `refresh_request`: the byte the world reads as "refresh the event pages"; it outlives the
    // world.
    explicit EventWorld(uint8_t& refresh_request) : refresh_request_(&refresh_request) {}

  private:
    uint8_t* refresh_request_;
};

namespace event_world_detail {
extern EventWorld* connected;
}  // namespace event_world_detail

// The world the interpreters run in: the connected one, else the world without a map.
inline EventWorld& TheEventWorld() {
    return *event_world_detail::connected;
}
// Connects the running game's world; null goes back to the world without a map. Wiring, not
// game state, so a reset keeps it.
void ConnectEventWorld(EventWorld* world);
