// A variable operation over a range of targets ends at its first error and once the game is
// ending: nothing more is stored, and no further error is shown.

#include <gtest/gtest.h>

#include <vector>

#include "core/game_state.h"
#include "data/common/common_event.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/variable_operation.h"
#include "interpreter/variables/variable_store.h"
#include "interpreter_script_support.h"
#include "support/frame_driver.h"

namespace {

using namespace script;

// Targets after the first: a range that does not stop shows itself at once (an error or a
// store for each), and the test still ends.
constexpr int32_t kFurtherTargets = 100;

std::vector<int32_t> RangeArgs(int32_t first, int32_t value, int32_t further_targets) {
    return {first, value, 0, Flags(0, 0, 4 | 65536), further_targets};
}

json RangeSet(int32_t first, int32_t value, int32_t further_targets) {
    return Cmd(CommandCode::kVariableOperation, RangeArgs(first, value, further_targets));
}

TEST(VariableOperationRange, AStoreErrorEndsTheRange) {
    // The small game sizes no normal variables, so the very first target is past the set's end.
    test_support::FrameDriver game(
        Game(json::array({RunOnce({RangeSet(2'000'000, 7, kFurtherTargets), Set(Self(40), 1)})})));
    ASSERT_EQ(game.Run(1), 0);
    // One error, for the first target: the range stopped there.
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors().front().line3, "2000000");
    // The commands after the range still run.
    EXPECT_EQ(game.Variable(SelfOf(0, 40)), 1);
}

TEST(VariableOperationRange, NothingMoreRunsOnceTheGameIsEnding) {
    // The game is ending (the player closed the window on an error screen) while a command
    // still runs: the range stores the target it is at and nothing after it.
    Game().ResetAll();
    GameCommonEvents().Events.resize(1);
    GameVariables().InitVariableStore();
    EventCommand range;
    range.IntArgs = {ToInt(CommandCode::kVariableOperation)};
    for (const int32_t arg : RangeArgs(Self(10), 7, 5)) range.IntArgs.push_back(arg);
    const std::vector<EventCommand> list = {range};
    Game_EventInterpreter interpreter;
    interpreter.SetupInterpreter(&list, -1, 0);
    interpreter.CurrentCommand = &list[0];
    Game().control.RunState = -1;
    VariableOperationCommand(interpreter);
    EXPECT_EQ(GameVariables().ReadVariable(SelfOf(0, 10)), 7);
    for (int32_t n = 11; n <= 15; ++n) {
        EXPECT_EQ(GameVariables().ReadVariable(SelfOf(0, n)), 0) << n;
    }
    Game().ResetAll();
}

}  // namespace
