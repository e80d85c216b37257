/*
 * Runs branches, loops and jumps on the interpreter's state: the branch state of each indent, the
 * LoopIndents and LoopCounts stacks, and Line, the index of the current command. A condition
 * stores the 1-based number of the first case that holds, or 0 if none does. Each case head
 * compares that number with its own; the matching head enters its body and marks the indent with
 * kCaseEntered, so the heads after it skip. Each open loop has one entry on both stacks, giving
 * its indent and its remaining passes. Going back moves Line to the last earlier command at that
 * indent. Commands that carry precompiled targets jump to stored lines instead of searching.
 */
#include "interpreter/control/control_flow.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"

namespace {

// The branch state once a case has been entered or a branch has ended; case heads at that indent
// compare it with their own case number.
constexpr int32_t kCaseEntered = -100;

bool IsLoopStartCode(int32_t code) {
    return code == CommandCode::kLoopStart || code == CommandCode::kLoopCount ||
           code == CommandCode::kEmptyCountedLoop;
}
// Every linked loop end, and any later form of one.
bool IsLoopEndCode(int32_t code) {
    return code == CommandCode::kLoopEnd ||
           CodeIn(code, CommandCode::kEndlessLoopEnd, CodeAfter(CommandCode::kEndlessLoopEnd, 999));
}

std::string ExpandForInterpreter(Game_EventInterpreter& in, const std::string& text) {
    return ExpandMessageText(GameVariables(), text, in.MapEventId(), in.CommonEventId(), in.MapId);
}

// Each stack is popped only when it holds an entry.
void PopLoop(Game_EventInterpreter& in) {
    if (!in.LoopIndents.empty()) in.LoopIndents.pop_back();
    if (!in.LoopCounts.empty()) in.LoopCounts.pop_back();
}

void PushLoop(Game_EventInterpreter& in, int32_t indent, int32_t count) {
    in.LoopIndents.push_back(indent);
    in.LoopCounts.push_back(count);
}

// Moves Line back to the nearest earlier command with `indent`; false (Line unchanged) when
// there is none.
bool MoveBackToIndent(Game_EventInterpreter& in, int32_t indent) {
    // Without a command list, Line stays as it is.
    if (in.CommandList == nullptr) return false;
    const std::vector<EventCommand>& list = *in.CommandList;
    // Lines past the list's end hold no command; the walk starts below them.
    const int32_t below = int32_t(std::min<int64_t>(in.Line, int64_t(list.size())));
    for (int32_t line = below - 1; line >= 0; --line) {
        if (list[size_t(line)].Indent == indent) {
            in.Line = line;
            return true;
        }
    }
    return false;
}

// Target layout: t[1] is the number of conditions, t[2] to t[5] their comparisons, t[6] to t[9]
// the line for each, and t[10] the line when none holds. Cells holds each condition's two values
// in pairs. Example with two conditions: the first compares cells 0 and 1 and goes to t[6]; the
// second compares cells 2 and 3 and goes to t[7]. The indent is marked entered before the jump,
// whichever line it goes to.
bool PrecompiledConditionHolds(Game_EventInterpreter& in, const EventCommand& command) {
    const auto t = command.OptimisedTargets();
    const auto cells = command.OptimisedCells();
    in.BranchStateAt(command.Indent) = kCaseEntered;
    const int32_t count = t[1];
    for (int32_t i = 0; i < count; ++i) {
        if (CompareNumbers(t[size_t(2 + i)], *cells[size_t(2 * i)], *cells[size_t(2 * i + 1)])) {
            in.Line = t[size_t(6 + i)];
            return true;
        }
    }
    in.Line = t[10];
    return true;
}

// The precompiler's branch form: up to four conditions with their cells and eleven targets.
bool HasPrecompiledCondition(const EventCommand& command) {
    const auto t = command.OptimisedTargets();
    // Accepts only the full target layout and 0 to 4 conditions whose cell pairs are all present;
    // anything else falls back to reading the arguments.
    if (t.size() < 11 || t[1] < 0 || t[1] > 4) return false;
    const auto cells = command.OptimisedCells();
    if (cells.size() < size_t(2 * t[1])) return false;
    for (int32_t i = 0; i < 2 * t[1]; ++i) {
        if (cells[size_t(i)] == nullptr) return false;
    }
    return true;
}

}  // namespace

