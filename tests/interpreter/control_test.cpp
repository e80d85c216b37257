// Event control commands: ending the list, erasing events, the map display, forced move routes
// and their waits, and moving during events.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "interpreter/control/event_control_links.h"
#include "interpreter_script_support.h"
#include "map/player/game_player.h"
#include "messages/message_dictionary.h"
#include "support/frame_driver.h"

namespace {

using namespace script;

class EventControl : public ::testing::Test {
  protected:
    void SetUp() override { ResetControlLinks(); }
    void TearDown() override { ResetControlLinks(); }
};

// Callbacks that put recording links in place of the map's: the runtime's wiring fills the
// links when the run starts, so they are replaced before the first frame's interpreters run.
test_support::FrameCallbacks WithLinks(std::function<void(EventControlLinks&)> replace,
                                       std::function<void(int frame)> after_frame = {}) {
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [replace = std::move(replace)](int frame) {
        if (frame == 1) replace(ControlLinks());
    };
    callbacks.after_frame = std::move(after_frame);
    return callbacks;
}

TEST_F(EventControl, StopEndsTheList) {
    test_support::FrameDriver game(Game(
        json::array({RunOnce({Set(Self(1), 1), Cmd(CommandCode::kStopEvent), Set(Self(2), 1)})})));
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 1)), 1);
    EXPECT_EQ(game.Variable(SelfOf(0, 2)), 0);
}

TEST_F(EventControl, MapDisplayAndMoveDuringEvent) {
    std::vector<std::pair<int, int>> seen;  // map display, move flag after each frame
    bool held = false;
    test_support::FrameDriver game(Game(json::array(
        {RunOnce({Cmd(CommandCode::kHideMap), Cmd(CommandCode::kEnableMoveDuringEvent),
                  Cmd(CommandCode::kWait, {1}), Cmd(CommandCode::kShowMap),
                  Cmd(CommandCode::kDisableMoveDuringEvent), Cmd(CommandCode::kWait, {1000})})})));
    ASSERT_EQ(
        game.Run(
            3,
            WithLinks(
                [&held](EventControlLinks& links) { links.HoldScreen = [&held] { held = true; }; },
                [&](int) {
                    seen.push_back({Game().state.MapDisplayOn, Game().state.MoveDuringEventFlag});
                })),
        0);
    EXPECT_TRUE(held);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {1, 0}}));
}

TEST_F(EventControl, EraseEvents) {
    std::vector<std::pair<int32_t, int32_t>> erased;
    auto replace = [&erased](EventControlLinks& links) {
        links.MapEventPageCount = [](int32_t id) { return id == 3 ? 1 : -1; };
        links.StartEventErase = [&erased](int32_t id, int32_t frames) {
            erased.push_back({id, frames});
        };
    };
    std::vector<int32_t> after;
    // Another event (existing or not) pauses the interpreter for one frame; this event from a
    // common event without a map event is reported once and the event goes on.
    test_support::FrameDriver game(
        Game(json::array({RunOnce({Cmd(CommandCode::kEraseEvent, {3, -4}), Add(Self(1), 1),
                                   Cmd(CommandCode::kEraseEvent, {9, 10}), Add(Self(1), 1),
                                   Cmd(CommandCode::kEraseEvent, {-1, 0}), Add(Self(1), 1)})})));
    ASSERT_EQ(
        game.Run(4, WithLinks(replace, [&](int) { after.push_back(game.Variable(SelfOf(0, 1))); })),
        0);
    EXPECT_EQ(after, (std::vector<int32_t>{0, 1, 3, 3}));
    EXPECT_EQ(erased, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}}));
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1,
              LookupMessageText("【エラー】イベントの一時消去：コモンイベントを一時消去することは"
                                "できません。"));
}

TEST_F(EventControl, ForcedRoutesReadTheirOperandsForTheCharacter) {
    struct Started {
        int32_t character;
        MoveRoute route;
    };
    std::vector<Started> started;
    std::vector<int32_t> refreshed;
    auto replace = [&](EventControlLinks& links) {
        links.CharacterExists = [](int32_t ref) { return ref == 5 || ref == -2; };
        links.RefreshEventPage = [&refreshed](int32_t id) { refreshed.push_back(id); };
        links.StartForcedRoute = [&started](int32_t ref, const MoveRoute& route) {
            started.push_back({ref, route});
            // The interpreter's wait reads the character's own flag: the player's route holds it
            // until the end of frame 1. Map event 5 is not on the map, so nothing waits for it.
            if (ref == -2) Player().ForcedRoute = 1;
        };
        links.RunForcedRoute = [](int32_t) {};
    };
    json route = {{"options", 2 | 4},
                  {"commands",
                   {{{"code", 1}, {"args", {1100003, 1600002, 7}}},
                    {{"code", 28}, {"args", {1600002, 1600002}}}}}};
    json move_event = Cmd(CommandCode::kMoveRoute, {5});
    move_event["route"] = route;
    json move_player = Cmd(CommandCode::kMoveRoute, {-2});
    move_player["route"] = route;
    json move_nobody = Cmd(CommandCode::kMoveRoute, {8});
    move_nobody["route"] = route;
    std::vector<int32_t> after;
    test_support::FrameDriver game(
        Game(json::array({RunOnce({Set(Self(2), 44), move_nobody, move_event, Add(Self(1), 1),
                                   move_player, Add(Self(1), 1)})})));
    test_support::FrameCallbacks callbacks;
    // Arguments of routes are operands from this data version on.
    callbacks.before_frame = [replace](int frame) {
        if (frame != 1) return;
        Game().globals.DataVersion = 230;
        replace(ControlLinks());
    };
    callbacks.after_frame = [&](int frame) {
        after.push_back(game.Variable(SelfOf(0, 1)));
        if (frame == 1) Player().ForcedRoute = 0;
    };
    ASSERT_EQ(game.Run(3, callbacks), 0);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].character, 5);
    EXPECT_EQ(started[1].character, -2);
    EXPECT_EQ(refreshed, std::vector<int32_t>{5});
    // The common self variable is read for the caller, the map self variable 1,100,003 names
    // map event 5's variable (1,000,053), and the variable that route command 28 writes stays.
    const RouteCommand& step = started[0].route.Commands.at(0);
    EXPECT_EQ(step.IntArgs.at(1), 44);
    EXPECT_EQ(step.IntArgs.at(2), 7);
    EXPECT_EQ(started[0].route.Commands.at(1).IntArgs, (std::vector<int32_t>{1600002, 44}));
    // The wait bit holds the interpreter while the player's route runs, and it goes on once the
    // route ended.
    EXPECT_EQ(after, (std::vector<int32_t>{1, 2, 2}));
}

}  // namespace
