#pragma once

// The handlers of the commands that the dispatch does not run itself. The library that defines
// them (the commands, above the subsystems the handlers act on) hands its table down to the
// interpreter once at start-up, so the interpreter links and runs without it: a program that
// hands no table runs the control flow and the variables, and every other command runs nothing.
// A code that has no entry runs nothing and the dispatch goes on with the next command, so every
// command list runs whatever it holds.

#include <cstdint>
#include <span>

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

// A dense index from codes to entries: the dispatch looks a code up every time it meets one, so
// a lookup is one bounds check and two reads.
class CommandTable {
  public:
    // No handler for any code.
    constexpr CommandTable() = default;
    // `index[code - first_code]` is the place of the code's entry in `entries`, or -1.
    constexpr CommandTable(int32_t first_code, std::span<const int16_t> index,
                           std::span<const CommandHandlerEntry> entries)
        : first_code_(first_code), index_(index), entries_(entries) {}

    // The entry of `code`, or null when no handler runs it.
    const CommandHandlerEntry* Find(int32_t code) const {
        // Codes below the first wrap around to large offsets and fail the one check.
        const uint32_t offset = uint32_t(code) - uint32_t(first_code_);
        if (offset >= index_.size()) return nullptr;
        const int16_t at = index_[offset];
        return at < 0 ? nullptr : &entries_[size_t(at)];
    }

  private:
    int32_t first_code_ = 0;
    std::span<const int16_t> index_;
    std::span<const CommandHandlerEntry> entries_;
};

// The table the dispatch looks codes up in from now on. The table must outlive every run of the
// interpreter; the commands library's table is constant data.
void UseCommandTable(const CommandTable& table);
