// Event control commands on a real map: ending the list, erasing events, the map display and
// its held screen, forced move routes and their waits, and moving during events.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "data/events/move_route.h"
#include "interpreter_script_support.h"
#include "kit/gfx/graphics.h"
#include "map/current_map/game_current_map.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"
#include "messages/message_dictionary.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using namespace script;

// A 20 x 15 start map holding `events`, under the common events given.
json GameOnMap(json common_events, json events) {
    json game = Game(std::move(common_events));
    game["maps"] = json::array({{{"file", test_support::kStartMapFile},
                                 {"name", "Start"},
                                 {"width", 20},
                                 {"height", 15},
                                 {"tileset", 0},
                                 {"events", std::move(events)}}});
    return game;
}

json EventAt(int32_t id, int32_t x, int32_t y, json pages = json::array({json::object()})) {
    return {{"id", id}, {"name", "E" + std::to_string(id)}, {"x", x}, {"y", y}, {"pages", pages}};
}

const Game_Event* MapEvent(int32_t id) {
    for (const Game_Event& e : CurrentMap().MapEvents) {
        if (e.Id == id) return &e;
    }
    return nullptr;
}

TEST(EventControl, StopEndsTheList) {
    test_support::FrameDriver game(Game(
        json::array({RunOnce({Set(Self(1), 1), Cmd(CommandCode::kStopEvent), Set(Self(2), 1)})})));
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 1)), 1);
    EXPECT_EQ(game.Variable(SelfOf(0, 2)), 0);
}

TEST(EventControl, MapDisplayAndMoveDuringEvent) {
    constexpr kit::Colour kHeldBefore = kit::MakeColour(200, 10, 10);
    constexpr kit::Colour kDrawn = kit::MakeColour(10, 10, 200);
    std::vector<std::pair<int, int>> seen;  // map display, move flag after each frame
    uint32_t held_after_hiding = 0;
    test_support::FrameDriver game(Game(json::array(
        {RunOnce({Cmd(CommandCode::kHideMap), Cmd(CommandCode::kEnableMoveDuringEvent),
                  Cmd(CommandCode::kWait, {1}), Cmd(CommandCode::kShowMap),
                  Cmd(CommandCode::kDisableMoveDuringEvent), Cmd(CommandCode::kWait, {1000})})})));
    test_support::FrameCallbacks callbacks;
    // A held screen of one colour and a drawing target of another: hiding the map copies the
    // drawing target into the held screen.
    callbacks.before_frame = [&](int frame) {
        if (frame != 1) return;
        kit::Graphics& g = kit::Gfx();
        const int target = g.DrawTarget();
        Game().control.HeldScreen.Reset(g.CreateScreen(g.ScreenWidth(), g.ScreenHeight(), false));
        ASSERT_TRUE(g.SetDrawTarget(Game().control.HeldScreen.get()));
        g.DrawBox(0, 0, 4, 4, kHeldBefore, true);
        ASSERT_TRUE(g.SetDrawTarget(target));
        g.DrawBox(0, 0, 4, 4, kDrawn, true);
    };
    callbacks.after_frame = [&](int frame) {
        seen.push_back({Game().state.MapDisplayOn, Game().state.MoveDuringEventFlag});
        if (frame == 1) {
            held_after_hiding = kit::Gfx().Pixels(Game().control.HeldScreen.get()).pixels[0];
        }
    };
    ASSERT_EQ(game.Run(3, callbacks), 0);
    EXPECT_EQ(held_after_hiding & 0xFFFFFF, kDrawn & 0xFFFFFF) << "the held screen was not taken";
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {1, 0}}));
}

TEST(EventControl, EraseEvents) {
    std::vector<int32_t> after;
    // Another event (existing or not) pauses the interpreter for one frame; this event from a
    // common event without a map event is reported once and the event goes on.
    test_support::FrameDriver game(
        GameOnMap(json::array({RunOnce({Cmd(CommandCode::kEraseEvent, {3, -4}), Add(Self(1), 1),
                                        Cmd(CommandCode::kEraseEvent, {9, 10}), Add(Self(1), 1),
                                        Cmd(CommandCode::kEraseEvent, {-1, 0}), Add(Self(1), 1)})}),
                  json::array({EventAt(3, 2, 2), EventAt(4, 5, 5)})));
    ASSERT_EQ(game.Run(4, [&](int) { after.push_back(game.Variable(SelfOf(0, 1))); }), 0);
    EXPECT_EQ(after, (std::vector<int32_t>{0, 1, 3, 3}));
    // Event 3 is erased at once (a negative fade counts as none); event 4 stays.
    ASSERT_NE(MapEvent(3), nullptr);
    EXPECT_EQ(MapEvent(3)->EraseFadeTotal, 0);
    EXPECT_EQ(MapEvent(3)->Opacity, 0);
    ASSERT_NE(MapEvent(4), nullptr);
    EXPECT_EQ(MapEvent(4)->Opacity, 255);
    EXPECT_FALSE(MapEvent(4)->IsErasing());
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1,
              LookupMessageText("【エラー】イベントの一時消去：コモンイベントを一時消去することは"
                                "できません。"));
}

