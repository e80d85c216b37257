// The player's link to the input state: keys held on the backend move the player unless its
// own enable flag for that direction (or the input's flag) is off, and a new press of decide
// starts the event in front of it unless the player's decide flag is off.

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "e2e/demo_play.h"
#include "map/player/game_player.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace e2e {
namespace {

using nlohmann::json;

constexpr int32_t kTalked = 1'000'011;  // self variable 1 of map event 1

// The small game's start map with an event right of the start (tile 1, 0) that counts how
// often the action key started it.
json GameWithNeighbour() {
    json add = {{"code", 121}, {"args", {kTalked, 1, 0, 0x100}}};
    json page = {{"conditions", {{"start_type", 0}}}, {"commands", json::array({add})}};
    json event = {{"id", 1}, {"name", "N"}, {"x", 1}, {"y", 0}, {"pages", json::array({page})}};
    json game = test_support::SmallGame();  // no tile data: the player only turns
    game["maps"][0]["events"] = json::array({event});
    return game;
}

// The small game with tile data on its start map (a map without any is not walkable).
json WalkableGame() {
    json game = test_support::SmallGame();
    game["maps"][0]["tiles"] = json::array({{{"layer", 0}, {"x", 0}, {"y", 0}, {"code", 0}}});
    game["tilesets"]["tilesets"][0]["flags"] = std::vector<int>(48, 0);
    game["tilesets"]["tilesets"][0]["tags"] = std::vector<int>(48, 0);
    return game;
}

TEST(PlayerInput, HeldKeysMoveThePlayerUnlessItsFlagsSayNo) {
    struct Case {
        const char* what;
        int key;
        int enable_index;   // -1: nothing switched off
        bool players_flag;  // switch off the player's flag (else the input's own)
        bool moves;
    };
    const Case cases[] = {
        {"down moves", kKeyDown, -1, true, true},
        {"the player's down flag off", kKeyDown, kEnableDown, true, false},
        {"the input's down flag off", kKeyDown, kEnableDown, false, false},
        {"another direction's flag off", kKeyDown, kEnableUp, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FrameDriver game(WalkableGame());
        bool held_seen = false;
        test_support::FrameCallbacks callbacks;
        callbacks.before_frame = [&](int frame) {
            if (frame != 1 || c.enable_index < 0) return;
            auto& flags = c.players_flag ? Input().PlayerButtonFlags : Input().ButtonEnableFlags;
            flags[size_t(c.enable_index)] = 0;
        };
        callbacks.after_frame = [&](int) {
            held_seen |= Input().DirectionHeld[kDirDown] != 0;
            game.Backend().SetKey(c.key, true);  // read from the next frame on
        };
        ASSERT_EQ(game.Run(40, callbacks), 0);
        EXPECT_EQ(Player().X, 0);
        EXPECT_EQ(Player().Y > 0, c.moves) << "at half tile " << Player().Y;
        // The player's own flag leaves the key readable by the game's menus.
        if (c.players_flag) {
            EXPECT_TRUE(held_seen);
        }
    }
}

TEST(PlayerInput, DecideStartsTheEventInFrontUnlessThePlayersFlagIsOff) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        test_support::FrameDriver game(GameWithNeighbour());
        test_support::FrameCallbacks callbacks;
        callbacks.before_frame = [&](int frame) {
            if (frame == 1) Input().PlayerButtonFlags[kEnableDecide] = enabled ? 1 : 0;
        };
        callbacks.after_frame = [&](int frame) {
            // Face right (blocked by the event: only a turn), then press decide once.
            game.Backend().SetKey(kKeyRight, frame == 2);
            game.Backend().SetKey(kKeyEnter, frame == 10);
        };
        ASSERT_EQ(game.Run(20, callbacks), 0);
        EXPECT_EQ(Player().Direction, 6);
        EXPECT_EQ(Player().X, 0);
        EXPECT_EQ(game.Variable(kTalked), enabled ? 1 : 0);
    }
}

}  // namespace
}  // namespace e2e
