#pragma once

// Handlers of the commands that the dispatch does not run itself. The table of handlers is
// defined in commands/command_table.cpp, in the library above the subsystems that the
// handlers act on (pictures, sound, saves, the map): the dispatch looks a code up there and
// calls the handler, which calls those subsystems directly. A code that has no entry runs
// nothing and the dispatch goes on with the next command, so every command list runs whatever
// it holds.

#include <cstdint>

#include "data/events/command_code.h"

class Game_EventInterpreter;

enum class HandlerKind : uint8_t {
    // The dispatch goes straight on with the next command.
    kRunsOn,
    // The handler's result ends the dispatch: true goes on after the waits are checked again,
    // false ends the interpreter's turn for this frame.
    kMayEndTurn,
};

using CommandHandler = bool (*)(Game_EventInterpreter& interpreter);

struct CommandHandlerEntry {
    CommandCode code = CommandCode::kBlank;
    HandlerKind kind = HandlerKind::kRunsOn;
    CommandHandler handler = nullptr;
};

// The entry of `code`, or null when no handler runs it. Defined with the table
// (commands/command_table.cpp), which every program that runs the interpreter links.
const CommandHandlerEntry* FindCommandHandler(int32_t code);
