#pragma once

// What the interpreters ask of the current map and its characters: the event pages' refresh,
// the map events that asked to be run, forced routes and the scroll. The interpreter library
// sits below the map, which holds interpreters of its own, so these are declared here and
// defined by the map library (map/event/map_events.cpp); the interpreter's CMakeLists puts the
// map after it on every link line. They act on the current map as it stands: with no map set
// up there are no map events, no characters with routes and nothing scrolls.

#include <cstdint>
#include <vector>

#include "data/events/event_command.h"

class Game_EventInterpreter;

// The number of the current map; -1 while none is set up.
int32_t CurrentMapNumber();

// Asks for a refresh of the event pages after this frame's interpreters ran.
void RequestEventRefresh();
// Whether a refresh of the event pages was asked for and has not run yet.
bool EventRefreshRequested();
// Refreshes every map event's page and re-evaluates the parallel common events' triggers (with
// no map set up, it only forgets the request).
void RefreshAllEventPages();

// A map event that asked to be run by the main interpreter.
struct StartedMapEvent {
    int32_t id = -1;
    std::vector<EventCommand> commands;  // a copy of its active page's list
};
// The first map event, in the map's order, whose start flag is set and that is not being
// erased: its start flag is cleared (unless it runs automatically), it turns toward the player
// and its list is copied. False when there is none.
bool TakeStartedMapEvent(StartedMapEvent& started);
// Whether the current map has a map event with this id.
bool MapEventExists(int32_t id);
// Turns a map event back to the direction it had before it turned to the player.
void RestoreEventDirection(int32_t id);

// Whether the character that `operand` names (read with the interpreter's operand reader: -1
// this event, -2 the player, -3 to -7 followers, 0 and up a map event) has a forced route.
bool CharacterHasForcedRoute(Game_EventInterpreter& interpreter, int32_t operand);
// Whether the player, a follower or a map event has a forced route.
bool AnyForcedRoute();
// Clears the forced-route flag of the player, every follower and every map event.
void ClearForcedRoutes();
// Whether the map's view is scrolling.
bool IsMapScrolling();