json MoveRouteCommand(int32_t character, json route) {
    json command = Cmd(CommandCode::kMoveRoute, {character});
    command["route"] = std::move(route);
    return command;
}

TEST(EventControl, ForcedRoutesReadTheirOperandsForTheCharacter) {
    // A step left (its arguments mean nothing to the step, so they stay as read) and route
    // command 28; the route is waited for.
    json route = {{"options", kRouteSkipsBlockedMoves | kRouteWaitsUntilDone},
                  {"commands",
                   {{{"code", 1}, {"args", {1100003, 1600002, 7}}},
                    {{"code", 28}, {"args", {1600002, 1600002}}}}}};
    std::vector<int32_t> after;
    MoveRoute event_route;
    MoveRoute player_route;
    test_support::FrameDriver game(GameOnMap(
        json::array({RunOnce({Set(Self(2), 44), Set(1000053, 99), MoveRouteCommand(8, route),
                              MoveRouteCommand(5, route), Add(Self(1), 1),
                              MoveRouteCommand(-2, route), Add(Self(1), 1)})}),
        json::array({EventAt(5, 10, 5)})));
    test_support::FrameCallbacks callbacks;
    // Arguments of routes are operands from this data version on.
    callbacks.before_frame = [](int frame) {
        if (frame == 1) Game().globals.DataVersion = 230;
    };
    callbacks.after_frame = [&](int) {
        after.push_back(game.Variable(SelfOf(0, 1)));
        const Game_Event* e = MapEvent(5);
        if (e != nullptr && e->ForcedRoute != 0 && event_route.Commands.empty())
            event_route = e->Route;
        if (Player().ForcedRoute != 0 && player_route.Commands.empty())
            player_route = Player().Route;
    };
    ASSERT_EQ(game.Run(60, callbacks), 0);
    // Event 5 and the player took the route; event 8 does not exist.
    ASSERT_EQ(event_route.Commands.size(), 2u);
    ASSERT_EQ(player_route.Commands.size(), 2u);
    // The map self variable 1,100,003 names map event 5's variable (1,000,053), the common self
    // variable is read for the caller, and the variable that route command 28 writes stays.
    EXPECT_EQ(event_route.Commands[0].IntArgs, (std::vector<int32_t>{99, 44, 7}));
    EXPECT_EQ(event_route.Commands[1].IntArgs, (std::vector<int32_t>{1600002, 44}));
    EXPECT_EQ(player_route.Commands[0].IntArgs.at(1), 44);
    EXPECT_EQ(player_route.Commands[1].IntArgs, (std::vector<int32_t>{1600002, 44}));
    // The wait bit holds the list while each route runs, then it goes on.
    EXPECT_EQ(after.front(), 0);
    EXPECT_EQ(after.back(), 2);
}

TEST(EventControl, AForcedRouteShowsTheEventsPageAsItStandsNow) {
    // Page 1 of event 5 (facing left) holds once variable 1,000,052 (its self variable 2) is
    // above 0;
    // page 0 faces down. The route is given right after the variable is set, before the map's
    // own refresh of its pages: the event takes the page's look first, and the direction read
    // in the same list is the new page's.
    json page0 = {{"direction", 2}};
    json page1 = {{"direction", 4},
                  {"conditions", json::object({{"operators", {0x01, 0x20, 0x20, 0x20}},
                                               {"left", {1000052, 0, 0, 0}},
                                               {"right", {0, 0, 0, 0}}})}};
    json route = {{"options", 0}, {"commands", json::array()}};
    test_support::FrameDriver game(GameOnMap(
        json::array(
            {RunOnce({Cmd(CommandCode::kWait, {1}), Set(1000052, 1), MoveRouteCommand(5, route),
                      Cmd(CommandCode::kVariableOperationPlus, {Self(3), 1 << 12, 5, 5})})}),
        json::array({EventAt(5, 10, 5, json::array({page0, page1}))})));
    ASSERT_EQ(game.Run(3), 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 3)), 4);
}

}  // namespace
