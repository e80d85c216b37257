// Move routes: the route-code table (code and arguments, the character's state after the
// route step), repeat and skip, routes of settings only, steps toward missing characters, and a
// forced route started inside a forced route.

#include <gtest/gtest.h>

#include <functional>

#include "event_fixture.h"
#include "map/route/route_runner.h"
#include "support/queued_effects.h"
#include "support/temp_dir.h"

namespace map_test {
namespace {

using RouteCommands = EventFixture;

// This chip is registered with 0x0F and is set by the blocked-move test on the cell right of event
// 1.
constexpr int32_t kBlockedChip = 1;

RouteCommand Code(uint8_t code, std::vector<int32_t> args = {}) {
    RouteCommand c;
    c.Code = code;
    c.IntArgs = std::move(args);
    return c;
}

// The default option skips blocked moves. Tests pass 0 or kRouteRepeats to get the other
// behaviours.
MoveRoute RouteOf(std::vector<RouteCommand> commands, uint8_t options = kRouteSkipsBlockedMoves) {
    MoveRoute r;
    r.RouteOptions = options;
    r.Commands = std::move(commands);
    return r;
}

// Runs frames until the forced route ends (at most `limit`).
void RunToEnd(Game_Character& c, int limit = 60) {
    // Both loops stop after limit frames. A route that never ends therefore fails its expectations
    // instead of hanging the test. The second loop lets a move already begun finish before the
    // check.
    for (int i = 0; i < limit && c.ForcedRoute; ++i) c.UpdateCharacter();
    // Let the last move arrive.
    for (int i = 0; i < limit && c.UpdateMovingFlag(); ++i) c.UpdateCharacter();
}

struct CodeCase {
    const char* what;
    RouteCommand command;
    std::function<void(const Game_Character&)> check;
};

// Event 2 stands on half tile (4, 4) facing down, with the player at (4, 0) above it. Moves toward
// the player therefore go up (Y 3), moves away go down (Y 5), and facing the player gives
// direction 8.
TEST_F(RouteCommands, EachCodeChangesTheCharacter) {
    // Event 2 stands on half tile (4, 4), facing down.
    const CodeCase cases[] = {
        {"0 down", Code(0), [](const Game_Character& c) { EXPECT_EQ(c.Y, 5); }},
        {"1 left", Code(1), [](const Game_Character& c) { EXPECT_EQ(c.X, 3); }},
        {"2 right", Code(2),
         [](const Game_Character& c) {
             EXPECT_EQ(c.X, 5);
             EXPECT_EQ(c.Direction, 6);
         }},
        {"3 up", Code(3), [](const Game_Character& c) { EXPECT_EQ(c.Y, 3); }},
        {"4 down-left", Code(4),
         [](const Game_Character& c) {
             EXPECT_EQ(c.X, 3);
             EXPECT_EQ(c.Y, 5);
         }},
        {"7 up-right", Code(7),
         [](const Game_Character& c) {
             EXPECT_EQ(c.X, 5);
             EXPECT_EQ(c.Y, 3);
         }},
        {"9 turn left", Code(9),
         [](const Game_Character& c) {
             EXPECT_EQ(c.Direction, 4);
             EXPECT_EQ(c.X, 4);
         }},
        {"11 turn up", Code(11), [](const Game_Character& c) { EXPECT_EQ(c.Direction, 8); }},
        {"19 forward", Code(19), [](const Game_Character& c) { EXPECT_EQ(c.Y, 5); }},
        {"20 backward keeps facing", Code(20),
         [](const Game_Character& c) {
             // Moving backward from facing down steps up, from Y 4 to 3, while the direction stays
             // 2.
             EXPECT_EQ(c.Y, 3);
             EXPECT_EQ(c.Direction, 2);
         }},
        {"22 clockwise", Code(22), [](const Game_Character& c) { EXPECT_EQ(c.Direction, 4); }},
        {"23 counter-clockwise", Code(23),
         [](const Game_Character& c) { EXPECT_EQ(c.Direction, 6); }},
        {"29 speed", Code(29, {5}), [](const Game_Character& c) { EXPECT_EQ(c.Speed, 5); }},
        {"29 speed from a self-variable number", Code(29, {1'100'003}),
         [](const Game_Character& c) { EXPECT_EQ(c.Speed, (1'000'023 & 0xFFFF)); }},
        {"30 frequency", Code(30, {2}), [](const Game_Character& c) { EXPECT_EQ(c.Frequency, 2); }},
        {"31 animation speed", Code(31, {4}),
         [](const Game_Character& c) { EXPECT_EQ(c.AnimationSpeed, 4); }},
        {"32 stepping on", Code(32),
         [](const Game_Character& c) { EXPECT_EQ(c.SteppingAnimation, 1); }},
        {"35 walking off", Code(35),
         [](const Game_Character& c) { EXPECT_EQ(c.WalkingAnimation, 0); }},
        {"36 direction fix", Code(36),
         [](const Game_Character& c) { EXPECT_EQ(c.DirectionFix, 1); }},
        {"38 pass-through", Code(38), [](const Game_Character& c) { EXPECT_EQ(c.PassThrough, 1); }},
        {"40 on top", Code(40), [](const Game_Character& c) { EXPECT_EQ(c.AlwaysOnTop, 1); }},
        {"45 opacity clamped", Code(45, {300}),
         [](const Game_Character& c) { EXPECT_EQ(c.Opacity, 255); }},
        {"45 opacity from a self variable", Code(45, {1'100'001}),
         [](const Game_Character& c) { EXPECT_EQ(c.Opacity, 77); }},
        {"49 whole-tile step", Code(49), [](const Game_Character& c) { EXPECT_EQ(c.Step, 2); }},
        {"52 base pattern", Code(52),
         [](const Game_Character& c) {
             EXPECT_EQ(c.BasePattern, 2);
             EXPECT_EQ(c.Pattern, 2);
         }},
        {"58 height", Code(58, {12}), [](const Game_Character& c) { EXPECT_EQ(c.Height, 12); }},
        {"28 self variable set", Code(28, {1'100'004, 9}),
         [](const Game_Character&) {
             // Setting a self variable through a route also raises the map's event refresh
             // request.
             EXPECT_EQ(GameVariables().ReadVariable(SelfVariable(2, 4)), 9);
             EXPECT_EQ(CurrentMap().EventRefreshRequested, 1);
         }},
        {"55 self variable add", Code(55, {1'100'001, 3}),
         [](const Game_Character&) {
             // This reads the 77 stored before each case plus the argument 3, giving 80.
             EXPECT_EQ(GameVariables().ReadVariable(SelfVariable(2, 1)), 80);
         }},
        {"54 toward tile", Code(54, {4, 2}), [](const Game_Character& c) { EXPECT_EQ(c.X, 5); }},
        {"53 toward the player", Code(53, {-2}),
         [](const Game_Character& c) { EXPECT_EQ(c.Y, 3); }},
        {"5 down-right", Code(5),
         [](const Game_Character& c) {
             EXPECT_EQ(c.X, 5);
             EXPECT_EQ(c.Y, 5);
         }},
        {"6 up-left", Code(6),
         [](const Game_Character& c) {
             EXPECT_EQ(c.X, 3);
             EXPECT_EQ(c.Y, 3);
         }},
        {"10 turn right", Code(10), [](const Game_Character& c) { EXPECT_EQ(c.Direction, 6); }},
        {"12 down-left on a 4-direction sheet faces down", Code(12),
         [](const Game_Character& c) { EXPECT_EQ(c.Direction, 2); }},
        {"15 up-right on a 4-direction sheet faces up", Code(15),
         [](const Game_Character& c) { EXPECT_EQ(c.Direction, 8); }},
        {"17 toward the player", Code(17), [](const Game_Character& c) { EXPECT_EQ(c.Y, 3); }},
        {"18 away from the player", Code(18), [](const Game_Character& c) { EXPECT_EQ(c.Y, 5); }},
        {"21 jump", Code(21, {1, 0}),
         [](const Game_Character& c) {
             EXPECT_EQ(c.X, 5);
             EXPECT_FALSE(c.IsJumping());
             // The jump lands one step right and is fully finished, with RealX at its target, once
             // RunToEnd returns.
             EXPECT_EQ(c.RealX, c.TargetRealX());
         }},
        {"26 face the player", Code(26),
         [](const Game_Character& c) { EXPECT_EQ(c.Direction, 8); }},
        {"33 stepping off", Code(33),
         [](const Game_Character& c) { EXPECT_EQ(c.SteppingAnimation, 0); }},
        {"50 base pattern 0", Code(50),
         [](const Game_Character& c) {
             EXPECT_EQ(c.BasePattern, 0);
             EXPECT_EQ(c.Pattern, 0);
         }},
        {"56 base pattern 3", Code(56),
         [](const Game_Character& c) { EXPECT_EQ(c.BasePattern, 3); }},
        {"57 base pattern 4", Code(57),
         [](const Game_Character& c) { EXPECT_EQ(c.BasePattern, 4); }},
        {"59 does nothing", Code(59, {7}),
         [](const Game_Character& c) {
             // X * 100 + Y packs both coordinates, so 404 means the event is still at (4, 4).
             EXPECT_EQ(c.X * 100 + c.Y, 404);
             EXPECT_EQ(c.Direction, 2);
         }},
    };
    for (const CodeCase& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        BuildEventMap(8, 6, {MakeEvent(2, 2, 2, {PageSpec{}})});
        Player().MoveTo(4, 0, 1);
        // The 77 stored here feeds the opacity-from-self-variable case and the self-variable-add
        // case.
        GameVariables().StoreVariable(SelfVariable(2, 1), 77);
        Game_Event& e = Event(2);
        StartForcedRoute(e, RouteOf({k.command}));
        RunToEnd(e);
        // Every code in the table must end its forced route within RunToEnd's limits before its
        // check runs.
        EXPECT_EQ(e.ForcedRoute, 0);
        k.check(e);
        TearDown();
    }
    SetUp();
}

TEST_F(RouteCommands, SoundAndWaitCodes) {
    BuildEventMap(6, 5, {MakeEvent(1, 1, 1, {PageSpec{}})});
    test_support::TempDir data;
    Game().globals.DataFolderPath = data.path().string() + "/";
    // The argument 13 is passed as it stands.
    test_support::UseToneEffects(13);
    Game_Event& e = Event(1);
    // Route options are 0, so the route neither repeats nor skips. Code 47 with 3 sets WaitTicks
    // to 3 inside the starting call, as checked below.
    StartForcedRoute(e, RouteOf({Code(46, {12}), Code(47, {3}), Code(11)}, 0));
    // Effect 12, one frame later, on a handle of its own.
    EXPECT_EQ(test_support::TakeQueuedEffects(),
              (std::vector<test_support::QueuedEffect>{{12, 1, -1}}));
    test_support::DropToneEffects();
    EXPECT_EQ(e.WaitTicks, 3);
    std::vector<int> directions;
    for (int i = 0; i < 5; ++i) {
        e.UpdateCharacter();
        directions.push_back(e.Direction);
    }
    // Three frames count the wait down; the turn runs in the fourth.
    EXPECT_EQ(directions, (std::vector<int>{2, 2, 2, 8, 8}));
}

TEST_F(RouteCommands, BasePatternCodesShowAtOnceFromVersion306) {
    // `shown` is the expected Pattern after code 50. At 305 the earlier pattern 1 stays; at 306 it
    // drops to 0 in the same call. In both cases BasePattern becomes 0.
    for (const auto& [version, shown] : {std::pair{305, 1}, std::pair{306, 0}}) {
        SCOPED_TRACE(version);
        Game().globals.DataVersion = version;
        BuildEventMap(6, 5, {MakeEvent(1, 1, 1, {PageSpec{}})});
        Game_Event& e = Event(1);
        e.Pattern = 1;
        StartForcedRoute(e, RouteOf({Code(50)}, 0));
        EXPECT_EQ(e.BasePattern, 0);
        EXPECT_EQ(e.Pattern, shown);
    }
}

TEST_F(RouteCommands, RouteOfSettingsOnlyEndsInTheFrameItStarts) {
    BuildEventMap(6, 5, {MakeEvent(1, 1, 1, {PageSpec{}})});
    Game_Event& e = Event(1);
    // Speed, frequency and direction fix all take effect inside StartForcedRoute. With no move or
    // wait to hold it, the route has already ended when the call returns.
    StartForcedRoute(e, RouteOf({Code(29, {4}), Code(30, {5}), Code(36)}, 0));
    EXPECT_EQ(e.ForcedRoute, 0);
    EXPECT_EQ(e.Speed, 4);
    EXPECT_EQ(e.Frequency, 5);
    EXPECT_EQ(e.DirectionFix, 1);
}

TEST_F(RouteCommands, BlockedMoveRetriesWithoutSkipAndIsSkippedWithIt) {
    BuildEventMap(6, 5, {MakeEvent(1, 1, 1, {PageSpec{}})}, {{kBlockedChip, 0x0F}});
    SetTile(0, 2, 1, kBlockedChip);  // the tile to the right
    Game_Event& e = Event(1);
    StartForcedRoute(e, RouteOf({Code(2), Code(2)}, kRouteRepeats));
    // With repeat on and no skip, the blocked right step is retried on every frame. After 10
    // frames the index is still 0 and X is still 2.
    for (int i = 0; i < 10; ++i) e.UpdateCharacter();
    EXPECT_EQ(e.ForcedRoute, 1) << "a repeating route with a blocked move never ends";
    EXPECT_EQ(e.RouteIndex, 0);
    EXPECT_EQ(e.X, 2);

    // The forced route and the saved route are reset by hand, so the second route starts from a
    // character with no forced route and nothing saved.
    e.ForcedRoute = 0;
    e.SavedRoute.Commands.clear();
    StartForcedRoute(e, RouteOf({Code(2), Code(11)}, kRouteSkipsBlockedMoves));
    RunToEnd(e);
    EXPECT_EQ(e.ForcedRoute, 0);
    EXPECT_EQ(e.X, 2);
    EXPECT_EQ(e.Direction, 8) << "the turn after the skipped move ran";
}

TEST_F(RouteCommands, StepTowardAMissingCharacterIsSkippedAtOnce) {
    BuildEventMap(6, 5, {MakeEvent(1, 1, 1, {PageSpec{}})});
    Game_Event& e = Event(1);
    // There is no character 40 on this map, so code 53 is skipped during the starting call itself.
    // The index is 1 right away, and the next frame runs the left turn.
    StartForcedRoute(e, RouteOf({Code(53, {40}), Code(9)}, 0));
    EXPECT_EQ(e.RouteIndex, 1);
    e.UpdateCharacter();
    EXPECT_EQ(e.Direction, 4);
}

TEST_F(RouteCommands, RepeatingRouteStartsAgain) {
    BuildEventMap(6, 5, {MakeEvent(1, 1, 1, {PageSpec{}})});
    Game_Event& e = Event(1);
    StartForcedRoute(e, RouteOf({Code(9), Code(10)}, kRouteRepeats));
    // The first entry already holds 4, because code 9 runs inside StartForcedRoute. The next
    // frames give 6, then 6 again while the end is reached, then 4 and 6 as the route starts over.
    std::vector<int> directions{e.Direction};
    for (int i = 0; i < 4; ++i) {
        e.UpdateCharacter();
        directions.push_back(e.Direction);
    }
    // Reaching the end takes a frame of its own before the route starts again.
    EXPECT_EQ(directions, (std::vector<int>{4, 6, 6, 4, 6}));
    EXPECT_EQ(e.ForcedRoute, 1);
}

TEST_F(RouteCommands, ForcedRouteInsideForcedRouteResumesThePageRoute) {
    PageSpec page;
    page.route.MoveType = 1;
    page.route.RouteOptions = kRouteRepeats;
    page.route.Commands = {Code(8), Code(9), Code(10), Code(11)};
    BuildEventMap(6, 5, {MakeEvent(1, 1, 1, {page})});
    Game_Event& e = Event(1);
    // RouteIndex is set to 2 on the page route. Starting a forced route must save that index
    // together with the page's commands.
    e.RouteIndex = 2;
    StartForcedRoute(e, RouteOf({Code(47, {30}), Code(13)}, 0));
    EXPECT_EQ(e.ForcedRoute, 1);
    EXPECT_EQ(e.SavedRouteIndex, 2);
    // A second forced route starts while the first still waits. Its turn up runs at once, and the
    // saved page route is kept rather than replaced by the first forced route.
    StartForcedRoute(e, RouteOf({Code(11)}, 0));
    EXPECT_EQ(e.ForcedRoute, 1) << "the turn ends the frame; the end is reached next frame";
    EXPECT_EQ(e.Direction, 8);
    EXPECT_EQ(e.SavedRoute.Commands.size(), 4u) << "the page route stays saved";
    e.UpdateCharacter();
    EXPECT_EQ(e.ForcedRoute, 0);
    // Ending the nested route restores the page route itself, with its four commands and index 2.
    // The first forced route, with its wait and code 13, is dropped.
    EXPECT_EQ(e.Route.Commands.size(), 4u);
    EXPECT_EQ(e.RouteIndex, 2);
    EXPECT_TRUE(e.SavedRoute.Commands.empty());
}

TEST_F(RouteCommands, CustomRouteWaitsForTheFrequency) {
    PageSpec page;
    page.route.MoveType = 1;
    page.route.Frequency = 1;  // more than 20 ticks standing between commands
    page.route.RouteOptions = kRouteRepeats;
    page.route.Commands = {Code(9), Code(10)};
    BuildEventMap(6, 5, {MakeEvent(1, 1, 1, {page})});
    Game_Event& e = Event(1);
    int turns = 0;
    int last = e.Direction;
    for (int i = 0; i < 66; ++i) {
        Frame();
        if (e.Direction != last) ++turns;
        last = e.Direction;
    }
    // Turns are bounded rather than counted exactly. With more than 20 ticks between commands, 66
    // frames fit at most three turns, and at least two must occur.
    EXPECT_GE(turns, 2);
    EXPECT_LE(turns, 3);
}

}  // namespace
}  // namespace map_test
