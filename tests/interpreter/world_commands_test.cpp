// The party, shake and view-scroll commands (270, 280, 281) on a running game: the six
// members' graphics, the followers' switches, the shake frame by frame, the view's scroll with
// its wait, the scroll back to the player and the lock.

#include "commands/world_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "interpreter_script_support.h"
#include "map/current_map/game_current_map.h"
#include "map/player/game_player.h"
#include "messages/message_dictionary.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using namespace script;

using Party = std::array<std::string, 6>;

// A self variable of common event 0, which runs the scripts.
constexpr int32_t kStringVar = 1'600'005;

json PartyCmd(int32_t op, int32_t member = 0, std::string graphic = "", int32_t variable = 0) {
    return Cmd(CommandCode::kParty, {op, member, variable}, 0, {std::move(graphic)});
}
json PartySub(int32_t sub) {
    return PartyCmd(4 | (sub << 4));
}

Party PartyGraphics() {
    Party party;
    party[0] = Player().GraphicFile;
    for (size_t i = 0; i < 5 && i < Player().Followers.size(); ++i)
        party[i + 1] = Player().Followers[i].GraphicFile;
    return party;
}

// A game whose start map is larger than the screen, so that the view can scroll.
json WideGame(json commands) {
    json game = test_support::CompleteGame(
        {{"common_events", {{"events", json::array({RunOnce(std::move(commands))})}}}});
    game["maps"][0]["width"] = 80;
    game["maps"][0]["height"] = 60;
    return game;
}

TEST(PartyCommand, ChangesTheSixMembersGraphics) {
    // Every case starts from A, B, "", "", "", C.
    const json start =
        json::array({PartySub(1), PartyCmd(2, 1, "A"), PartyCmd(2, 2, "B"), PartyCmd(2, 6, "C")});
    struct Case {
        const char* what;
        std::vector<json> commands;
        Party after;
        const char* error = nullptr;
    };
    const Case cases[] = {
        {"nothing", {}, {"A", "B", "", "", "", "C"}},
        {"remove member 2", {PartyCmd(0, 2)}, {"A", "", "", "", "", "C"}},
        {"insert at 1 moves everyone back", {PartyCmd(1, 1, "N")}, {"N", "A", "B", "", "", ""}},
        {"insert at 6 only replaces 6", {PartyCmd(1, 6, "N")}, {"A", "B", "", "", "", "N"}},
        {"replace", {PartyCmd(2, 3, "N")}, {"A", "B", "N", "", "", "C"}},
        {"remove by graphic",
         {PartyCmd(2, 3, "A"), PartyCmd(3, 0, "A")},
         {"", "B", "", "", "", "C"}},
        {"member 0 reports and changes nothing",
         {PartyCmd(0, 0)},
         {"A", "B", "", "", "", "C"},
         "キャラ操作エラー：「0」人目以下の値が指定されました"},
        {"member 7 reports and changes nothing",
         {PartyCmd(2, 7, "N")},
         {"A", "B", "", "", "", "C"},
         "キャラ操作エラー：「7」人目以上の値が指定されました"},
        {"close the gaps",
         {PartyCmd(0, 2), PartyCmd(2, 3, "B"), PartySub(0)},
         {"A", "B", "C", "", "", ""}},
        {"clear all", {PartySub(1)}, {"", "", "", "", "", ""}},
        {"close the gaps of nobody", {PartySub(1), PartySub(0)}, {"", "", "", "", "", ""}},
        {"save and restore",
         {PartySub(7), PartySub(1), PartyCmd(2, 4, "X"), PartySub(8)},
         {"A", "B", "", "", "", "C"}},
        {"a doubled backslash is one",
         {PartyCmd(2, 1, "a\\\\b.png")},
         {"a\\b.png", "B", "", "", "", "C"}},
        {"the graphic from a string variable",
         {Cmd(CommandCode::kStringOperation, {kStringVar, 0, 0}, 0, {"V.png"}),
          PartyCmd(2 | 0x100, 2, "", kStringVar)},
         {"A", "V.png", "", "", "", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json commands = start;
        for (const json& command : c.commands) commands.push_back(command);
        test_support::FrameDriver game(Game(json::array({RunOnce(commands)})));
        ASSERT_EQ(game.Run(2), 0);
        EXPECT_EQ(PartyGraphics(), c.after);
        const auto errors = game.ErrorsBesideMissingGraphics();
        if (c.error == nullptr) {
            for (const auto& e : errors) ADD_FAILURE() << e.line1 << " / " << e.line2;
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].line1, LookupMessageText(c.error));
        }
    }
}

