// A variable operation over a range of targets ends at its first error and once the game is
// ending: nothing more is stored, and no further error is shown.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "core/game_state.h"
#include "interpreter/interpreter/interpreter_links.h"
#include "interpreter_script_support.h"
#include "support/frame_driver.h"

namespace {

using namespace script;

// Far more targets than a test could run through one by one.
constexpr int32_t kHugeRange = 2'000'000'000;
// Stores past this many mean the range went on: the run is cut short so the test ends.
constexpr int kStoreCap = 100;

// Counts the stores the running game attempts (every store passes the watch first).
struct StoreCounter {
    int stores = 0;
    explicit StoreCounter(std::function<void(int)> on_store = {}) {
        Links().WatchNumberStore = [this, on_store](Game_EventInterpreter&, int32_t, int32_t) {
            ++stores;
            if (on_store) on_store(stores);
            if (stores > kStoreCap) throw std::runtime_error("the range went on past its end");
        };
    }
};

json RangeSet(int32_t first, int32_t value, int32_t further_targets) {
    return Cmd(CommandCode::kVariableOperation,
               {first, value, 0, Flags(0, 0, 4 | 65536), further_targets});
}

TEST(VariableOperationRange, AStoreErrorEndsAHugeRange) {
    // The small game sizes no normal variables, so the very first target is past the set's end.
    test_support::FrameDriver game(
        Game(json::array({RunOnce({RangeSet(2'000'000, 7, kHugeRange), Set(Self(40), 1)})})));
    StoreCounter counter;
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_EQ(counter.stores, 1 + 2);  // the range's first target, then the two Sets
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors().front().line3, "2000000");
    // The commands after the range still run.
    EXPECT_EQ(game.Variable(SelfOf(0, 40)), 1);
}

TEST(VariableOperationRange, NothingMoreRunsOnceTheGameIsEnding) {
    test_support::FrameDriver game(
        Game(json::array({RunOnce({RangeSet(Self(10), 7, kHugeRange)})})));
    // The game ends while the range runs, as when the window closes on an error screen: the run
    // state becomes -1 and the interpreters stop for the rest of the frame.
    StoreCounter counter([](int stores) {
        if (stores != 1) return;
        Game().control.RunState = -1;
        Game().control.CommandCounter = kCommandLimitPerFrame;
    });
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_EQ(counter.stores, 1);
    EXPECT_EQ(game.Variable(SelfOf(0, 10)), 7);
    EXPECT_EQ(game.Variable(SelfOf(0, 11)), 0);
}

}  // namespace
