/*
 * Runs an interpreter's command list from its current line until a command ends the turn, the list
 * ends, a reset is flagged, or the per-frame command limit is reached. The precompiler's forms run
 * inline once CarriesFormData has checked their jump targets and cell pointers. The control-flow
 * and variable codes call their own functions, and every other code is looked up in the table
 * handed over by UseCommandTable. Jumps write a target into in.Line, and loops keep their counts
 * on in.LoopCounts and in.LoopIndents. Branches keep their state in the slot of the command's
 * indent.
 */
#include "interpreter/dispatch/dispatch_command.h"

#include <vector>

#include "core/game_state.h"
#include "interpreter/control/control_flow.h"
#include "interpreter/dispatch/handler_table.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/precompiler/database_cell_forms.h"
#include "interpreter/variables/variable_operation.h"

namespace {

// The branch-state value that marks a case of the branch at this indent as taken.
constexpr int32_t kCaseEntered = -100;

// The handlers handed down by the program's start-up; none until then.
constinit CommandTable handed_table;

// Keeps the low 32 bits as a signed value, so 2147483647 + 1 gives -2147483648 instead of
// overflowing.
int32_t Wrap(int64_t v) {
    return int32_t(uint32_t(uint64_t(v)));
}

// Each stack is popped only when it is not empty, so a break outside any loop changes nothing.
void PopLoop(Game_EventInterpreter& in) {
    if (!in.LoopIndents.empty()) in.LoopIndents.pop_back();
    if (!in.LoopCounts.empty()) in.LoopCounts.pop_back();
}

// What a precompiled form reads besides its cells' values: this many jump targets, this many
// cell slots of which the first `set_cells` must point somewhere.
struct FormData {
    // Each count is a minimum; a command may carry more than its form reads.
    uint8_t targets;
    uint8_t cells;
    uint8_t set_cells;
};

constexpr FormData kOneJump{1, 0, 0};
constexpr FormData kTwoJumps{2, 0, 0};
constexpr FormData kComparison{11, 2, 2};
constexpr FormData kArithmetic{0, 3, 3};
constexpr FormData kDatabaseCell{5, 4, 3};

// The one check of a precompiled command's data: a command whose precompiled data is short (a
// damaged list) runs nothing rather than reading past it.
template <const FormData& form>
bool CarriesFormData(const EventCommand& command) {
    if (command.OptimisedTargets().size() < form.targets) return false;
    const auto cells = command.OptimisedCells();
    if (cells.size() < form.cells) return false;
    // Only the first set_cells pointers are dereferenced unconditionally; a database cell form may
    // leave its fourth cell null.
    for (size_t i = 0; i < form.set_cells; ++i) {
        if (cells[i] == nullptr) return false;
    }
    return true;
}

// The operands arrive widened to 64 bits, so the sum, difference or product is exact before
// wrapping; 65536 * 65536 is 2^32 and wraps to 0.
int32_t Combine(int32_t combination, int64_t y, int64_t z) {
    switch (combination) {
        case 0:
            return Wrap(y + z);
        case 1:
            return Wrap(y - z);
        default:
            return Wrap(y * z);
    }
}

// The precompiler's codes, each checked by CarriesFormData for the data its form reads.
void RunOptimisedCode(Game_EventInterpreter& in, const EventCommand& command, int32_t code) {
    const auto t = command.OptimisedTargets();
    switch (static_cast<CommandCode>(code)) {
        case CommandCode::kCommentRun:
        case CommandCode::kEmptyCountedLoop:
        case CommandCode::kEndlessLoopEnd:
            if (!CarriesFormData<kOneJump>(command)) return;
            in.Line = t[0];
            return;
        case CommandCode::kBreakLoopLinked:
            if (!CarriesFormData<kOneJump>(command)) return;
            in.Line = t[0];
            PopLoop(in);
            return;
        case CommandCode::kContinueLoopLinked:
            if (!CarriesFormData<kTwoJumps>(command)) return;
            // A count above zero means another pass: it is counted down and control jumps back. At
            // zero or with no loop open, control jumps past the loop and its records are popped.
            if (!in.LoopCounts.empty() && in.LoopCounts.back() > 0) {
                in.Line = t[0];
                in.LoopCounts.back() -= 1;
            } else {
                in.Line = t[1];
                PopLoop(in);
            }
            return;
        case CommandCode::kCountedLoopEnd:
            if (!CarriesFormData<kOneJump>(command)) return;
            // An exhausted or missing count pops the loop and falls through to the next line;
            // otherwise the count drops by one and the loop repeats from t[0].
            if (in.LoopCounts.empty() || in.LoopCounts.back() < 1) {
                PopLoop(in);
            } else {
                in.LoopCounts.back() -= 1;
                in.Line = t[0];
            }
            return;
        case CommandCode::kElseCaseLinked: {
            if (!CarriesFormData<kTwoJumps>(command)) return;
            int32_t& state = in.BranchStateAt(command.Indent);
            // The state of this indent is compared with argument 1. On a match the case is entered
            // and marked kCaseEntered. Otherwise t[1] - 1 makes the next increment land on the
            // command at t[1] itself.
            if (state == CommandArg(command, 1)) {
                state = kCaseEntered;
            } else {
                in.Line = t[1] - 1;
            }
            return;
        }
        case CommandCode::kDatabaseCellWrite:
        case CommandCode::kDatabaseCellRead:
            if (CarriesFormData<kDatabaseCell>(command)) RunDatabaseCellForm(in, command);
            return;
        default:
            break;
    }
    if (CodeIn(code, CommandCode::kCompareFirst, CommandCode::kCompareLast)) {
        if (!CarriesFormData<kComparison>(command)) return;
        // The branch is marked entered before the test. A holding comparison continues after t[6]
        // and a failing one after t[10], the only two of the eleven targets this form uses.
        in.BranchStateAt(command.Indent) = kCaseEntered;
        const auto cells = command.OptimisedCells();
        const bool holds =
            CompareNumbers(code - ToInt(CommandCode::kCompareFirst), *cells[0], *cells[1]);
        in.Line = holds ? t[6] : t[10];
        return;
    }
    // The arithmetic forms: kArithmeticFirst + 10 * assignment + combination.
    if (!CodeIn(code, CommandCode::kArithmeticFirst, CommandCode::kArithmeticLast) ||
        !CarriesFormData<kArithmetic>(command)) {
        return;
    }
    // For example, operation 12 gives assign 1 and combination 2, so x becomes x + y * z;
    // operation 30 gives x * (y + z).
    const int32_t operation = code - ToInt(CommandCode::kArithmeticFirst);
    const int32_t assign = operation / 10;
    const int32_t combination = operation % 10;
    // A combination digit above 2 leaves x unchanged.
    if (combination > 2) return;
    const auto cells = command.OptimisedCells();
    int32_t& x = *cells[0];
    const int32_t w = Combine(combination, *cells[1], *cells[2]);
    switch (assign) {
        case 0:
            x = w;
            break;
        case 1:
            x = Wrap(int64_t(x) + w);
            break;
        case 2:
            x = Wrap(int64_t(x) - w);
            break;
        case 3:
            x = Wrap(int64_t(x) * w);
            break;
        // For example, -2147483648 / -1 is 2147483648 in 64 bits and wraps back to -2147483648.
        case 4:
            // Written only where the divisor cannot be 0; a 0 or the wrapping quotient is
            // still kept from trapping.
            if (w != 0) x = Wrap(int64_t(x) / w);
            break;
        default:
            break;
    }
}

}  // namespace