TEST(PartyCommand, SwitchesTheFollowersTheirFormationAndTheirOpacity) {
    struct Seen {
        int followers_on;
        int keep_formation;
        int opacity;
    };
    std::vector<Seen> seen;
    test_support::FrameDriver game(Game(json::array({RunOnce({
        PartySub(10),
        PartySub(3),
        PartySub(5),
        Cmd(CommandCode::kWait, {1}),
        PartySub(9),
        PartySub(4),
        PartySub(6),
    })})));
    ASSERT_EQ(game.Run(3,
                       [&](int) {
                           seen.push_back({Game().state.FollowersOn, Player().KeepFormation,
                                           Player().Followers.back().Opacity});
                       }),
              0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].followers_on, 0);
    EXPECT_EQ(seen[0].keep_formation, 1);
    EXPECT_EQ(seen[0].opacity, 0);
    EXPECT_EQ(Player().Opacity, 255);
    EXPECT_EQ(seen[2].followers_on, 1);
    EXPECT_EQ(seen[2].keep_formation, 0);
    EXPECT_EQ(seen[2].opacity, 255);
}

TEST(PartyCommand, GatheredFollowersStandOnThePlayerAndWalkAfterIt) {
    constexpr int kKeyRight = 79;  // the right arrow's scan code
    struct Place {
        int32_t x = -1;
        int32_t y = -1;
    };
    Place gathered, player_at_gather;
    json description = WideGame({
        PartyCmd(2, 2, "F.png"),
        Cmd(CommandCode::kTransfer, {-1, 5, 5, -1, 0}),
        PartySub(2),
    });
    // Every chip passable, so that the party can walk.
    description["maps"][0]["tiles"] =
        json::array({{{"layer", 0}, {"x", 0}, {"y", 0}, {"code", 0}}});
    description["tilesets"]["tilesets"][0]["flags"] = std::vector<int>(48, 0);
    description["tilesets"]["tilesets"][0]["tags"] = std::vector<int>(48, 0);
    test_support::FrameDriver game(description);
    test_support::FrameCallbacks callbacks;
    // The right arrow is held once the party has gathered.
    callbacks.before_frame = [&](int frame) { game.Backend().SetKey(kKeyRight, frame > 3); };
    callbacks.after_frame = [&](int frame) {
        if (frame != 3) return;
        gathered = {Player().Followers.front().X, Player().Followers.front().Y};
        player_at_gather = {Player().X, Player().Y};
    };
    ASSERT_EQ(game.Run(60, callbacks), 0);
    EXPECT_EQ(gathered.x, player_at_gather.x);
    EXPECT_EQ(gathered.y, player_at_gather.y);
    const Game_Character& follower = Player().Followers.front();
    EXPECT_EQ(follower.GraphicFile, "F.png");
    // The player walked right; the follower walked after it, behind it on the same row.
    EXPECT_GT(Player().X, player_at_gather.x + 2);
    EXPECT_GT(follower.X, gathered.x);
    EXPECT_LT(follower.X, Player().X);
    EXPECT_EQ(follower.Y, Player().Y);
}

TEST(ShakeScreenCommand, ShakesForItsFramesAndStops) {
    struct Frame {
        int32_t frames_y;
        int32_t pixels_y;
        int32_t frames_x;
    };
    std::vector<Frame> frames;
    // Amplitude 2^3, speed 2^4, vertical, 10 frames; then a horizontal shake that stops at once.
    test_support::FrameDriver game(WideGame({
        Cmd(CommandCode::kShakeScreen, {3 | (4 << 4), 10}),
        Cmd(CommandCode::kWait, {14}),
        Cmd(CommandCode::kShakeScreen, {1 | (1 << 4) | (1 << 8), 100}),
        Cmd(CommandCode::kShakeScreen, {0 | (2 << 8), 0}),
    }));
    ASSERT_EQ(
        game.Run(20,
                 [&](int) {
                     const Game_CurrentMap& map = CurrentMap();
                     frames.push_back({map.MapShakeFramesY, map.ShakePixelsY, map.MapShakeFramesX});
                 }),
        0);
    // Started in frame 1 for 11 frames.
    EXPECT_EQ(frames[0].frames_y, 11);
    bool moved = false;
    for (size_t i = 0; i < 11; ++i) moved = moved || frames[i].pixels_y != 0;
    EXPECT_TRUE(moved);
    EXPECT_EQ(frames[12].frames_y, 0);
    EXPECT_EQ(frames[12].pixels_y, 0);
    // The horizontal shake was stopped by axis 2 in the frame that started it.
    for (const Frame& f : frames) EXPECT_EQ(f.frames_x, 0);
}