bool ConditionNumberCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    if (HasPrecompiledCondition(command)) return PrecompiledConditionHolds(in, command);
    // Up to 15 conditions, each taking three arguments from argument 2: the left operand, the
    // right operand, and flags (bit 4 makes the right a literal, the low four bits select the
    // comparison).
    const int32_t count = CommandArg(command, 1) & 15;
    int32_t selected = 0;
    // Every operand is read, also after a condition held: reads of random places advance the
    // generator the same way whichever condition holds.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t left = in.GetOperandValue(CommandArg(command, size_t(2 + 3 * i)));
        const int32_t flags = CommandArg(command, size_t(4 + 3 * i));
        const int32_t right_operand = CommandArg(command, size_t(3 + 3 * i));
        const int32_t right = (flags & 16) != 0 ? right_operand : in.GetOperandValue(right_operand);
        // The first condition that holds wins, numbered from 1; with none the state is 0. Example:
        // if the second and third of three conditions hold, the state is 2.
        if (selected == 0 && CompareNumbers(flags & 15, left, right)) selected = i + 1;
    }
    in.BranchStateAt(command.Indent) = selected;
    return true;
}

bool ConditionStringCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t count = CommandArg(command, 1) & 15;
    int32_t selected = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Each word holds the left string operand in its low 24 bits. Bits 24 to 27, when
        // non-zero, take the right side from the string operand in argument 2 + count + i,
        // otherwise from text i. Bits 28 to 31 select the test.
        const uint32_t word = uint32_t(CommandArg(command, size_t(2 + i)));
        const std::string left = in.GetOperandString(int32_t(word & 0xFFFFFF));
        std::string right = ((word >> 24) & 15) != 0
                                ? in.GetOperandString(CommandArg(command, size_t(2 + count + i)))
                                : std::string(CommandText(command, size_t(i)));
        // The right side is always expanded and the left side never is.
        right = ExpandForInterpreter(in, right);
        bool holds = false;
        switch (word >> 28) {
            case 0:
                holds = left == right;
                break;
            case 1:
                holds = left != right;
                break;
            case 2:
                // Test 2 holds when the right side occurs anywhere in the left, test 3 only when
                // the left starts with it; other tests never hold.
                holds = FindInMessageText(left, right, 0) >= 0;
                break;
            case 3:
                holds = FindInMessageText(left, right, 0) == 0;
                break;
            default:
                break;
        }
        if (selected == 0 && holds) selected = i + 1;
    }
    in.BranchStateAt(command.Indent) = selected;
    return true;
}

bool EnterBranchCase(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const auto t = command.OptimisedTargets();
    const bool has_next_head = t.size() >= 2;
    // A head whose targets start with 2 jumps to line t[1] - 1 without reading or changing the
    // branch state.
    if (has_next_head && t[0] == 2) {
        in.Line = t[1] - 1;
        return true;
    }
    int32_t& state = in.BranchStateAt(command.Indent);
    // On a matching case, the body is entered and the indent is marked, so the later heads skip.
    // Otherwise Line goes to one before the next head's stored line, or the search for the same
    // indent runs when no target is stored.
    if (state == CommandArg(command, 1)) {
        state = kCaseEntered;
    } else if (has_next_head) {
        in.Line = t[1] - 1;
    } else {
        in.SkipToSameIndent();
    }
    return true;
}

bool EnterSimpleCase(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    int32_t& state = in.BranchStateAt(command.Indent);
    if (state == CommandArg(command, 1)) {
        state = kCaseEntered;
    } else {
        in.SkipToSameIndent();
    }
    return true;
}

bool EndBranch(Game_EventInterpreter& in) {
    in.BranchStateAt(in.CurrentCommand->Indent) = kCaseEntered;
    return true;
}

bool LoopStartCommand(Game_EventInterpreter& in) {
    PushLoop(in, in.CurrentCommand->Indent, Game_EventInterpreter::kEndlessLoopCount);
    return true;
}

bool LoopCountCommand(Game_EventInterpreter& in) {
    const int32_t count = in.GetOperandValue(CommandArg(*in.CurrentCommand, 1));
    // The smallest count stays the smallest remaining count instead of wrapping.
    PushLoop(in, in.CurrentCommand->Indent, count < 1 ? -1 : count - 1);
    if (count < 1) ExitLoop(in);
    return true;
}

bool LoopEndCommand(Game_EventInterpreter& in) {
    // A loop end without an open loop: the loop counts as over.
    if (in.LoopCounts.empty()) return true;
    // With no passes left, the loop is popped and execution goes on past its end.
    if (in.LoopCounts.back() <= 0) {
        PopLoop(in);
        return true;
    }
    in.LoopCounts.back() -= 1;
    // When no earlier command has this indent, the loop is dropped and execution goes on past the
    // end.
    if (!MoveBackToIndent(in, in.CurrentCommand->Indent)) PopLoop(in);
    return true;
}

