#pragma once

// The interpreters the current map's events hold (their parallel pages), for the walk over
// every running interpreter.

#include <functional>

class Game_EventInterpreter;

// Calls `visit` for every interpreter that the current map's events hold, children not
// included.
void ForEachMapInterpreter(const std::function<void(Game_EventInterpreter&)>& visit);
