#include "interpreter/dispatch/dispatch_command.h"

#include <vector>

#include "core/game_state.h"
#include "interpreter/commands/control_flow.h"
#include "interpreter/commands/variable_operation.h"
#include "interpreter/dispatch/command_table.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/precompiler/database_cell_forms.h"

namespace {

constexpr int32_t kCaseEntered = -100;

int32_t Wrap(int64_t v) {
    return int32_t(uint32_t(uint64_t(v)));
}

void PopLoop(Game_EventInterpreter& in) {
    if (!in.LoopIndents.empty()) in.LoopIndents.pop_back();
    if (!in.LoopCounts.empty()) in.LoopCounts.pop_back();
}

bool CellsPresent(const EventCommand& command, size_t count) {
    if (command.OptimisedCells.size() < count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (command.OptimisedCells[i] == nullptr) return false;
    }
    return true;
}

// The precompiler's codes. Each one's targets and cells are checked before use: a command whose
// precompiled data is short runs nothing.
void RunOptimisedCode(Game_EventInterpreter& in, const EventCommand& command, int32_t code) {
    const auto& t = command.OptimisedTargets;
    switch (code) {
        case 103000:
        case 179000:
        case 498000:
            if (!t.empty()) in.Line = t[0];
            return;
        case 171000:
            if (t.empty()) return;
            in.Line = t[0];
            PopLoop(in);
            return;
        case 176000:
            if (t.size() < 2) return;
            if (!in.LoopCounts.empty() && in.LoopCounts.back() > 0) {
                in.Line = t[0];
                in.LoopCounts.back() -= 1;
            } else {
                in.Line = t[1];
                PopLoop(in);
            }
            return;
        case 498001:
            if (t.empty()) return;
            if (in.LoopCounts.empty() || in.LoopCounts.back() < 1) {
                PopLoop(in);
            } else {
                in.LoopCounts.back() -= 1;
                in.Line = t[0];
            }
            return;
        case 420000: {
            if (t.size() < 2) return;
            int32_t& state = in.BranchStateAt(command.Indent);
            if (state == CommandArg(command, 1)) {
                state = kCaseEntered;
            } else {
                in.Line = t[1] - 1;
            }
            return;
        }
        default:
            break;
    }
    if (code >= 111000 && code <= 111006) {
        if (t.size() < 11 || !CellsPresent(command, 2)) return;
        in.BranchStateAt(command.Indent) = kCaseEntered;
        const bool holds =
            CompareNumbers(code - 111000, *command.OptimisedCells[0], *command.OptimisedCells[1]);
        in.Line = holds ? t[6] : t[10];
        return;
    }
    if (code >= 250100 && code <= 250199) {
        RunDatabaseCellForm(in, command);
        return;
    }
    if (code >= 210000 && code <= 210041) {
        if (!CellsPresent(command, 3)) return;
        const int32_t operation = code - 210000;
        const int32_t assign = operation / 10;
        const int32_t combine = operation % 10;
        int32_t& x = *command.OptimisedCells[0];
        const int64_t y = *command.OptimisedCells[1];
        const int64_t z = *command.OptimisedCells[2];
        int32_t w = 0;
        switch (combine) {
            case 0:
                w = Wrap(y + z);
                break;
            case 1:
                w = Wrap(y - z);
                break;
            case 2:
                w = Wrap(y * z);
                break;
            default:
                return;
        }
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
            case 4:
                // Written only where the divisor cannot be 0; a 0 or the wrapping quotient is
                // still kept from trapping.
                if (w != 0) x = Wrap(int64_t(x) / w);
                break;
            default:
                break;
        }
    }
}

}  // namespace

bool DispatchCommand(Game_EventInterpreter& in) {
    GameState& game = Game();
    SystemControl& control = game.control;
    RunControl& run = game.run;
    in.Line -= 1;
    if (control.CommandCounter >= kCommandLimitPerFrame) return true;
    for (;;) {
        if (control.ResetFlag != 0) return true;
        in.Line += 1;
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
        switch (code) {
            case -1:
                in.EndCommandList();
                return true;
            case 0:
            case 103:
            case 212:
                break;
            case 111:
                ConditionNumberCommand(in);
                break;
            case 112:
                ConditionStringCommand(in);
                break;
            case 121:
                VariableOperationCommand(in);
                break;
            case 170:
                LoopStartCommand(in);
                break;
            case 171:
                BreakLoopCommand(in);
                break;
            case 176:
                ContinueLoopCommand(in);
                break;
            case 179:
                LoopCountCommand(in);
                break;
            case 213:
                JumpToLabel(in);
                break;
            case 401:
            case 420:
                EnterBranchCase(in);
                break;
            case 402:
            case 421:
                EnterSimpleCase(in);
                break;
            case 498:
                LoopEndCommand(in);
                break;
            case 499:
                EndBranch(in);
                break;
            default:
                if (code >= 100000) {
                    RunOptimisedCode(in, command, code);
                } else if (const CommandHandlerEntry* entry = FindCommandHandler(code)) {
                    if (entry->kind == HandlerKind::Ending) return entry->handler(in);
                    entry->handler(in);
                }
                break;
        }
        control.CommandCounter += 1;
        if (control.CommandCounter >= kCommandLimitPerFrame) return true;
    }
}
