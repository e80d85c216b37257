#pragma once

// What is left of the table through which code of the interpreter reaches the subsystems above
// it (the watches). The interpreter's run loop and its system values ask the map, the screen, the
// fonts and the downloads through the services of interpreter/services/ instead. Each entry is
// filled when the runtime is wired together and goes once its last caller calls the subsystem
// itself.

#include <cstdint>
#include <functional>
#include <string>

class Game_EventInterpreter;

struct InterpreterLinks {
    // --- watches
    // Write a watch line for a store of a number or a text into `id` (absolute) when the debug
    // window watches it; called before the value is stored.
    std::function<void(Game_EventInterpreter& interpreter, int32_t id, int32_t value)>
        WatchNumberStore;
    std::function<void(Game_EventInterpreter& interpreter, int32_t id, const std::string& text)>
        WatchTextStore;
};

// The links as a process starts with them.
InterpreterLinks DefaultInterpreterLinks();
// The links of this process (inline: a store of a variable passes its watch link).
inline InterpreterLinks& Links() {
    // Wiring between the libraries, like the frame loop's hooks: it holds no game state.
    static InterpreterLinks links = DefaultInterpreterLinks();
    return links;
}
// Puts every link back to its default.
void ResetLinks();
