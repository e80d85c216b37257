#pragma once

// The interpreters the current map holds (the parallel pages of its map events), for the
// interpreter's walk over every running interpreter. The map sits above the interpreter and
// holds these interpreters itself: this function is defined by the map library
// (map/event/map_interpreters.cpp).

#include <functional>

class Game_EventInterpreter;

// Calls `visit` for every interpreter that the current map's events hold, children not
// included.
void ForEachMapInterpreter(const std::function<void(Game_EventInterpreter&)>& visit);
