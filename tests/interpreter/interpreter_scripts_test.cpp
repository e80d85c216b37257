// Scripts run through the whole runtime (start-up, frame loop, interpreter) by the frame driver;
// each case names the common self variables of event 0 it expects after its frames.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "core/random/game_random.h"
#include "interpreter_script_cases.h"
#include "interpreter_script_support.h"
#include "support/frame_driver.h"

namespace {

using namespace script;

void RunCases(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FrameDriver game(Game(json::array({RunOnce(c.commands)})));
        ASSERT_EQ(game.Run(c.frames), 0);
        for (const auto& [n, value] : c.expected) {
            EXPECT_EQ(game.Variable(SelfOf(0, n)), value) << "self variable " << n;
        }
        EXPECT_TRUE(game.Errors().empty()) << game.Errors().front().line1;
    }
}

TEST(InterpreterScripts, NumericBranches) {
    RunCases(NumericBranchCases());
}

TEST(InterpreterScripts, Loops) {
    RunCases(LoopCases());
}

TEST(InterpreterScripts, LabelsAndJumps) {
    RunCases(LabelCases());
}

TEST(InterpreterScripts, VariableOperationArithmetic) {
    RunCases(VariableOperationCases());
}

TEST(InterpreterScripts, RandomNumbersFollowTheGameSeed) {
    constexpr int32_t kSeed = 12345;
    // Ten draws between 3 and 10 (operands given in either order), then the generator's state.
    json commands = json::array({Set(9'000'110, kSeed)});
    for (int32_t i = 0; i < 10; ++i) {
        commands.push_back(Calc(Self(40 + i), i % 2 ? 10 : 3, i % 2 ? 3 : 10, 0, 6));
    }
    commands.push_back(Calc(Self(50), 9'000'110, 0, 0));
    test_support::FrameDriver game(Game(json::array({RunOnce(commands)})));
    ASSERT_EQ(game.Run(1), 0);
    uint32_t state = kSeed;
    for (int32_t i = 0; i < 10; ++i) {
        state = AdvanceGameRandom(state);
        EXPECT_EQ(game.Variable(SelfOf(0, 40 + i)), int32_t(3 + state % 8)) << "draw " << i;
    }
    EXPECT_EQ(uint32_t(game.Variable(SelfOf(0, 50))), state);
}

}  // namespace

namespace {

// The real form of V x= (Y + Z): with V the smallest number (held by a database cell; the
// variable operation itself never stores it) and Y + Z = -2^32, the product passes 64 bits and
// clamps by its sign.
TEST(InterpreterScripts, ARealProductPastSixtyFourBitsClampsBySign) {
    constexpr int32_t kUserCell = 1'000'000'000;  // user database type 0, data 0, item 0
    const json type = {{"name", "T"},
                       {"items", json::array({{{"kind", "int"}}})},
                       {"rows", json::array({{{"cells", {INT_MIN}}}})}};
    json description =
        Game(json::array({RunOnce({Calc(kUserCell, INT_MIN, INT_MIN, 3, 0, 2 | 4 | 8)})}));
    description["user_database"] = {{"types", json::array({type})}};
    test_support::FrameDriver game(description);
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_EQ(game.Variable(kUserCell), 2'000'000'000);
}

}  // namespace
