/*
 * Runs one auto-run common event through the frame driver and checks that its variable operation
 * stored 42 without errors.
 */
#include <gtest/gtest.h>

#include "support/frame_driver.h"

namespace {

using nlohmann::json;

TEST(InterpreterSmoke, AutoRunCommonEventSetsAVariable) {
    json events = json::array();
    events.push_back({{"trigger", 0x21},
                      {"condition_variable", 0},
                      {"condition_value", 0},
                      {"commands", json::array({{{"code", 121}, {"args", {1600001, 42, 0, 0}}}})}});
    test_support::FrameDriver game(json{{"common_events", {{"events", events}}}});
    EXPECT_EQ(game.Run(2), 0);
    // Absolute number of self variable 1 in common event 0, which the command wrote through its
    // relative number 1600001.
    EXPECT_EQ(game.Variable(15000001), 42);
    EXPECT_TRUE(game.Errors().empty());
}

}  // namespace