void UseCommandTable(const CommandTable& table) {
    // The table keeps only spans, so the arrays it names must stay alive while interpreters run.
    handed_table = table;
}

bool DispatchCommand(Game_EventInterpreter& in) {
    GameState& game = Game();
    SystemControl& control = game.control;
    RunControl& run = game.run;
    // The line is stepped back because the loop adds one before reading, so the first command run
    // is the one at the current line.
    in.Line -= 1;
    // The counter lives in the game's shared control state, so a counter already at the limit
    // returns before this interpreter runs anything.
    if (control.CommandCounter >= kCommandLimitPerFrame) return true;
    for (;;) {
        if (control.ResetFlag != 0) return true;
        in.Line += 1;
        // RunningLine is the line that FormatOriginSuffix reports in the debug watch lines.
        run.RunningLine = in.Line;
        const std::vector<EventCommand>* list = in.CommandList;
        if (list == nullptr) return true;
        if (in.Line < 0 || size_t(in.Line) >= list->size()) {
            // A list that lacks its end command ends where it runs out.
            in.CurrentCommand = nullptr;
            in.EndCommandList();
            return true;
        }
        const EventCommand& command = (*list)[size_t(in.Line)];
        in.CurrentCommand = &command;
        const int32_t code = command.Code();
        // The precompiler's forms first: a precompiled list is mostly made of them, and they
        // would otherwise pass every case of the switch.
        if (code >= ToInt(CommandCode::kFirstPrecompiled)) {
            // A precompiled form never ends the dispatch; when its data is short it does nothing
            // and the loop moves on.
            RunOptimisedCode(in, command, code);
        } else {
            switch (static_cast<CommandCode>(code)) {
                case CommandCode::kEndOfList:
                    in.EndCommandList();
                    return true;
                case CommandCode::kBlank:
                case CommandCode::kComment:
                case CommandCode::kLabel:
                    break;
                case CommandCode::kConditionNumber:
                    ConditionNumberCommand(in);
                    break;
                case CommandCode::kConditionString:
                    ConditionStringCommand(in);
                    break;
                case CommandCode::kVariableOperation:
                    VariableOperationCommand(in);
                    break;
                case CommandCode::kLoopStart:
                    LoopStartCommand(in);
                    break;
                case CommandCode::kBreakLoop:
                    BreakLoopCommand(in);
                    break;
                case CommandCode::kContinueLoop:
                    ContinueLoopCommand(in);
                    break;
                case CommandCode::kLoopCount:
                    LoopCountCommand(in);
                    break;
                case CommandCode::kJumpToLabel:
                    JumpToLabel(in);
                    break;
                case CommandCode::kBranchCase:
                case CommandCode::kElseCase:
                    EnterBranchCase(in);
                    break;
                case CommandCode::kSimpleCase:
                case CommandCode::kSimpleElseCase:
                    EnterSimpleCase(in);
                    break;
                case CommandCode::kLoopEnd:
                    LoopEndCommand(in);
                    break;
                case CommandCode::kBranchEnd:
                    EndBranch(in);
                    break;
                default:
                    if (const CommandHandlerEntry* entry = handed_table.Find(code)) {
                        // A handler that may end the turn returns its result at once, before the
                        // command counter counts it; a runs-on handler's result is ignored.
                        if (entry->kind == HandlerKind::kMayEndTurn) return entry->handler(in);
                        entry->handler(in);
                    }
                    break;
            }
        }
        // Every command run here counts toward kCommandLimitPerFrame, blanks and unhandled codes
        // included, so reaching the limit returns true without running more.
        control.CommandCounter += 1;
        if (control.CommandCounter >= kCommandLimitPerFrame) return true;
    }
}
