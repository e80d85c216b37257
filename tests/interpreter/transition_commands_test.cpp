// Commands 160 to 162 as a game runs them: the settings reach the screen transition, the
// preparation freezes the screen and the execution starts a pass that blocks the game.

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "interpreter/interpreter_script_support.h"
#include "support/frame_driver.h"

namespace {

using namespace script;

TEST(TransitionCommands, SetPrepareAndStartAPassOnTheScreen) {
    constexpr int32_t kLength = 30;
    constexpr int32_t kBlocks = 1 << 16;
    test_support::FrameDriver game(Game(json::array({RunOnce({
        Cmd(CommandCode::kTransitionSettings, {0, kLength | kBlocks}),
        Cmd(CommandCode::kPrepareTransition),
        Cmd(CommandCode::kExecuteTransition),
    })})));
    int32_t next_length = 0;
    int blocking = 0;
    bool suspended = false;
    bool blocked = false;
    ASSERT_EQ(game.Run(3,
                       [&](int) {
                           const ScreenTransitionState& t = Game().control.Transition;
                           next_length = t.NextLength;
                           blocking = t.Blocking;
                           suspended |= t.DrawingSuspended != 0;
                           blocked |= t.BlocksGame();
                       }),
              0);
    EXPECT_EQ(Game().state.TransitionLength, kLength);
    EXPECT_EQ(next_length, kLength);
    EXPECT_EQ(blocking, 1);
    EXPECT_TRUE(blocked) << "the pass runs and holds the game";
    EXPECT_FALSE(suspended) << "the execution started the pass the preparation held";
}

}  // namespace
