/*
 * Runs four passes over each common event's command list, in a fixed order. The first pass marks
 * runs of skippable commands. The next two link loop starts and ends to continues and breaks, and
 * run only when the first pass saw a loop command. The last pass turns conditions, variable
 * operations, label jumps and database commands into forms that carry target lines and cached
 * storage pointers. A single PassState carries the store and reusable buffers through every list
 * of one run. ResolveVariablePointer maps a variable number to the int it caches.
 */
#include "interpreter/precompiler/common_event_accelerator.h"

#include <array>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "data/common/common_event.h"
#include "data/database/database.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/variable_ids.h"
#include "interpreter/variables/variable_store.h"
#include "messages/message_dictionary.h"

namespace {

using namespace variable_ids;
using CommandList = std::vector<EventCommand>;
using enum CommandCode;

// A second run over precompiled lists takes these forms back to their commands; the last
// comparison form and the division forms beyond them keep their earlier data.
constexpr CommandCode kRecompiledCompareLast = CodeAfter(kCompareFirst, 5);
// PrecompileCommands sends codes from kCompareFirst up to kRecompiledCompareLast back through
// PrecompileCondition, and codes up to kRecompiledArithmeticLast back through PrecompileOperation.
constexpr CommandCode kRecompiledArithmeticLast = CodeAfter(kArithmeticFirst, 43);

// An operand below this value is a literal held in the argument itself; at or above it, the
// operand is a variable number.
constexpr int32_t kLiteralLimit = 1'000'000;
// ResolveVariablePointer treats ids above this value as database cells of the user or system
// database.
constexpr int32_t kCachedCellLimit = 16'000'000;
// Written into a jump's table for each endless loop the jump enters; counted loops get 0 there.
constexpr int32_t kLoopForever = 2'000'000'000;
// Capacity of CaseHeads::heads; a branch with more heads than this stays plain.
constexpr int32_t kCaseHeadsLimit = 5;
// The condition count comes from the low four bits of argument 1, and each condition takes three
// arguments.
constexpr int32_t kConditionsLimit = 4;
// Common events handled between two looks at the window's messages.
constexpr size_t kEventsPerMessageCheck = 40;

// substr clamps to the text, so a text shorter than the prefix compares unequal and gives false.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The command code lives in IntArgs[0]; a command with no arguments is given one so the code has
// somewhere to go.
void SetCode(EventCommand& command, CommandCode code) {
    if (command.IntArgs.empty()) {
        command.IntArgs.push_back(ToInt(code));
    } else {
        command.IntArgs[0] = ToInt(code);
    }
}

// Also accepts the linked form written by an earlier run, so running again over precompiled lists
// still finds the loop.
bool IsLoopStart(int32_t code) {
    return code == kLoopStart || code == kLoopCount || code == kEmptyCountedLoop;
}
bool IsLoopEnd(int32_t code) {
    return code == kLoopEnd || code == kEndlessLoopEnd || code == kCountedLoopEnd;
}
bool IsElseHead(int32_t code) {
    return code == kElseCase || code == kElseCaseLinked;
}

// The storage of argument `index` inside the command (a literal), or null when it lacks it.
int32_t* ArgumentStorage(EventCommand& command, size_t index) {
    // The pointer goes into IntArgs and stays valid only while that vector is not resized.
    return index < command.IntArgs.size() ? &command.IntArgs[index] : nullptr;
}

// The storage of an operand: the argument itself for a literal, else the variable.
int32_t* OperandStorage(VariableStore& store, EventCommand& command, size_t index, int32_t c) {
    const int32_t operand = CommandArg(command, index);
    // Pointing at the argument lets the fast form read a literal and a variable through the same
    // kind of pointer.
    if (operand < kLiteralLimit) return ArgumentStorage(command, index);
    return ResolveVariablePointer(store, operand, c);
}

// The next line after `line` with the same indent; -1 when there is none.
int32_t NextSameIndent(const CommandList& list, int32_t line) {
    // Used to link a plain case head to the next line at its indent, whether that is another head
    // or the branch end.
    const int8_t indent = list[size_t(line)].Indent;
    for (size_t k = size_t(line) + 1; k < list.size(); ++k) {
        if (list[k].Indent == indent) return int32_t(k);
    }
    return -1;
}

// An open loop on the walk of a jump: its indent and whether it runs without end.
struct OpenLoop {
    int32_t indent = 0;
    bool endless = false;
    // Set for a loop end crossed on the way to the label; PrecompileJump then writes the pair -1,
    // -1 into the table.
    bool leave = false;  // a change that leaves the innermost loop
};

// What the passes keep from one list to the next: the containers they fill are made once for
// the whole run, not once per list or per branch.
struct PassState {
    // Created once per PrecompileCommonEvents call; nothing resets condition_failed, so once it is
    // set, conditions in later lists also stay plain.
    PassState(VariableStore& store, bool test_play) : store(store), test_play(test_play) {}

