#pragma once

// The dispatch runs the commands of one interpreter from its current line: it selects each
// command's handler by its code and either goes straight on with the next command (continuing
// handlers, codes without a handler, the precompiler's optimised codes) or ends the call with
// an ending handler's result. True lets the run loop advance the line and go on in the same
// frame; false ends the interpreter's turn for this frame.

#include <cstdint>

class Game_EventInterpreter;

// Called by the run loop with a running interpreter only.
bool DispatchCommand(Game_EventInterpreter& interpreter);
