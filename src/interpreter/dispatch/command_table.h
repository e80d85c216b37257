#pragma once

// Handlers of the commands that the dispatch does not run itself. Each command family adds its
// handlers to the table in command_table.cpp; a code that has no entry runs nothing and the
// dispatch goes on with the next command, so every command list runs whatever it holds.

#include <cstdint>

#include "data/events/command_code.h"

class Game_EventInterpreter;

enum class HandlerKind : uint8_t {
    // The dispatch goes straight on with the next command.
    Continuing,
    // The handler's result ends the dispatch: true goes on after the waits are checked again,
    // false ends the interpreter's turn for this frame.
    Ending,
};

using CommandHandler = bool (*)(Game_EventInterpreter& interpreter);

struct CommandHandlerEntry {
    CommandCode code = CommandCode::kBlank;
    HandlerKind kind = HandlerKind::Continuing;
    CommandHandler handler = nullptr;
};

// The entry of `code`, or null when no handler runs it.
const CommandHandlerEntry* FindCommandHandler(int32_t code);