TEST(ScrollViewCommand, ScrollsWaitsScrollsBackAndLocks) {
    struct Frame {
        int32_t x;
        int32_t y;
        int32_t after_scroll;  // self variable 1: set after the waited scroll
        int32_t locked;
    };
    std::vector<Frame> frames;
    test_support::FrameDriver game(WideGame({
        // Two tiles right and one down at speed 4, waiting.
        // The command goes straight on; the wait holds from the next command that ends a pass.
        Cmd(CommandCode::kScrollView, {0 | (4 << 4) | 0x100, 2, 1}),
        Cmd(CommandCode::kWait, {0}),
        Set(Self(1), 1),
        // 8 pixels left, at once, no wait.
        Cmd(CommandCode::kScrollView, {0 | (8 << 4) | 0x200, -8, 0}),
        Cmd(CommandCode::kWait, {2}),
        // Back to the player, waiting.
        Cmd(CommandCode::kScrollView, {1 | (4 << 4) | 0x100}),
        Cmd(CommandCode::kWait, {0}),
        Set(Self(1), 2),
        Cmd(CommandCode::kScrollView, {2}),
        Cmd(CommandCode::kWait, {2}),
        Cmd(CommandCode::kScrollView, {3}),
    }));
    ASSERT_EQ(game.Run(60,
                       [&](int) {
                           const Game_CurrentMap& map = CurrentMap();
                           frames.push_back({map.MapScrollX, map.MapScrollY,
                                             game.Variable(SelfOf(0, 1)), Game().state.ViewLocked});
                       }),
              0);
    const int32_t chip = Game().globals.ChipSize;
    const Frame start = frames.front();
    // The first scroll moves step by step and the list waits until it ends.
    size_t end = 0;
    while (end < frames.size() && frames[end].after_scroll == 0) ++end;
    ASSERT_LT(end, frames.size());
    EXPECT_GT(end, 2u) << "the scroll takes frames";
    // The list goes on in the frame whose map update made the last step.
    EXPECT_EQ(frames[end].x, start.x + 2 * chip * 4);
    EXPECT_EQ(frames[end].y, start.y + chip * 4);
    EXPECT_LT(frames[end - 1].x, frames[end].x);
    for (size_t i = 1; i < end; ++i) EXPECT_GE(frames[i].x, frames[i - 1].x);
    // Speed 8 is done in the next map update.
    ASSERT_LT(end + 1, frames.size());
    EXPECT_EQ(frames[end + 1].x, start.x + 2 * chip * 4 - 32);
    // Back where the player is centred, then locked for a while and unlocked.
    size_t back = end;
    while (back < frames.size() && frames[back].after_scroll != 2) ++back;
    ASSERT_LT(back, frames.size());
    EXPECT_EQ(frames[back].x, start.x);
    EXPECT_EQ(frames[back].y, start.y);
    EXPECT_EQ(frames[back].locked, 1);
    EXPECT_EQ(frames.back().locked, 0);
}

TEST(ScrollViewCommand, ScrollingBackOnAMapSmallerThanTheViewGoesToZero) {
    json game_description = WideGame({Cmd(CommandCode::kScrollView, {0 | (8 << 4), 3, 3}),
                                      Cmd(CommandCode::kScrollView, {1 | (8 << 4)})});
    game_description["maps"][0]["width"] = 5;
    game_description["maps"][0]["height"] = 5;
    test_support::FrameDriver game(game_description);
    ASSERT_EQ(game.Run(2), 0);
    EXPECT_EQ(CurrentMap().MapScrollX, 0);
    EXPECT_EQ(CurrentMap().MapScrollY, 0);
}

}  // namespace
