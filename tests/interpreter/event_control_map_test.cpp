// Calls, reservations and event-control commands acting on the events and characters of a real
// map, written by gamebuild and loaded by the runtime.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/datafile/message_format.h"
#include "core/game_state.h"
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

// Map event 5 at (3, 3): page 0 adds one to self variable 30 of common event 0, page 1 (the
// active page: the last page whose conditions hold) adds one to self variable 31.
json MapWithEvent5(json page1_extra = json::array()) {
    json page0 = {{"commands", json::array({Add(SelfOf(0, 30), 1)})}};
    json page1_commands = json::array({Add(SelfOf(0, 31), 1)});
    for (const json& command : page1_extra) page1_commands.push_back(command);
    json page1 = {{"commands", page1_commands}};
    json event = {{"id", 5}, {"name", "five"}, {"x", 3}, {"y", 3}, {"pages", {page0, page1}}};
    return {{"file", test_support::kStartMapFile},
            {"name", "Start"},
            {"width", 20},
            {"height", 15},
            {"tileset", 0},
            {"events", json::array({event})}};
}

json GameOnMap(json common_events, json map = MapWithEvent5()) {
    json game = Game(std::move(common_events));
    game["maps"] = json::array({std::move(map)});
    return game;
}

Game_Event* Event5() {
    for (Game_Event& e : CurrentMap().MapEvents) {
        if (e.Id == 5) return &e;
    }
    return nullptr;
}

test_support::FrameDriverOptions TestPlay() {
    test_support::FrameDriverOptions options;
    options.arguments = {"Test_Of_Main"};
    return options;
}

TEST(EventControlOnTheMap, CallsOfMapEventPages) {
    test_support::FrameDriver game(
        GameOnMap(json::array(
            {RunOnce({Cmd(CommandCode::kCallEvent, {5, 0}), Cmd(CommandCode::kCallEvent, {5, -1}),
                      Cmd(CommandCode::kCallEvent, {5, 1}), Cmd(CommandCode::kCallEvent, {5, 2}),
                      Cmd(CommandCode::kCallEvent, {6, 0})})})),
        TestPlay());
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 30)), 1);  // page 0
    EXPECT_EQ(game.Variable(SelfOf(0, 31)), 2);  // the active page, then page 1
    // Page 3 of event 5 and event 6 do not exist.
    ASSERT_EQ(game.Errors().size(), 2u);
    EXPECT_EQ(
        game.Errors()[0].line2,
        FormatMessageText(LookupMessageText("存在しないマップEv%d,ページ%dを呼び出そうとしました"),
                          {5, 3}));
}

TEST(EventControlOnTheMap, AReservationStartsTheActivePage) {
    test_support::FrameDriver game(GameOnMap(json::array(
        {RunOnce({Cmd(CommandCode::kReserveEvent, {5, 0}), Cmd(CommandCode::kReserveEvent, {5, 7}),
                  Cmd(CommandCode::kReserveEvent, {6, 0})})})));
    ASSERT_EQ(game.Run(3), 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 30)), 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 31)), 1);
    EXPECT_TRUE(game.Errors().empty());
}

TEST(EventControlOnTheMap, ErasingEvents) {
    // A common event erases event 5 over 4 frames.
    {
        test_support::FrameDriver game(
            GameOnMap(json::array({RunOnce({Cmd(CommandCode::kEraseEvent, {5, 4})})})));
        ASSERT_EQ(game.Run(1), 0);
        ASSERT_NE(Event5(), nullptr);
        EXPECT_TRUE(Event5()->IsErasing());
        EXPECT_EQ(Event5()->EraseFadeTotal, 4);
    }
    // Event 5, started by a reservation, erases itself at once and ends its list there.
    {
        test_support::FrameDriver game(GameOnMap(
            json::array({RunOnce({Cmd(CommandCode::kReserveEvent, {5, 0})})}),
            MapWithEvent5(
                json::array({Cmd(CommandCode::kEraseEvent, {-1, 0}), Add(SelfOf(0, 32), 1)}))));
        ASSERT_EQ(game.Run(3), 0);
        ASSERT_NE(Event5(), nullptr);
        EXPECT_EQ(game.Variable(SelfOf(0, 31)), 1);
        EXPECT_EQ(game.Variable(SelfOf(0, 32)), 0);
        EXPECT_EQ(Event5()->EraseFadeTotal, 0);
        EXPECT_EQ(Event5()->Opacity, 0);
    }
}

