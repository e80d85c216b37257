#pragma once

// Extra common-event files: a call by a name that holds ".common" loads that file once (relative
// to the program folder), appends its common events to the loaded list and names its first
// common event by the file name. Loading is refused in interpreters that are not the main
// interpreter's (parallel events and map-event calls).

#include <cstdint>
#include <functional>
#include <string>

class Game_EventInterpreter;

// The id of the first common event of the extra file `name`, loading it when the list does not
// hold it yet; -1 when it is refused, missing or damaged (each reported but the missing file).
int32_t CallExtraCommonFile(Game_EventInterpreter& interpreter, const std::string& name);

// Every interpreter of the running game, children included: the main interpreter, the parallel
// common events and the interpreters the map holds.
void ForEachInterpreter(const std::function<void(Game_EventInterpreter&)>& visit);
