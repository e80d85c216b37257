// The table of command handlers that the program hands down to the dispatch: the lookup by code,
// and the dispatch running the handlers of the table it was handed (and none before).

#include "interpreter/dispatch/handler_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "core/game_state.h"
#include "data/common/common_event.h"
#include "data/events/command_code.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/variable_store.h"

namespace {

constexpr int32_t kTarget = 1'600'001;   // self variable 1 of the running common event
constexpr int32_t kStored = 15'000'001;  // the same, absolute, of common event 0

// These counters live across tests. SetUp puts them back to zero and may_end_result back to true.
int runs_on_calls = 0;
int may_end_calls = 0;
bool may_end_result = true;

// This handler always returns true, so the list goes on after it.
bool CountRunsOn(Game_EventInterpreter&) {
    runs_on_calls += 1;
    return true;
}

// Returns may_end_result, so a test picks whether the wait command holds the list.
bool CountMayEnd(Game_EventInterpreter&) {
    may_end_calls += 1;
    return may_end_result;
}

// kIndex refers to these entries by position, so their order matters.
constexpr CommandHandlerEntry kEntries[] = {
    {CommandCode::kPicture, HandlerKind::kRunsOn, CountRunsOn},
    {CommandCode::kWait, HandlerKind::kMayEndTurn, CountMayEnd},
};
// Codes 150 to 180: 150 is entry 0, 180 entry 1, the codes between have none.
constexpr int32_t kFirst = 150;
// One slot per code from kFirst to 180, at the code's distance from kFirst; -1 means no handler.
// For 180, slot 30 holds 1, which is kEntries[1].
constexpr int16_t kIndex[] = {0,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1};
constexpr CommandTable kTable{kFirst, kIndex, kEntries};

// The code goes first in IntArgs, followed by the given arguments.
EventCommand Command(CommandCode code, std::vector<int32_t> args = {}) {
    EventCommand command;
    command.IntArgs = {ToInt(code)};
    for (int32_t a : args) command.IntArgs.push_back(a);
    return command;
}

TEST(CommandTable, FindsTheEntryOfACodeInsideItsRangeOnly) {
    struct Row {
        int32_t code;
        const CommandHandlerEntry* expected;
    };
    // Both ends of the range must hit, and the codes just inside and outside it must miss. The int
    // extremes must answer null as well.
    const Row rows[] = {
        {150, &kEntries[0]}, {180, &kEntries[1]}, {151, nullptr},     {179, nullptr},
        {149, nullptr},      {181, nullptr},      {-1, nullptr},      {0, nullptr},
        {INT_MIN, nullptr},  {INT_MAX, nullptr},  {100'000, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(kTable.Find(row.code), row.expected);
    }
    EXPECT_EQ(CommandTable{}.Find(150), nullptr) << "an empty table has no entry";
}

class DispatchTable : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first. One common event is made so that kStored names a place that
        // exists.
        Game().ResetAll();
        Game().control.RunState = 1;
        GameCommonEvents().Events.resize(1);
        GameVariables().InitVariableStore();
        runs_on_calls = 0;
        may_end_calls = 0;
        may_end_result = true;
    }
    void TearDown() override {
        // Putting back an empty table keeps these counting handlers out of any later test.
        UseCommandTable(CommandTable{});
        Game().ResetAll();
    }

    // Runs `list` for one frame and tells whether it is still running.
    bool RunOneFrame(const std::vector<EventCommand>& list) {
        interpreter.SetupInterpreter(&list, -1, 0);
        // Zeroes the frame's command counter before the run.
        Game().control.CommandCounter = 0;
        interpreter.RunInterpreter();
        return interpreter.IsInterpreterRunning();
    }

    Game_EventInterpreter interpreter;
};

// Trace: picture counts 1, the wait returns true, picture counts 2, and the operation stores 7.
// The list then reaches its end, so the interpreter stops.
TEST_F(DispatchTable, RunsTheHandlersOfTheTableItWasHanded) {
    UseCommandTable(kTable);
    const std::vector<EventCommand> list = {
        Command(CommandCode::kPicture), Command(CommandCode::kWait), Command(CommandCode::kPicture),
        Command(CommandCode::kVariableOperation, {kTarget, 7, 0, 0}),
        Command(CommandCode::kEndOfList)};
    EXPECT_FALSE(RunOneFrame(list)) << "a handler that goes on lets the list end in the frame";
    EXPECT_EQ(runs_on_calls, 2);
    EXPECT_EQ(may_end_calls, 1);
    EXPECT_EQ(GameVariables().ReadVariable(kStored), 7);
}

// The wait returns false, so the second picture and the operation never run in this frame, and the
// interpreter is still running.
TEST_F(DispatchTable, AHandlerThatEndsTheTurnHoldsTheListForTheFrame) {
    UseCommandTable(kTable);
    may_end_result = false;
    const std::vector<EventCommand> list = {
        Command(CommandCode::kPicture), Command(CommandCode::kWait), Command(CommandCode::kPicture),
        Command(CommandCode::kVariableOperation, {kTarget, 7, 0, 0}),
        Command(CommandCode::kEndOfList)};
    EXPECT_TRUE(RunOneFrame(list));
    EXPECT_EQ(runs_on_calls, 1);
    EXPECT_EQ(may_end_calls, 1);
    EXPECT_EQ(GameVariables().ReadVariable(kStored), 0) << "nothing after the handler ran";
}

// With no handed table the picture and the wait reach neither counter, yet the operation after
// them still stores 7.
TEST_F(DispatchTable, WithoutAHandedTableOnlyTheMachinesOwnCommandsRun) {
    UseCommandTable(CommandTable{});
    const std::vector<EventCommand> list = {
        Command(CommandCode::kPicture), Command(CommandCode::kWait),
        Command(CommandCode::kVariableOperation, {kTarget, 7, 0, 0}),
        Command(CommandCode::kEndOfList)};
    EXPECT_FALSE(RunOneFrame(list));
    EXPECT_EQ(runs_on_calls + may_end_calls, 0);
    EXPECT_EQ(GameVariables().ReadVariable(kStored), 7) << "the list went on past them";
}

}  // namespace
