#pragma once

// What the interpreters ask of the current map and its characters: the event pages' refresh,
// the map events that asked to be run, forced routes and the scroll. The interpreter library
// sits below the map, which holds interpreters of its own, so these are declared here and
// defined by the map library (map/event/map_events.cpp); the interpreter's CMakeLists puts the
// map after it on every link line. They act on the current map as it stands: with no map set
// up there are no map events, no characters with routes and nothing scrolls.

#include <cstdint>

// The number of the current map; -1 while none is set up.
int32_t CurrentMapNumber();

// Asks for a refresh of the event pages after this frame's interpreters ran.
void RequestEventRefresh();
