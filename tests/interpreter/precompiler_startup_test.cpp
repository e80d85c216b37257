// The player runs its common events precompiled: the start-up, the frame after a reset (a loaded
// game) and a return to the title each load the common events and precompile them again.

#include <gtest/gtest.h>

#include <vector>

#include "core/game_state.h"
#include "data/common/common_event.h"
#include "data/database/database.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter_script_support.h"
#include "support/frame_driver.h"

namespace {

using namespace script;

// Event 0's first command: self variable 1 += 1, which precompiles to 210010.
constexpr int32_t kAddCode = ToInt(ArithmeticForm(1, 0));

int32_t FirstCode() {
    return GameCommonEvents().Events.at(0).Commands.at(0).Code();
}

// Puts event 0's list back into its loaded form, as if it had never been precompiled.
void Unprecompile() {
    for (EventCommand& command : GameCommonEvents().Events.at(0).Commands) {
        if (command.Code() == kAddCode) command.IntArgs[0] = ToInt(CommandCode::kVariableOperation);
        command.ClearOptimisedTargets();
        command.ClearOptimisedCells();
    }
}

TEST(PrecompilerAtStartUp, TheStartPrecompiles) {
    test_support::FrameDriver game(Game(json::array({RunOnce({Add(Self(1), 1)})})));
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_EQ(FirstCode(), kAddCode);
    EXPECT_EQ(game.Variable(SelfOf(0, 1)), 1);

    test_support::FrameDriverOptions plain;
    plain.plain_common_events = true;
    test_support::FrameDriver unchanged(Game(json::array({RunOnce({Add(Self(1), 1)})})), plain);
    ASSERT_EQ(unchanged.Run(1), 0);
    EXPECT_EQ(FirstCode(), ToInt(CommandCode::kVariableOperation));
}

TEST(PrecompilerAtStartUp, TheResetFramePrecompilesTheReloadedEvents) {
    // An auto-run event that runs in every frame, so the cached cells are used after the reset.
    test_support::FrameDriver game(
        Game(json::array({Event(json::array({Add(Self(1), 1)}), 0x21, 0, 0)})));
    std::vector<int32_t> codes;
    test_support::FrameCallbacks callbacks;
    callbacks.after_frame = [&](int frame) {
        codes.push_back(FirstCode());
        if (frame == 1) {
            Unprecompile();
            Game().control.ResetFlag = 1;
        }
    };
    ASSERT_EQ(game.Run(3, callbacks), 0);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0], kAddCode);
    EXPECT_EQ(codes[2], kAddCode);
    // Once per frame that ran the interpreters, and the store kept across the reset.
    EXPECT_GE(game.Variable(SelfOf(0, 1)), 2);
}

TEST(PrecompilerAtStartUp, AReturnToTheTitlePrecompilesAgain) {
    // Frame 1 runs the add once; frame 2 returns to the title, which loads the game anew.
    test_support::FrameDriver game(Game(json::array(
        {RunOnce({Add(Self(1), 1)}),
         Event(json::array({Cmd(CommandCode::kReturnToTitle)}), 0x21, SelfOf(0, 99), 1)})));
    std::vector<int32_t> codes;
    test_support::FrameCallbacks callbacks;
    callbacks.after_frame = [&](int frame) {
        if (frame == 1) Unprecompile();
        codes.push_back(FirstCode());
    };
    ASSERT_EQ(game.Run(3, callbacks), 0);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0], ToInt(CommandCode::kVariableOperation));
    EXPECT_EQ(codes.back(), kAddCode);
}

}  // namespace

namespace {

// A precompiled write into the variable database checks the data count every time: rows the
// database lost after the precompiling grow back for the write instead of the write being lost.
TEST(PrecompilerAtStartUp, AVariableDatabaseCellStillGrowsItsType) {
    const json type = {
        {"name", "T"},
        {"items", json::array({{{"kind", "int"}}})},
        {"rows", json::array({{{"cells", {1}}}, {{"cells", {2}}}, {{"cells", {3}}}})}};
    // Variable database (set 0), type 0, data 2, item 0 = 42, after a wait of one frame.
    const json write = Cmd(CommandCode::kDatabase, {0, 2, 0, 0, 42});
    json description = Game(json::array({RunOnce({Cmd(CommandCode::kWait, {1}), write})}));
    description["variable_database"] = {{"types", json::array({type})}};
    test_support::FrameDriver game(description);
    ASSERT_EQ(game.Run(4,
                       [](int frame) {
                           if (frame == 1) {
                               ASSERT_TRUE(RemoveVariableDbRows(0, 1, 2));
                           }
                       }),
              0);
    EXPECT_EQ(GameCommonEvents().Events.at(0).Commands.at(1).Code(),
              ToInt(CommandCode::kDatabaseCellWrite));
    EXPECT_EQ(DbDataCount(VariableDB(), 0), 3);
    EXPECT_EQ(DbGetInt(VariableDB(), 0, 2, 0), 42);
}

}  // namespace
