// The transfer command (130): the player's map transfer as the frame routine performs it, the
// ways the command names whom to move, and characters moved at once on the current map.

#include "commands/transfer_command.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter_script_support.h"
#include "map/current_map/game_current_map.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"
#include "support/json_list.h"

namespace {

using namespace script;

// A self variable of common event 0, which runs the scripts.
constexpr int32_t kVar = 15'000'002;
// Self variable 1 of map event 4, which marks that its page ran.
constexpr int32_t kEvent4Done = 1'000'041;

json MapWithEvents(const std::string& file, json events) {
    return {{"file", file}, {"name", file}, {"width", 20},
            {"height", 15}, {"tileset", 0}, {"events", std::move(events)}};
}

// A page of event 4 that runs once by itself: auto-run until its commands set kEvent4Done.
json RunOncePage(json commands) {
    commands = test_support::AsList(std::move(commands));
    commands.push_back(Set(kEvent4Done, 1));
    return {{"conditions", json::object({{"start_type", 1},
                                         {"operators", {0x21, 0x20, 0x20, 0x20}},
                                         {"left", {kEvent4Done, 0, 0, 0}},
                                         {"right", {0, 0, 0, 0}}})},
            {"commands", std::move(commands)}};
}

json EventAt(int32_t id, int32_t x, int32_t y, json pages = json::array({json::object()})) {
    return {{"id", id},
            {"name", "E" + std::to_string(id)},
            {"x", x},
            {"y", y},
            {"pages", test_support::AsList(pages)}};
}

// Two maps (0 the start, 1 another) with a standing event 0 at (2, 2) on the start map, and
// the registered position 1 of the system database at map 1, tile (5, 2).
json TwoMaps(json start_events = json::array({EventAt(0, 2, 2)}), json common = json::array()) {
    json game = test_support::CompleteGame(
        {{"maps", json::array({MapWithEvents(test_support::kStartMapFile, start_events),
                               MapWithEvents("MapData/Other.mps", json::array())})},
         {"common_events", {{"events", std::move(common)}}}});
    game["system_database"]["types"][7]["rows"].push_back({{"cells", json::array({1, 5, 2})}});
    return game;
}

struct Where {
    int32_t map;
    int32_t x, y;  // half tiles
    bool operator==(const Where&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Where& w) {
    return out << "map " << w.map << " (" << w.x << ", " << w.y << ")";
}

Where PlayerWhere() {
    return {CurrentMap().MapId, Player().X, Player().Y};
}

TEST(TransferCommand, MovesThePlayerWhereItsArgumentsSay) {
    struct Case {
        const char* what;
        std::vector<int32_t> before;  // kVar's value set first, when given
        std::vector<int32_t> args;
        Where after;
    };
    const Case cases[] = {
        {"tiles on another map", {}, {-1, 3, 4, 1, 0}, {1, 6, 8}},
        {"half tiles", {}, {-1, 3, 4, 1, 1}, {1, 3, 4}},
        {"map -1 is the current map", {}, {-1, 3, 4, -1}, {0, 6, 8}},
        {"operands read from variables", {1}, {-1, kVar, kVar, kVar, 0}, {1, 2, 2}},
        {"the player through an operand stays on the map", {-2}, {kVar, 3, 4, 1}, {0, 6, 8}},
        {"a registered position", {}, {-10001, 1, 0, 0}, {1, 10, 4}},
        {"an operand of -1000 moves nobody", {-1000}, {kVar, 3, 4, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json commands = json::array();
        if (!c.before.empty()) commands.push_back(Set(kVar, c.before[0]));
        commands.push_back(Cmd(CommandCode::kTransfer, c.args));
        commands.push_back(Set(Self(1), 7));
        test_support::FrameDriver game(TwoMaps(json::array(), json::array({RunOnce(commands)})));
        ASSERT_EQ(game.Run(4), 0);
        EXPECT_EQ(PlayerWhere(), c.after);
        EXPECT_EQ(game.Variable(SelfOf(0, 1)), 7) << "the list goes on after the transfer";
        for (const auto& e : game.Errors()) ADD_FAILURE() << e.line1 << " / " << e.line2;
    }
}

// The transfer leaves the player's direction as it stands, on another map as on the same one.
TEST(TransferCommand, ThePlayerArrivesFacingAsItFaced) {
    for (const int32_t map : {1, -1}) {
        SCOPED_TRACE(map);
        const json commands = json::array({Cmd(CommandCode::kTransfer, {-1, 3, 4, map, 0})});
        test_support::FrameDriver game(TwoMaps(json::array(), json::array({RunOnce(commands)})));
        test_support::FrameCallbacks callbacks;
        callbacks.before_frame = [](int frame) {
            if (frame == 1) Player().Direction = 4;
        };
        ASSERT_EQ(game.Run(3, callbacks), 0);
        EXPECT_EQ(PlayerWhere(), (Where{map == 1 ? 1 : 0, 6, 8}));
        EXPECT_EQ(Player().Direction, 4);
    }
}

// Tiles far past the map, doubled into half tiles past 32 bits: the player lands at the map's
// edge with the message that says so.
TEST(TransferCommand, APlayerSentPastThirtyTwoBitsLandsInsideTheMap) {
    test_support::FrameDriver game(
        TwoMaps(json::array(),
                json::array({RunOnce({Set(kVar, 2'000'000'000),
                                      Cmd(CommandCode::kTransfer, {-1, kVar, kVar, 1, 0})})})));
    ASSERT_EQ(game.Run(4), 0);
    EXPECT_EQ(PlayerWhere(), (Where{1, 19, 14}));
    EXPECT_EQ(Player().RealX, Player().TargetRealX());
    EXPECT_EQ(game.Errors().size(), 1u);
}

// The game's start position read from a damaged database, past 32 bits once in half tiles: the
// player starts at the map's edge with the message that says so.
TEST(TransferCommand, AStartPastThirtyTwoBitsLandsInsideTheMap) {
    json game = TwoMaps(json::array());
    game["system_database"]["types"][7]["rows"][0]["cells"] =
        json::array({0, INT32_MAX, INT32_MIN});
    test_support::FrameDriver driver(game);
    ASSERT_EQ(driver.Run(2), 0);
    EXPECT_EQ(PlayerWhere().x, 19);
    EXPECT_EQ(PlayerWhere().map, 0);
    EXPECT_EQ(Player().RealX, Player().TargetRealX());
    EXPECT_EQ(driver.Errors().size(), 1u);
}

TEST(TransferCommand, TheTransferEndsTheFrameOfTheCommandAndTheListGoesOnInTheNext) {
    std::vector<Where> where;
    std::vector<int32_t> after_command;
    test_support::FrameDriver game(TwoMaps(
        json::array(),
        json::array({RunOnce({Cmd(CommandCode::kTransfer, {-1, 3, 4, 1, 0}), Set(Self(1), 1)})})));
    ASSERT_EQ(game.Run(3,
                       [&](int) {
                           where.push_back(PlayerWhere());
                           after_command.push_back(game.Variable(SelfOf(0, 1)));
                       }),
              0);
    // Seen after the interpreters: the frame routine moves the player later in the frame of
    // the command, and the list takes its next command in the following frame.
    EXPECT_EQ(where, (std::vector<Where>{{0, 0, 0}, {1, 6, 8}, {1, 6, 8}}));
    EXPECT_EQ(after_command, (std::vector<int32_t>{0, 1, 1}));
}

TEST(TransferCommand, TheFollowersArriveWithThePlayer) {
    test_support::FrameDriver game(TwoMaps(
        json::array(), json::array({RunOnce({Cmd(CommandCode::kTransfer, {-1, 3, 4, 1, 0})})})));
    ASSERT_EQ(game.Run(2), 0);
    ASSERT_EQ(PlayerWhere(), (Where{1, 6, 8}));
    const Game_Player& player = Player();
    ASSERT_FALSE(player.Followers.empty());
    for (const Game_Character& follower : player.Followers) {
        EXPECT_EQ(follower.X, player.X);
        EXPECT_EQ(follower.Y, player.Y);
        EXPECT_EQ(follower.RealX, player.RealX);
        EXPECT_EQ(follower.RealY, player.RealY);
    }
}

TEST(TransferCommand, AFadeRunsOverTheTransferAndEnds) {
    std::vector<int> fading;  // frames after which the transfer's fade runs
    test_support::FrameDriver game(TwoMaps(
        json::array(), json::array({RunOnce(
                           {Cmd(CommandCode::kTransfer, {-1, 3, 4, 1, 0x10}), Set(Self(1), 1)})})));
    ASSERT_EQ(game.Run(40,
                       [&](int frame) {
                           if (Game().control.Transition.Active != 0) fading.push_back(frame);
                       }),
              0);
    EXPECT_EQ(PlayerWhere(), (Where{1, 6, 8}));
    ASSERT_FALSE(fading.empty());
    EXPECT_EQ(fading.front(), 1);  // started by the command in frame 1
    EXPECT_LT(fading.back(), 40);
    EXPECT_EQ(int(fading.size()), fading.back() - fading.front() + 1);
    EXPECT_EQ(game.Variable(SelfOf(0, 1)), 1);
}

TEST(TransferCommand, MovesMapEventsAtOnceWithoutATransfer) {
    struct Case {
        const char* what;
        json start_events;
        json common;
        int32_t event;
        Where event_after;  // map number: the current map
    };
    const Case cases[] = {
        {"a map event by number",
         json::array({EventAt(0, 2, 2)}),
         json::array({RunOnce({Cmd(CommandCode::kTransfer, {0, 7, 3, 1, 0})})}),
         0,
         {0, 14, 6}},
        {"in half tiles",
         json::array({EventAt(0, 2, 2)}),
         json::array({RunOnce({Cmd(CommandCode::kTransfer, {0, 7, 3, 1, 1})})}),
         0,
         {0, 7, 3}},
        {"this event",
         json::array(
             {EventAt(4, 2, 2, {RunOncePage({Cmd(CommandCode::kTransfer, {-2, 9, 1, 1})})})}),
         json::array(),
         4,
         {0, 18, 2}},
        {"a number that names no event",
         json::array({EventAt(0, 2, 2)}),
         json::array({RunOnce({Cmd(CommandCode::kTransfer, {8, 7, 3, 1, 0})})}),
         0,
         {0, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FrameDriver game(TwoMaps(c.start_events, c.common));
        ASSERT_EQ(game.Run(4), 0);
        Where event{-1, -1, -1};
        for (const Game_Event& e : CurrentMap().MapEvents) {
            if (e.Id == c.event) event = {CurrentMap().MapId, e.X, e.Y};
        }
        EXPECT_EQ(event, c.event_after);
        EXPECT_EQ(PlayerWhere(), (Where{0, 0, 0}));
        EXPECT_FALSE(Game().control.TransferPending);
    }
}

// The handler on its own, with the control record set up as another command left it.
class TransferHandler : public ::testing::Test {
  protected:
    void SetUp() override { Game().ResetAll(); }
    void TearDown() override { Game().ResetAll(); }
    bool Run(std::vector<int32_t> args) {
        command_.IntArgs = {130};
        command_.IntArgs.insert(command_.IntArgs.end(), args.begin(), args.end());
        interpreter_.CurrentCommand = &command_;
        return TransferCommand(interpreter_);
    }

    EventCommand command_;
    Game_EventInterpreter interpreter_;
};

TEST_F(TransferHandler, WaitsWhileAnotherTransferIsPendingOrInTransition) {
    SystemControl& control = Game().control;
    control.TransferPending = 1;
    control.TargetMap = 5;
    EXPECT_FALSE(Run({-1, 3, 4, 1}));
    EXPECT_EQ(control.TargetMap, 5);
    control.TransferPending = 0;
    control.Transition.Active = 1;
    EXPECT_FALSE(Run({-1, 3, 4, 1}));
    EXPECT_EQ(control.TransferPending, 0);
    control.Transition.Active = 0;
    EXPECT_TRUE(Run({-1, 3, 4, 1}));
    EXPECT_EQ(control.TransferPending, 1);
    EXPECT_EQ(control.TargetMap, 1);
    EXPECT_EQ(interpreter_.WaitTicks, 1);
}

// The flag word's bits 4 to 7 choose the fade: 1 a fade, 2 one that covers the whole screen
// first, any other kind none. Seen after the frame of the command.
TEST(TransferCommand, StartsTheFadeKindsOnly) {
    struct Case {
        int32_t flags;
        bool fades;
        bool whole_screen;
    };
    const Case cases[] = {{0x00, false, false},
                          {0x10, true, false},
                          {0x21, true, true},
                          {0x30, false, false},
                          {0xF0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        test_support::FrameDriver game(
            TwoMaps(json::array(),
                    json::array({RunOnce({Cmd(CommandCode::kTransfer, {-1, 3, 4, 1, c.flags})})})));
        bool fades = false;
        bool whole_screen = false;
        ASSERT_EQ(game.Run(1,
                           [&](int) {
                               fades = Game().control.Transition.Running();
                               whole_screen = Game().control.Transition.WholeScreen();
                           }),
                  0);
        EXPECT_EQ(fades, c.fades);
        EXPECT_EQ(whole_screen, c.whole_screen);
    }
}

}  // namespace
