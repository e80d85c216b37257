// The interpreter linked alone (the fuzz CMakeLists gives this target the interpreter and the
// libraries below it only) runs arbitrary command lists: unbalanced branches and loops, jumps to
// missing labels, operands that name any place of the variable space, the precompiler's own
// codes without their data. Each list runs, plain and precompiled, for a few frames' turns;
// nothing may read outside a list or a store, and every turn must end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/errors/error_box.h"
#include "core/game_state.h"
#include "data/common/common_event.h"
#include "data/events/command_code.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/precompiler/common_event_accelerator.h"
#include "interpreter/variables/variable_ids.h"

namespace {

// The bytes of the input, read front to back; 0 once they run out.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int32_t Word() {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) word = (word << 8) | Byte();
        return int32_t(word);
    }
};

// The codes the interpreter runs itself, the ones it hands to a command table, and the
// precompiler's forms; a code byte past the table picks a number of its own.
constexpr CommandCode kCodes[] = {
    CommandCode::kEndOfList,
    CommandCode::kBlank,
    CommandCode::kComment,
    CommandCode::kConditionNumber,
    CommandCode::kConditionString,
    CommandCode::kVariableOperation,
    CommandCode::kStringOperation,
    CommandCode::kVariableOperationPlus,
    CommandCode::kLoopStart,
    CommandCode::kBreakLoop,
    CommandCode::kStopEvent,
    CommandCode::kContinueLoop,
    CommandCode::kLoopCount,
    CommandCode::kCallEvent,
    CommandCode::kLabel,
    CommandCode::kJumpToLabel,
    CommandCode::kBranchCase,
    CommandCode::kSimpleCase,
    CommandCode::kElseCase,
    CommandCode::kSimpleElseCase,
    CommandCode::kLoopEnd,
    CommandCode::kBranchEnd,
    CommandCode::kDebugText,
    CommandCode::kEndMainEvent,
    CommandCode::kCommentRun,
    CommandCode::kCompareFirst,
    CommandCode::kCompareLast,
    CommandCode::kBreakLoopLinked,
    CommandCode::kContinueLoopLinked,
    CommandCode::kEmptyCountedLoop,
    CommandCode::kArithmeticFirst,
    CommandCode::kArithmeticLast,
    CommandCode::kDatabaseCellWrite,
    CommandCode::kDatabaseCellRead,
    CommandCode::kElseCaseLinked,
    CommandCode::kEndlessLoopEnd,
    CommandCode::kCountedLoopEnd,
};

// The places of the variable space an operand may name, by a byte: a small literal, or a base
// of the variable space plus an offset.
int32_t Operand(Reader& in) {
    using namespace variable_ids;
    static constexpr int32_t kBases[] = {
        kMapSelfBase,      kRelativeMapSelfBase,   kRelativeCommonSelfBase,
        kNumberSetBase,    kStringVariableBase,    kRandomBase,
        kSystemValueBase,  kMapEventAttributeBase, kRelativeAttributeBase,
        kSystemStringBase, kCommonSelfBase,        kUserDbBase,
        kVariableDbBase,   kSystemDbBase,
    };
    const uint8_t kind = in.Byte();
    if (kind < 128) return int32_t(kind) - 64;
    if (kind == 255) return in.Word();
    const int32_t base = kBases[kind % std::size(kBases)];
    return base + int32_t(in.Byte()) * 7 + int32_t(in.Byte());
}

std::vector<EventCommand> CommandList(Reader& in) {
    std::vector<EventCommand> commands;
    while (in.More() && commands.size() < 64) {
        EventCommand command;
        const uint8_t code = in.Byte();
        command.IntArgs.push_back(code < std::size(kCodes) ? ToInt(kCodes[code])
                                                           : int32_t(code) * 4);
        command.Indent = int8_t(in.Byte() % 8);
        const int args = in.Byte() % 8;
        for (int i = 0; i < args; ++i) command.IntArgs.push_back(Operand(in));
        commands.push_back(std::move(command));
    }
    commands.push_back(EventCommand{});
    commands.back().IntArgs = {ToInt(CommandCode::kEndOfList)};
    return commands;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048) return 0;  // long inputs only slow the search down
    // An error the game reports is logged, neither drawn nor waited on.
    ErrorBox().Draw = [](const std::string&, const std::string&, const std::string&) {};
    ErrorBox().Wait = [] {};
    Reader in{data, size};
    const bool precompiled = (in.Byte() & 1) != 0;
    Game().ResetAll();
    CommonEventList& events = GameCommonEvents();
    events.Events.resize(2);
    events.Events[0].Commands = CommandList(in);
    events.Events[1].Commands = CommandList(in);
    ReplaceInterpreterRecords();
    if (precompiled) PrecompileCommonEvents(GameVariables());
    Game_EventInterpreter interpreter;
    interpreter.InitInterpreter(false);
    interpreter.SetupInterpreter(&events.Events[0].Commands, -1, 0);
    for (int turn = 0; turn < 4 && interpreter.IsInterpreterRunning(); ++turn) {
        Game().control.RunState = 1;
        // A turn of an endless loop ends after this many commands, not the frame's millions.
        Game().control.CommandCounter = kCommandLimitPerFrame - 20'000;
        interpreter.RunInterpreter();
    }
    interpreter.PrepareToDrop();
    return 0;
}