TEST(EventControlOnTheMap, ForcedRoutesTurnThePlayerAndEvents) {
    // Turn up (route code 11) for the player and turn left (9) for event 5; the player's route
    // asks the interpreter to wait until it ended.
    auto move = [](int32_t character, int32_t code, int32_t options) {
        json command = Cmd(CommandCode::kMoveRoute, {character});
        command["route"] = {{"options", options},
                            {"commands", json::array({json::object({{"code", code}})})}};
        return command;
    };
    test_support::FrameDriver game(GameOnMap(
        json::array({RunOnce({move(-2, 11, 4), Add(Self(1), 1), move(5, 9, 0), move(8, 9, 0)})})));
    ASSERT_EQ(game.Run(3), 0);
    EXPECT_EQ(Player().Direction, 8);
    ASSERT_NE(Event5(), nullptr);
    EXPECT_EQ(Event5()->Direction, 4);
    EXPECT_EQ(game.Variable(SelfOf(0, 1)), 1);
    EXPECT_TRUE(game.Errors().empty());
}

TEST(EventControlOnTheMap, HidingTheMapHoldsTheDrawingScreen) {
    constexpr kit::Colour kMark = kit::MakeColour(10, 200, 30);
    test_support::FrameDriver game(GameOnMap(json::array({RunOnce({Cmd(CommandCode::kHideMap)})})));
    bool compared = false;
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [](int frame) {
        if (frame != 1) return;
        kit::Graphics& g = kit::Gfx();
        Game().control.HeldScreen.Reset(g.CreateScreen(g.ScreenWidth(), g.ScreenHeight(), false));
        g.SetBlendMode(kit::BlendMode::kNone, 255);
        g.SetBrightness(255, 255, 255);
        g.DrawBox(0, 0, 16, 16, kMark, true);
        // A frame's draw state must not reach the copy.
        g.SetBlendMode(kit::BlendMode::kAdd, 128);
        g.SetBrightness(40, 40, 40);
    };
    callbacks.after_frame = [&](int frame) {
        if (frame != 1) return;
        kit::Graphics& g = kit::Gfx();
        EXPECT_EQ(Game().state.MapDisplayOn, 0);
        const kit::PixelRows held = g.Pixels(Game().control.HeldScreen.get());
        const kit::PixelRows drawn = g.Pixels(g.DrawTarget());
        ASSERT_NE(held.pixels, nullptr);
        ASSERT_EQ(held.width, drawn.width);
        ASSERT_EQ(held.height, drawn.height);
        EXPECT_EQ(held.pixels[0], drawn.pixels[0]);
        EXPECT_EQ(held.pixels[0] & 0xFFFFFF, 0x0AC81Eu);
        for (int y = 0; y < held.height; ++y) {
            const auto* a = reinterpret_cast<const uint8_t*>(held.pixels) + y * held.stride_bytes;
            const auto* b = reinterpret_cast<const uint8_t*>(drawn.pixels) + y * drawn.stride_bytes;
            ASSERT_TRUE(std::equal(a, a + held.width * 4, b)) << "row " << y;
        }
        // The frame's draw state is given back.
        EXPECT_EQ(g.State().blend, kit::BlendMode::kAdd);
        EXPECT_EQ(g.State().bright_r, 40);
        compared = true;
    };
    ASSERT_EQ(game.Run(1, callbacks), 0);
    EXPECT_TRUE(compared);
}

}  // namespace
