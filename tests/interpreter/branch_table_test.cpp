// The interpreter's branch states: a clear leaves every slot 0 whichever slots were written,
// also in a copy and after earlier clears.

#include "interpreter/interpreter/branch_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/interpreter/game_event_interpreter.h"

namespace {

void ExpectAllZero(const BranchTable& table) {
    for (size_t slot = 0; slot < table.size(); ++slot) {
        ASSERT_EQ(table[slot], 0) << "slot " << slot;
    }
}

TEST(BranchTable, ClearEmptiesEveryWrittenSlot) {
    // First and last slots of blocks, the top of the table (negative indents) and slots of one
    // block written together.
    const std::vector<std::vector<size_t>> cases = {
        {0}, {15}, {16}, {127, 128}, {255}, {1, 2, 3}, {0, 17, 34, 51, 68, 85, 102, 119, 255},
    };
    for (const std::vector<size_t>& slots : cases) {
        SCOPED_TRACE(std::to_string(slots.front()));
        BranchTable table;
        for (size_t slot : slots) table[slot] = int32_t(slot) + 7;
        for (size_t slot : slots) EXPECT_EQ(table[slot], int32_t(slot) + 7);
        table.Clear();
        ExpectAllZero(table);
    }
}

TEST(BranchTable, SlotsWrittenAfterAClearAreClearedByTheNext) {
    BranchTable table;
    table[3] = 1;
    table.Clear();
    table[200] = -100;
    table[3] = 2;
    table.Clear();
    ExpectAllZero(table);
}

TEST(BranchTable, ACopyClearsTheSlotsTheOriginalWrote) {
    BranchTable original;
    original[40] = 5;
    original[250] = 6;
    BranchTable copy = original;
    copy.Clear();
    ExpectAllZero(copy);
    EXPECT_EQ(original[40], 5);
    BranchTable assigned;
    assigned = original;
    assigned.Clear();
    ExpectAllZero(assigned);
}

TEST(BranchTable, AnInterpreterResetForgetsItsBranches) {
    Game_EventInterpreter interpreter;
    interpreter.BranchStateAt(0) = 3;
    interpreter.BranchStateAt(-1) = 4;
    interpreter.BranchStateAt(100) = -100;
    const Game_EventInterpreter copy = interpreter;
    interpreter.ResetInterpreter();
    ExpectAllZero(interpreter.BranchState);
    Game_EventInterpreter restarted = copy;
    restarted.ResetInterpreter();
    ExpectAllZero(restarted.BranchState);
}

}  // namespace