void LoopBack(Game_EventInterpreter& in) {
    // Uses the innermost loop's indent rather than the current command's, so it works from deep
    // inside the body. It does not check the remaining passes; ContinueLoopCommand does that
    // first.
    if (in.LoopIndents.empty() || in.LoopCounts.empty()) return;
    in.LoopCounts.back() -= 1;
    if (!MoveBackToIndent(in, in.LoopIndents.back())) PopLoop(in);
}

void ExitLoop(Game_EventInterpreter& in) {
    if (in.LoopIndents.empty()) return;
    const int32_t indent = in.LoopIndents.back();
    // Looks at the lines after the current one, up to but not including the list's last line, for
    // a loop end at the loop's indent. When none is found, Line and the stacks stay as they are.
    const int32_t last = in.CommandCount() - 1;
    for (int32_t line = in.Line + 1; line < last; ++line) {
        const EventCommand* command = in.CommandAt(line);
        if (IsLoopEndCode(command->Code()) && command->Indent == indent) {
            in.Line = line;
            PopLoop(in);
            return;
        }
    }
}

bool BreakLoopCommand(Game_EventInterpreter& in) {
    ExitLoop(in);
    return true;
}

bool ContinueLoopCommand(Game_EventInterpreter& in) {
    // With no passes left, continuing leaves the loop; otherwise the next pass starts and uses up
    // one pass.
    if (!in.LoopCounts.empty() && in.LoopCounts.back() <= 0) {
        ExitLoop(in);
    } else {
        LoopBack(in);
    }
    return true;
}

bool JumpToLabel(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const auto t = command.OptimisedTargets();
    // Precompiled form: t[1] is the label line and t[2] the number of stack changes, followed by
    // pairs of indent and count, where indent -1 means a pop.
    if (t.size() >= 3 && t[2] >= 0 && t.size() >= size_t(3 + 2 * int64_t(t[2]))) {
        for (int32_t i = 0; i < t[2]; ++i) {
            const int32_t indent = t[size_t(3 + 2 * i)];
            if (indent == -1) {
                PopLoop(in);
            } else {
                PushLoop(in, indent, t[size_t(4 + 2 * i)]);
            }
        }
        in.Line = t[1];
        return true;
    }

    struct OpenLoop {
        int32_t indent;
        bool endless;
    };
    struct Change {
        bool enter;
        OpenLoop loop;
    };
    const std::string name = ExpandForInterpreter(in, std::string(CommandText(command, 0)));
    const int32_t jump_line = in.Line;
    const int32_t count = in.CommandCount();
    std::vector<OpenLoop> walk;
    std::deque<Change> changes;
    int32_t label = -1;
    auto matches = [&](const EventCommand& c) {
        return c.Is(CommandCode::kLabel) &&
               ExpandForInterpreter(in, std::string(CommandText(c, 0))) == name;
    };
    // The first matching label before the jump wins. Each loop start or end between that label and
    // the jump is recorded at the front of the changes, so they run from the jump back to the
    // label: a start there is left with a pop, and an end there is re-entered with a push.
    for (int32_t line = 0; line < jump_line; ++line) {
        const EventCommand& c = *in.CommandAt(line);
        const int32_t code = c.Code();
        if (IsLoopStartCode(code)) {
            walk.push_back({c.Indent, code == CommandCode::kLoopStart});
            if (label >= 0) changes.push_front({false, {}});
        } else if (IsLoopEndCode(code)) {
            if (label >= 0 && !walk.empty()) changes.push_front({true, walk.back()});
            if (!walk.empty()) walk.pop_back();
        } else if (label < 0 && matches(c)) {
            label = line;
        }
    }
    if (label < 0) {
        // Otherwise the first label after the jump is used, and the starts and ends on the way are
        // recorded in order as entries and exits.
        for (int32_t line = jump_line + 1; line < count; ++line) {
            const EventCommand& c = *in.CommandAt(line);
            const int32_t code = c.Code();
            if (IsLoopStartCode(code)) {
                walk.push_back({c.Indent, code == CommandCode::kLoopStart});
                changes.push_back({true, walk.back()});
            } else if (IsLoopEndCode(code)) {
                if (!walk.empty()) walk.pop_back();
                changes.push_back({false, {}});
            } else if (matches(c)) {
                label = line;
                break;
            }
        }
    }
    // With no label of that name, nothing changes and the event goes on.
    if (label < 0) return true;
    for (const Change& change : changes) {
        if (change.enter) {
            PushLoop(in, change.loop.indent,
                     change.loop.endless ? Game_EventInterpreter::kEndlessLoopCount : 0);
        } else {
            PopLoop(in);
        }
    }
    in.Line = label;
    return true;
}