    VariableStore& store;
    bool test_play;
    // Set by the first condition whose operands cannot be cached; later conditions of the same
    // pass stay plain.
    bool condition_failed = false;
    // Reassigned by LinkLoopStarts and again by LinkLoopEnds, so its contents never pass from one
    // list to the next.
    std::vector<int32_t> loops;
    // Rebuilt by each PrecompileJump and copied into the jump by SetOptimisedTargets.
    std::vector<int32_t> jump_targets;
    std::vector<OpenLoop> open_loops;
    std::deque<OpenLoop> loop_changes;
};

// --------------------------------------------------------------------- pass A: comment runs

bool IsSkippable(const EventCommand& command, int32_t code, bool test_play) {
    // Comments and already joined runs are always skippable. Outside test play, debug-text clears
    // and debug texts not starting with "MessageBox:" are skippable too.
    if (code == kComment || code == kCommentRun) return true;
    if (test_play) return false;
    if (code == kClearDebugText) return true;
    return code == kDebugText && !StartsWith(CommandText(command, 0), "MessageBox:");
}

// Whether the loop passes have anything to do in a list: a loop start or end, or a continue
// that an earlier run linked. A break or a continue without them stays as it is.
bool NeedsLoopPasses(int32_t code) {
    return IsLoopStart(code) || IsLoopEnd(code) || code == kContinueLoopLinked;
}

// Returns whether the list holds a command that the loop passes change (NeedsLoopPasses): most
// lists hold none, and are walked once less for it.
bool JoinCommentRuns(CommandList& list, bool test_play) {
    const int32_t size = int32_t(list.size());
    int32_t run = -1;
    bool loops = false;
    for (int32_t line = 0; line < size; ++line) {
        const EventCommand& command = list[size_t(line)];
        const int32_t code = command.Code();
        if (NeedsLoopPasses(code)) loops = true;
        if (IsSkippable(command, code, test_play)) {
            if (run < 0) run = line;
            continue;
        }
        if (run >= 0 && line - run >= 2) {
            SetCode(list[size_t(run)], kCommentRun);
            list[size_t(run)].SetOptimisedTargets({line - 1});
        }
        run = -1;
    }
    return loops;
}

// ------------------------------------------------------------------ passes B and C: loops

void LinkLoopStarts(CommandList& list, std::vector<int32_t>& open) {
    // The -1 sentinel keeps back() valid. A loop end with no open start leaves the sentinel in
    // place instead of popping it.
    open.assign(1, -1);
    for (size_t line = 0; line < list.size(); ++line) {
        EventCommand& command = list[line];
        const int32_t code = command.Code();
        if (IsLoopStart(code)) {
            open.push_back(int32_t(line));
        } else if (IsLoopEnd(code)) {
            // A continue outside any loop sees -1 on top and stays plain.
            if (open.size() > 1) open.pop_back();
        } else if (code == kContinueLoop && open.back() != -1) {
            // The second target is a placeholder that LinkLoopEnds fills with the loop's end line.
            // This pass must run first, because the end pass reverts any linked continue without
            // that second slot.
            command.SetOptimisedTargets({open.back(), 0});
            SetCode(command, kContinueLoopLinked);
        }
    }
}

void LinkLoopEnds(CommandList& list, std::vector<int32_t>& ends) {
    ends.assign(1, -1);
    auto pop = [&ends] {
        const int32_t top = ends.back();
        if (ends.size() > 1) ends.pop_back();
        return top;
    };
    for (size_t at = list.size(); at-- > 0;) {
        EventCommand& command = list[at];
        const int32_t line = int32_t(at);
        const int32_t code = command.Code();
        const int32_t top = ends.back();
        if (IsLoopEnd(code)) {
            ends.push_back(line);
        } else if (code == kContinueLoopLinked) {
            // A continue whose loop end was never found goes back to plain kContinueLoop.
            if (top == -1 || command.OptimisedTargets().size() < 2) {
                SetCode(command, kContinueLoop);
                command.ClearOptimisedTargets();
            } else {
                command.OptimisedTargets()[1] = top;
            }
        } else if (code == kBreakLoop) {
            if (top != -1) {
                command.SetOptimisedTargets({top});
                SetCode(command, kBreakLoopLinked);
            }
        } else if (code == kLoopCount || code == kEmptyCountedLoop) {
            // A loop that never runs jumps to its end; without an end it stays a plain loop.
            if (CommandArg(command, 1) == 0 && top != -1) {
                command.SetOptimisedTargets({top});
                SetCode(command, kEmptyCountedLoop);
            }
            // The start closes its loop, so the end line it pops is the one that matches it.
            const int32_t end = pop();
            if (end != -1) {
                list[size_t(end)].SetOptimisedTargets({line});
                SetCode(list[size_t(end)], kCountedLoopEnd);
            }
        } else if (code == kLoopStart) {
            const int32_t end = pop();
            if (end != -1) {
                list[size_t(end)].SetOptimisedTargets({line});
                SetCode(list[size_t(end)], kEndlessLoopEnd);
            }
        }
    }
}

// ------------------------------------------------------------------- pass D: the commands

// The case heads that follow the branch at `line`: branch and else cases with its indent, up to
// its branch end. Only a branch of at most kCaseHeadsLimit heads is precompiled, so only those
// are kept; `head_count` counts them all.
struct CaseHeads {
    // Only the first kCaseHeadsLimit head lines are stored, while head_count keeps counting past
    // that.
    std::array<int32_t, kCaseHeadsLimit> heads{};
    size_t head_count = 0;
    int32_t branch_end = -1;
    int32_t first_else_or_end = -1;
};

// `on_head(line)` is called for every head, in order.
template <class OnHead>
CaseHeads FindCaseHeads(const CommandList& list, int32_t line, OnHead on_head) {
    CaseHeads found;
    const int8_t indent = list[size_t(line)].Indent;
    // Lines at other indents belong to nested blocks and are skipped. The walk stops at the first
    // branch end at this indent.
    for (size_t k = size_t(line) + 1; k < list.size(); ++k) {
        const EventCommand& command = list[k];
        if (command.Indent != indent) continue;
        const int32_t code = command.Code();
        if (code == kBranchEnd) {
            found.branch_end = int32_t(k);
            if (found.first_else_or_end < 0) found.first_else_or_end = int32_t(k);
            break;
        }
        if (code == kBranchCase || IsElseHead(code)) {
            if (found.head_count < found.heads.size()) found.heads[found.head_count] = int32_t(k);
            ++found.head_count;
            on_head(int32_t(k));
        }
        // first_else_or_end ends up as the first else head or, when there is none, the branch end.
        if (IsElseHead(code) && found.first_else_or_end < 0) {
            found.first_else_or_end = int32_t(k);
        }
    }
    return found;
}

CaseHeads FindCaseHeads(const CommandList& list, int32_t line) {
    return FindCaseHeads(list, line, [](int32_t) {});
}

// A branch left plain: case heads that an earlier pass pointed at the branch end are given back
// to the plain case-head rule (they are reached in this pass after the branch).
void LeaveBranchPlain(CommandList& list, int32_t line) {
    EventCommand& command = list[size_t(line)];
    command.ClearOptimisedTargets();
    command.ClearOptimisedCells();
    // Heads marked by PrecompileCondition start with 2, while heads from PrecompileCommands start
    // with 1. Clearing the 2-marked heads lets the later forward walk in PrecompileCommands give
    // them the plain {1, next} link.
    FindCaseHeads(list, line, [&list](int32_t head) {
        EventCommand& case_head = list[size_t(head)];
        const auto t = case_head.OptimisedTargets();
        if (!t.empty() && t[0] == 2) case_head.ClearOptimisedTargets();
    });
}

void PrecompileCondition(CommandList& list, int32_t line, int32_t c, PassState& pass) {
    EventCommand& command = list[size_t(line)];
    // Resets to the plain code first, so a compare form left by an earlier run is judged again
    // from scratch.
    SetCode(command, kConditionNumber);
    // Example: argument 1 of 0x12 gives two conditions.
    const int32_t count = CommandArg(command, 1) & 15;
    // A branch without conditions selects its case-0 head when plain; the fast form has no jump
    // for that, so it stays plain like one with too many conditions.
    if (pass.condition_failed || count == 0 || count > kConditionsLimit) {
        LeaveBranchPlain(list, line);
        return;
    }
    std::array<int32_t, 12> t{};
    std::array<int32_t*, 2 * kConditionsLimit> cells{};
    t[1] = count;
    for (int32_t j = 0; j < count; ++j) {
        // Condition j uses arguments 2+3j (left), 3+3j (right) and 4+3j (flags). For j = 1 those
        // are arguments 5, 6 and 7.
        const size_t left_at = size_t(2 + 3 * j);
        const int32_t left = CommandArg(command, left_at);
        const int32_t right = CommandArg(command, left_at + 1);
        const int32_t flags = CommandArg(command, left_at + 2);
        // The left operand must be present and below kVariableDbBase to be cached.
        bool ok = command.IntArgs.size() > left_at + 2 && left < kVariableDbBase;
        if (ok) cells[size_t(2 * j)] = ResolveVariablePointer(pass.store, left, c);
        ok = ok && cells[size_t(2 * j)] != nullptr;
        if (ok) {
            // Flag bit 16 makes the right operand a literal held in the argument, whatever its
            // value.
            cells[size_t(2 * j + 1)] = (flags & 16) != 0 || right < kLiteralLimit
                                           ? ArgumentStorage(command, left_at + 1)
                                           : ResolveVariablePointer(pass.store, right, c);
            ok = cells[size_t(2 * j + 1)] != nullptr;
        }
        if (!ok) {
            pass.condition_failed = true;
            LeaveBranchPlain(list, line);
            return;
        }
        // The low four bits of the flags are the compare mode. For one condition it also selects
        // the compare form at the end.
        t[size_t(2 + j)] = flags & 15;
    }
    const CaseHeads found = FindCaseHeads(list, line);
    // A branch without its end, with too many heads, or whose holding condition would have no
    // case head of its own to jump to stays plain.
    bool usable = found.branch_end >= 0 && found.head_count <= found.heads.size();
    // Condition j needs the j-th head to be a branch case. Example: two conditions whose heads are
    // a case and then an else leave the branch plain.
    for (int32_t j = 0; usable && j < count; ++j) {
        usable = size_t(j) < found.head_count &&
                 list[size_t(found.heads[size_t(j)])].Code() == kBranchCase;
    }
    if (!usable) {
        LeaveBranchPlain(list, line);
        return;
    }
    for (size_t h = 0; h < found.head_count; ++h) {
        EventCommand& head = list[size_t(found.heads[h])];
        if (head.Code() == kBranchCase) t[6 + h] = found.heads[h];
        // Every head, else heads included, is marked {2, branch_end}. The linked else code is
        // turned back to plain kElseCase.
        head.SetOptimisedTargets({2, found.branch_end});
        if (head.Code() == kElseCaseLinked) SetCode(head, kElseCase);
    }
    // Table layout: t[0] marks a filled table, t[1] holds the count, t[2..5] the compare modes,
    // t[6] onward the case head lines, and t[10] the first else or the branch end.
    t[10] = found.first_else_or_end;
    t[0] = 1;
    command.SetOptimisedTables(std::span(cells).first(size_t(2 * count)), t);
    if (count == 1) SetCode(command, CompareForm(t[2]));
}

void PrecompileOperation(EventCommand& command, int32_t c, PassState& pass) {
    // Code, targets and cells are reset first, so an early return leaves the command plain.
    SetCode(command, kVariableOperation);
    command.ClearOptimisedTargets();
    command.ClearOptimisedCells();
    const int32_t target = CommandArg(command, 1);
    const int32_t y = CommandArg(command, 2);
    const int32_t z = CommandArg(command, 3);
    const int32_t flags = CommandArg(command, 4);
    // Commands that target kVariableDbBase, set any low flag byte, or set flag bit 16 are left
    // alone.
    if (command.IntArgs.size() < 5 || target == kVariableDbBase || (flags & 0xFF) != 0 ||
        (flags & 0x10000) != 0) {
        return;
    }
    VariableStore& store = pass.store;
    if (!store.IsNumericVariableId(y) || !store.IsNumericVariableId(z) || y >= kUserDbBase ||
        z >= kUserDbBase) {
        return;
    }
    // The zeroed tables go in first so cells can be filled in place. A null pointer then returns
    // with t[0] still 0 and the plain code.
    int32_t* const no_cells[3] = {};
    const int32_t no_targets[8] = {};
    command.SetOptimisedTables(no_cells, no_targets);
    const auto cells = command.OptimisedCells();
    cells[0] = ResolveVariablePointer(store, target, c);
    if (cells[0] == nullptr) return;
    cells[1] = OperandStorage(store, command, 2, c);
    if (cells[1] == nullptr) return;
    cells[2] = OperandStorage(store, command, 3, c);
    if (cells[2] == nullptr) return;
    const auto t = command.OptimisedTargets();
    // Example: flags 0x1200 give a = 2 and op = 1.
    const int32_t a = (flags >> 8) & 15;
    const int32_t op = (flags >> 12) & 15;
    t[1] = a;
    t[2] = op;
    // Example: op 0 with z = 0 gives t[0] = 2, while op 2 gives 1.
    t[0] = (op == 0 || op == 1) && z == 0 ? 2 : 1;
    if (a < 4 && op < 3) {
        SetCode(command, ArithmeticForm(a, op));
    } else if (a == 4 && y < kLiteralLimit && z < kLiteralLimit) {
        if (op == 0 && int64_t(y) + z != 0) SetCode(command, kArithmeticAddDivide);
        if (op == 1 && y != z) SetCode(command, kArithmeticSubtractDivide);
    }
}

void PrecompileJump(CommandList& list, int32_t line, PassState& pass) {
    EventCommand& jump = list[size_t(line)];
    // Cleared first, so a label containing a backslash or a label not found leaves the jump plain.
    jump.ClearOptimisedTargets();
    const std::string_view label = CommandText(jump, 0);
    if (label.find('\\') != std::string::npos) return;
    std::vector<OpenLoop>& open = pass.open_loops;
    std::deque<OpenLoop>& changes = pass.loop_changes;
    open.clear();
    changes.clear();
    int32_t label_line = -1;
    bool jump_reached = false;
    auto enters = [](const EventCommand& command) {
        return OpenLoop{command.Indent, command.Code() == kLoopStart, false};
    };
    for (size_t k = 0; k < list.size(); ++k) {
        const EventCommand& command = list[k];
        const int32_t code = command.Code();
        if (int32_t(k) == line) {
            if (label_line >= 0) break;  // the label came first: the walk ends at the jump
            jump_reached = true;
            continue;
        }
        // Before either the jump or the label is met, open tracks the loops enclosing the current
        // line.
        if (!jump_reached && label_line < 0) {
            if (IsLoopEnd(code)) {
                if (!open.empty()) open.pop_back();
            } else if (IsLoopStart(code)) {
                open.push_back(enters(command));
            } else if (code == kLabel && CommandText(command, 0) == label) {
                label_line = int32_t(k);
            }
        } else if (jump_reached) {
            if (IsLoopEnd(code)) {
                if (!open.empty()) open.pop_back();
                changes.push_back(OpenLoop{0, false, true});
            } else if (IsLoopStart(code)) {
                open.push_back(enters(command));
                changes.push_back(open.back());
            } else if (code == kLabel && CommandText(command, 0) == label) {
                label_line = int32_t(k);
                break;
            }
        } else {
            if (IsLoopStart(code)) {
                open.push_back(enters(command));
                changes.push_front(OpenLoop{0, false, true});
            } else if (IsLoopEnd(code)) {
                if (!open.empty()) {
                    changes.push_front(open.back());
                    open.pop_back();
                }
            }
        }
    }
    if (label_line < 0) return;
    std::vector<int32_t>& t = pass.jump_targets;
    t.assign(3, 0);
    for (const OpenLoop& change : changes) {
        if (change.leave) {
            t.push_back(-1);
            t.push_back(-1);
        } else {
            t.push_back(change.indent);
            t.push_back(change.endless ? kLoopForever : 0);
        }
        t[2] += 1;
    }
    t[1] = label_line;
    t[0] = 1;
    jump.SetOptimisedTargets(t);
}

Database* DatabaseOfSet(int32_t set) {
    // Set 0 is the variable database, 1 the system database and 2 the user database.
    switch (set) {
        case 0:
            return &VariableDB();
        case 1:
            return &SystemDB();
        case 2:
            return &UserDB();
        default:
            return nullptr;
    }
}

const DbNameMap* NameMapAt(const std::vector<DbNameMap>& maps, int32_t type) {
    return type >= 0 && size_t(type) < maps.size() ? &maps[size_t(type)] : nullptr;
}

void PrecompileDatabase(EventCommand& command, int32_t c, PassState& pass) {
    if (command.IntArgs.size() < 5) return;
    auto& args = command.IntArgs;
    // The set comes from bits 8 to 11 of argument 4. Bits 16, 17 and 18 mark the type, data and
    // item given by name.
    const int32_t set = (args[4] >> 8) & 15;
    DatabaseState& databases = Databases();
    // Names of the type, the data and the item become their numbers.
    if ((args[4] & (1 << 16)) != 0 && command.StringArgs.size() >= 2 && set >= 0 && set < 3) {
        const DbNameMap& types = databases.DbTypeNameMaps[size_t(set)];
        const int32_t* found = types.Find(command.StringArgs[1]);
        if (found != nullptr) {
            args[1] = *found;
            // The type-name flag is cleared only when neither data nor item argument is -3.
            if (args[2] != -3 && args[3] != -3) args[4] &= ~(1 << 16);
        }
    }
    if (args[1] >= 0 && args[1] < kLiteralLimit && command.StringArgs.size() >= 2 && set >= 0 &&
        set < 3) {
        // Data names are not looked up for set 0, the variable database.
        if ((args[4] & (1 << 17)) != 0 && set != 0) {
            const DbNameMap* names = NameMapAt(databases.DbDataNameMaps[size_t(set)], args[1]);
            const int32_t* found = names ? names->Find(CommandText(command, 2)) : nullptr;
            // An unknown name returns at once, before the optimised tables are cleared.
            if (found == nullptr) return;
            args[2] = *found;
            if (args[3] != -3) args[4] &= ~(1 << 17);
        }
        if ((args[4] & (1 << 18)) != 0) {
            const DbNameMap* names = NameMapAt(databases.DbItemNameMaps[size_t(set)], args[1]);
            const int32_t* found = names ? names->Find(CommandText(command, 3)) : nullptr;
            if (found == nullptr) return;
            args[3] = *found;
            if (args[2] != -3) args[4] &= ~(1 << 18);
        }
    }
    Database* db = DatabaseOfSet(set);
    if (db == nullptr) return;
    command.ClearOptimisedTargets();
    command.ClearOptimisedCells();
    if (args.size() < 6) return;
    const int32_t type = args[1];
    const int32_t data = args[2];
    const int32_t item = args[3];
    const int32_t flags = args[4];
    const int32_t value = args[5];
    const int32_t direction = (flags >> 12) & 15;
    // The fast form needs every name resolved, literal type and item numbers that are not
    // negative, zero low flag bits, a value below kUserDbBase and a direction of 0 or 1.
    if (!pass.store.IsNumericVariableId(value) || type >= kLiteralLimit || item >= kLiteralLimit ||
        (flags & 15) != 0 || type < 0 || data < 0 || item < 0 || value >= kUserDbBase ||
        (flags & (7 << 16)) != 0 || direction > 1) {
        // A name that was not found stays flagged: the plain form reports it.
        return;
    }
    if (type >= DbTypeCount(*db) || item >= DbItemCount(*db, type)) return;
    const DbTypeData& typed = db->TypeData[size_t(type)];
    if (size_t(item) >= typed.ItemCodes.size()) return;
    const int32_t code = typed.ItemCodes[size_t(item)];
    // Only item codes from 1000 to 1999 are precompiled. t[1] keeps the remainder, so 1007 gives
    // 7.
    if (code < 1000 || code > 1999) return;
    std::vector<int32_t>& defaults = db->Types[size_t(type)].ItemDefaults;
    if (size_t(item) >= defaults.size()) return;
    std::array<int32_t*, 4> cells{};
    cells[0] = reinterpret_cast<int32_t*>(db);
    cells[1] = OperandStorage(pass.store, command, 2, c);
    cells[2] = OperandStorage(pass.store, command, 5, c);
    // Points into ItemDefaults and stays valid only while that vector is not resized.
    cells[3] = &defaults[size_t(item)];
    if (cells[1] == nullptr || cells[2] == nullptr) return;
    std::array<int32_t, 5> t{};
    t[1] = code % 1000;
    // t[2] holds bits 4 to 7 of the flags, and t[3] is the direction that also picks the code
    // after kDatabaseCellWrite.
    t[2] = (flags >> 4) & 15;
    t[3] = direction;
    // Rows of the variable database come and go (inserted, removed, reset): its count is
    // checked when the command runs.
    t[4] = set != 0 && data < DbDataCount(*db, type) ? 1 : 0;
    t[0] = 1;
    command.SetOptimisedTables(cells, t);
    SetCode(command, CodeAfter(kDatabaseCellWrite, direction));
}

void PrecompileCommands(CommandList& list, int32_t c, PassState& pass) {
    // A single forward walk. A branch is met before its heads, so the heads PrecompileCondition
    // has already marked are skipped by the empty() test below.
    for (size_t at = 0; at < list.size(); ++at) {
        EventCommand& command = list[at];
        const int32_t line = int32_t(at);
        const int32_t code = command.Code();
        if (code == kDebugText) {
            // Mirrors IsSkippable: outside test play, debug texts without the "MessageBox:" prefix
            // become plain comments.
            if (!pass.test_play && !command.StringArgs.empty() &&
                !StartsWith(command.StringArgs[0], "MessageBox:")) {
                SetCode(command, kComment);
            }
        } else if (code == kConditionNumber ||
                   CodeIn(code, kCompareFirst, kRecompiledCompareLast)) {
            PrecompileCondition(list, line, c, pass);
        } else if (code == kVariableOperation ||
                   CodeIn(code, kArithmeticFirst, kRecompiledArithmeticLast)) {
            PrecompileOperation(command, c, pass);
        } else if (code == kJumpToLabel) {
            PrecompileJump(list, line, pass);
        } else if (code == kDatabase) {
            PrecompileDatabase(command, c, pass);
        } else if ((code == kBranchCase || code == kElseCase) &&
                   command.OptimisedTargets().empty()) {
            const int32_t next = NextSameIndent(list, line);
            if (next >= 0) {
                // A plain case head gets {1, next line at its indent}; an else head also gets the
                // linked else code.
                command.SetOptimisedTargets({1, next});
                if (code == kElseCase) SetCode(command, kElseCaseLinked);
            }
        }
    }
}

bool UsesValueWatch(const CommonEventList& list) {
    // Scans every event, so a single "ValWatch:" debug text anywhere turns the whole run off.
    for (const CommonEvent& event : list.Events) {
        for (const EventCommand& command : event.Commands) {
            if (command.Code() == kDebugText && StartsWith(CommandText(command, 0), "ValWatch:")) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int32_t* ResolveVariablePointer(VariableStore& store, int32_t id, int32_t common_event) {
    // Database ids split as type, data and item. Example: rest 2'000'345 gives type 2, data 3 and
    // item 45. Ids outside the user and system ranges, the variable database included, give null.
    if (id > kCachedCellLimit) {
        Database* db = nullptr;
        int32_t base = 0;
        if (id >= kUserDbBase && id < kVariableDbBase) {
            db = &UserDB();
            base = kUserDbBase;
        } else if (id >= kSystemDbBase && id < kBeyondDbBase) {
            db = &SystemDB();
            base = kSystemDbBase;
        }
        if (db == nullptr) return nullptr;
        const int32_t rest = id - base;
        return DbGetIntPointer(*db, rest / 1'000'000, (rest % 1'000'000) / 100, rest % 100);
    }
    // A number-set id picks its set from the hundred-thousands above kNumberSetBase and its index
    // from id % 100'000. Out-of-range ids fall through.
    if (id >= kNumberSetBase && id < kStringVariableBase) {
        const size_t set = size_t((id - kNumberSetBase) / 100'000);
        const size_t index = size_t(id % 100'000);
        if (set < store.NumberSets.size() && index < store.NumberSets[set].size()) {
            return &store.NumberSets[set][index];
        }
    }
    // Without a common event no self variable resolves. Relative self numbers 5 to 9 are never
    // cached.
    if (common_event < 0 ||
        (id >= kRelativeCommonSelfBase + 5 && id <= kRelativeCommonSelfBase + 9)) {
        return nullptr;
    }
    // Relative self variables belong to the common event being precompiled. Their index is id %
    // 100, and an event beyond CommonSelfNumbers gives null.
    if (id >= kRelativeCommonSelfBase && id < kRelativeCommonSelfBase + 100) {
        if (size_t(common_event) < store.CommonSelfNumbers.size()) {
            std::vector<int32_t>& numbers = store.MakeCommonSelfNumbers(size_t(common_event));
            const size_t n = size_t(id % 100);
            if (n < numbers.size()) return &numbers[n];
        }
        return nullptr;
    }
    // For absolute self variables, (id % 1'000'000) / 100 is the owning event and id % 100 is the
    // slot. Example: 1203 gives event 12, slot 3, and slots 5 to 9 give null.
    if (id >= kCommonSelfBase && id < kCommonSelfBase + 1'000'000) {
        const int32_t n = id % 100;
        if (n >= 5 && n <= 9) return nullptr;
        const size_t owner = size_t((id % 1'000'000) / 100);
        if (owner < store.CommonSelfNumbers.size()) {
            std::vector<int32_t>& numbers = store.MakeCommonSelfNumbers(owner);
            if (size_t(n) < numbers.size()) return &numbers[size_t(n)];
        }
    }
    return nullptr;
}

void PrecompileCommonEvents(CommonEventList& list, VariableStore& store, bool test_play) {
    // With a watch in test play, the window title is set, messages are processed and the thread
    // sleeps 400 ms before returning with no list changed.
    if (test_play && UsesValueWatch(list)) {
        // Watches see stores through the plain handlers only: the lists stay as loaded.
        SetWindowTitle(LookupMessageText(
            "* ValWatch機能が使われているためコモンイベント高速化「オフ」で起動します。"));
        ProcessWindowMessages();
        SleepMilliseconds(400);
        return;
    }
    PassState pass(store, test_play);
    for (size_t c = 0; c < list.Events.size(); ++c) {
        // Window messages are processed before events 0, 40, 80 and so on.
        if (c % kEventsPerMessageCheck == 0) ProcessWindowMessages();
        CommandList& commands = list.Events[c].Commands;
        // Loop linking runs only when JoinCommentRuns reports a loop command. Starts must be
        // linked before ends.
        if (JoinCommentRuns(commands, test_play)) {
            LinkLoopStarts(commands, pass.loops);
            LinkLoopEnds(commands, pass.loops);
        }
        // The event's index serves as the common event number, so relative self variables resolve
        // to this event.
        PrecompileCommands(commands, int32_t(c), pass);
    }
}

CommonEventPrecompiling& CommonEventPrecompiler() {
    // The switch is kept as a part of the game state, so each game holds its own.
    return Game().Part<CommonEventPrecompiling>();
}

void PrecompileCommonEvents(VariableStore& store) {
    if (!CommonEventPrecompiler().On) return;
    // Test play is taken from the game's global TestPlayFlag being nonzero.
    PrecompileCommonEvents(GameCommonEvents(), store, Game().globals.TestPlayFlag != 0);
}
