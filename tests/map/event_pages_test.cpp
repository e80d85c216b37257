// Map events: which frame each start type starts in under scripted input, the variables their
// commands set, page changes after a variable changes, events without a valid page, the erase
// fade and the page direction by data version.

#include <gtest/gtest.h>

#include <climits>

#include "core/random/game_random.h"
#include "event_fixture.h"
#include "interpreter/string_input/string_input_box.h"
#include "interpreter/waits/window_waiters.h"
#include "kit/gfx/graphics.h"
#include "map/event/parallel_string_inputs.h"

namespace map_test {
namespace {

using EventPages = EventFixture;

// The frame (from 1) in which self variable 0 of event `id` first became 1; 0 when never.
int FrameOfStart(EventFixture& f, int32_t id, int frames, const std::function<void(int)>& input) {
    for (int frame = 1; frame <= frames; ++frame) {
        input(frame);
        f.Frames(1);
        if (GameVariables().ReadVariable(SelfVariable(id, 0)) == 1) return frame;
    }
    return 0;
}

struct StartCase {
    const char* what;
    int32_t start;
    int32_t tile_x, tile_y;
    bool graphic;
    int32_t held;      // direction held from frame 1 (0 none)
    int decide_frame;  // frame whose input pass presses decide (0 never)
    int expected;      // frame in which the commands ran (0 never)
};

TEST_F(EventPages, EachStartTypeStartsInItsFrame) {
    // The player stands on half tile (4, 3) facing down; a half-tile step takes 4 frames, so a
    // step begun in the input pass of frame n arrives in the update pass of frame n + 4.
    const StartCase cases[] = {
        {"action key below the player", kStartActionKey, 2, 2, true, 0, 3, 4},
        {"action key never pressed", kStartActionKey, 2, 2, true, 0, 0, 0},
        {"auto-run", kStartAutoRun, 5, 4, true, 0, 0, 1},
        {"parallel", kStartParallel, 5, 4, true, 0, 0, 1},
        {"player touch, walked into", kStartPlayerTouch, 2, 3, true, 2, 0, 10},
        {"player touch, standing still", kStartPlayerTouch, 2, 3, true, 0, 0, 0},
        {"event touch with graphic, walked into", kStartEventTouch, 2, 3, true, 2, 0, 10},
        {"event touch without graphic, overlapped", kStartEventTouch, 2, 2, false, 2, 0, 2},
        {"player touch without graphic, stepped on", kStartPlayerTouch, 2, 2, false, 2, 0, 5},
    };
    for (const StartCase& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        PageSpec page;
        page.start = k.start;
        page.graphic = k.graphic ? "ev.png" : "";
        page.commands = {SetVariable(SelfVariable(7, 0), 1)};
        BuildEventMap(6, 5, {MakeEvent(7, k.tile_x, k.tile_y, {page})});
        Player().MoveTo(4, 3, 1);
        UseScriptedInput();
        const int frame = FrameOfStart(*this, 7, 20, [&](int n) {
            held_direction_ = k.held;
            decide_ = n == k.decide_frame;
        });
        EXPECT_EQ(frame, k.expected);
        TearDown();
    }
    SetUp();
}

TEST_F(EventPages, AnEmptyCommandListNeverStarts) {
    PageSpec page;
    page.start = kStartAutoRun;
    BuildEventMap(6, 5, {MakeEvent(3, 1, 1, {page})});
    Game_Event& e = Event(3);
    e.Definition.Pages[0].Commands.clear();
    Frames(2);
    EXPECT_EQ(e.StartRequested, 0);
    EXPECT_FALSE(MainInterpreter().IsInterpreterRunning());
}

TEST_F(EventPages, VariableChangeSwitchesThePageOnTheNextRefresh) {
    PageSpec first;
    first.graphic = "first.png";
    PageSpec second;
    second.graphic = "second.png";
    second.start = kStartParallel;
    second.condition_variable = SelfVariable(4, 5);
    second.condition_value = 1;
    second.commands = {AddVariable(SelfVariable(4, 0), 1)};
    BuildEventMap(6, 5, {MakeEvent(4, 3, 3, {first, second})});
    Game_Event& e = Event(4);
    EXPECT_EQ(e.ActivePage, 0);
    EXPECT_EQ(e.GraphicFile, "first.png");
    EXPECT_EQ(e.EventStartType, kStartActionKey);

    GameVariables().StoreVariable(SelfVariable(4, 5), 1);
    CurrentMap().EventRefreshRequested = 1;
    Frame();
    EXPECT_EQ(e.ActivePage, 1);
    EXPECT_EQ(e.DisplayedPage, 1);
    EXPECT_EQ(e.GraphicFile, "second.png");
    EXPECT_EQ(e.EventStartType, kStartParallel);
    ASSERT_EQ(e.ParallelInterpreters.size(), 1u);
    EXPECT_EQ(Read(SelfVariable(4, 0)), 1) << "the parallel page ran in the frame of the refresh";
    Frame();
    EXPECT_EQ(Read(SelfVariable(4, 0)), 2);
}

TEST_F(EventPages, ANewMapDropsTheWaitersOfTheOldMapsParallelPages) {
    PageSpec page;
    page.start = kStartParallel;
    BuildEventMap(6, 5, {MakeEvent(4, 3, 3, {page})});
    Frame();
    ASSERT_EQ(Event(4).ParallelInterpreters.size(), 1u);
    Game_EventInterpreter& waiting = Event(4).ParallelInterpreters.front();
    SetMessageWaiter(0, &waiting);
    SetChoiceWaiter(0, &waiting);
    BuildEventMap(6, 5, {});
    EXPECT_EQ(Game().control.Windows.MessageWaiter, nullptr);
    EXPECT_EQ(Game().control.Windows.ChoiceWaiter, nullptr);
}

// Page conditions may read random numbers: an idle main interpreter refreshes the pages only
// when a refresh was asked for, so idle frames leave the game's random sequence alone.
TEST_F(EventPages, IdleFramesRefreshThePagesOnlyWhenAsked) {
    PageSpec page;
    page.condition_variable = 8'000'099;  // a random number from 0 to 99
    page.condition_value = 0;
    BuildEventMap(6, 5, {MakeEvent(4, 3, 3, {page})});
    Frame();
    GameRandom(kGameRandomSet, 1234);
    Frames(5);
    EXPECT_EQ(GameRandom(kGameRandomGet), 1234);
    CurrentMap().EventRefreshRequested = 1;
    Frame();
    EXPECT_NE(GameRandom(kGameRandomGet), 1234);
}

TEST_F(EventPages, AnEventWithoutValidPageIsHiddenUntilAPageHolds) {
    PageSpec page;
    page.start = kStartAutoRun;
    page.graphic = "shown.png";
    page.flags = 3;  // not pass-through
    page.route.MoveType = 2;
    page.condition_variable = SelfVariable(2, 9);
    page.condition_value = 1;
    page.commands = {SetVariable(SelfVariable(2, 0), 1)};
    BuildEventMap(6, 5, {MakeEvent(2, 4, 3, {page})});
    Game_Event& e = Event(2);
    EXPECT_EQ(e.ActivePage, -1);
    EXPECT_FALSE(e.HasGraphic());
    EXPECT_EQ(e.PassThrough, 1);
    EXPECT_EQ(e.MoveType, 0);
    Frames(3);
    EXPECT_EQ(Read(SelfVariable(2, 0)), 0);

    GameVariables().StoreVariable(SelfVariable(2, 9), 1);
    CurrentMap().RefreshAllEventPages();
    EXPECT_EQ(e.ActivePage, 0);
    EXPECT_EQ(e.GraphicFile, "shown.png");
    EXPECT_EQ(e.PassThrough, 0);
    EXPECT_EQ(e.MoveType, 2);
    EXPECT_EQ(e.EventStartType, kStartAutoRun);
    Frame();
    EXPECT_EQ(Read(SelfVariable(2, 0)), 1);
}

TEST_F(EventPages, AppearanceOnlyRefreshKeepsCommandsAndStartType) {
    PageSpec first;
    first.commands = {SetVariable(SelfVariable(1, 0), 1)};
    PageSpec second;
    second.start = kStartAutoRun;
    second.graphic = "other.png";
    second.condition_variable = SelfVariable(1, 9);
    second.condition_value = 1;
    BuildEventMap(6, 5, {MakeEvent(1, 4, 3, {first, second})});
    Game_Event& e = Event(1);
    GameVariables().StoreVariable(SelfVariable(1, 9), 1);
    e.RefreshEventPage(true);
    EXPECT_EQ(e.DisplayedPage, 1);
    EXPECT_EQ(e.GraphicFile, "other.png");
    EXPECT_EQ(e.ActivePage, 0);
    EXPECT_EQ(e.EventStartType, kStartActionKey);
    ASSERT_EQ(e.ActiveCommands().size(), 1u);
    EXPECT_EQ(e.ActiveCommands()[0].Code(), first.commands[0].Code());
}

TEST_F(EventPages, EraseFadeLowersOpacityThenErases) {
    PageSpec page;
    page.commands = {SetVariable(SelfVariable(5, 0), 1)};
    BuildEventMap(6, 5, {MakeEvent(5, 4, 3, {page})});
    Game_Event& e = Event(5);
    e.Opacity = 200;
    e.StartEventErase(4);
    EXPECT_EQ(e.Opacity, 200);
    e.RequestEventStart();
    EXPECT_EQ(e.StartRequested, 0) << "a fading event does not start";
    std::vector<int> opacities;
    for (int i = 0; i < 4; ++i) {
        Frame();
        opacities.push_back(e.Opacity);
    }
    EXPECT_EQ(opacities, (std::vector<int>{150, 100, 50, 0}));
    EXPECT_EQ(e.Erased, 0);
    Frame();
    EXPECT_EQ(e.Erased, 1);
    EXPECT_EQ(e.ActivePage, -1);
    EXPECT_FALSE(e.HasGraphic());
    CurrentMap().RefreshAllEventPages();
    EXPECT_EQ(e.ActivePage, -1) << "an erased event stays without page";
}

TEST_F(EventPages, EraseWithoutFramesIsTransparentAtOnce) {
    BuildEventMap(6, 5, {MakeEvent(5, 4, 3, {PageSpec{}})});
    Game_Event& e = Event(5);
    e.StartEventErase(0);
    EXPECT_EQ(e.Opacity, 0);
    EXPECT_EQ(e.Erased, 0);
    Frame();
    EXPECT_EQ(e.Erased, 1);
}

TEST_F(EventPages, PageDirectionByDataVersion) {
    // Page 1 has the same direction (down) as page 0 while the event was turned left.
    for (const auto& [version, expected] : {std::pair{316, 4}, std::pair{317, 2}}) {
        SCOPED_TRACE(version);
        Game().globals.DataVersion = version;
        PageSpec first;
        PageSpec second;
        second.condition_variable = SelfVariable(6, 9);
        second.condition_value = 1;
        BuildEventMap(6, 5, {MakeEvent(6, 4, 3, {first, second})});
        Game_Event& e = Event(6);
        e.Direction = 4;
        GameVariables().StoreVariable(SelfVariable(6, 9), 1);
        CurrentMap().RefreshAllEventPages();
        EXPECT_EQ(e.ActivePage, 1);
        EXPECT_EQ(e.Direction, expected);
        GameVariables().StoreVariable(SelfVariable(6, 9), 0);
    }
}

TEST_F(EventPages, OnlyTheFirstPageShiftsTheEventByHalfATile) {
    PageSpec shifted;
    shifted.flags = 3 | 0x40 | 0x80;
    shifted.condition_variable = SelfVariable(8, 9);  // never holds
    shifted.condition_value = 1;
    BuildEventMap(6, 5, {MakeEvent(8, 2, 2, {shifted}), MakeEvent(9, 2, 2, {PageSpec{}})});
    EXPECT_EQ(Event(8).X, 3);
    EXPECT_EQ(Event(8).Y, 3);
    EXPECT_EQ(Event(9).X, 4);
    EXPECT_EQ(Event(9).Y, 4);
}

// A damaged map file that places a shifted event at the far end of 32 bits: the event is moved
// onto the map's span as any other (the position wrapped by twice the map's size), then shifted
// by half a tile from there.
TEST_F(EventPages, AShiftedEventFarOffTheMapIsShiftedFromWhereItLands) {
    PageSpec shifted;
    shifted.flags = 3 | 0x40 | 0x80;
    BuildEventMap(6, 5, {MakeEvent(8, INT32_MIN, INT32_MIN, {shifted})});
    const Game_Event& e = Event(8);
    EXPECT_EQ(e.X, 2 * (INT32_MIN % 12) - 1);
    EXPECT_EQ(e.Y, 2 * (INT32_MIN % 10) - 1);
    EXPECT_EQ(e.RealX, e.TargetRealX());
    EXPECT_EQ(e.RealY, e.TargetRealY());
}

TEST_F(EventPages, AnEventTouchEventStartsWhenItStepsAgainstThePlayer) {
    PageSpec page;
    page.start = kStartEventTouch;
    page.commands = {SetVariable(SelfVariable(7, 0), 1)};
    page.route.MoveType = 1;  // its own route: step left, again and again
    page.route.Frequency = 1;
    page.route.RouteOptions = kRouteRepeats;
    RouteCommand left;
    left.Code = 1;
    page.route.Commands = {left};
    BuildEventMap(8, 5, {MakeEvent(7, 4, 2, {page})});  // half tile (8, 4)
    Player().GraphicFile = "hero.png";                  // so that the player blocks it
    Player().MoveTo(4, 4, 1);
    Game_Event& e = Event(7);
    int frame = 0;
    while (Read(SelfVariable(7, 0)) == 0 && frame < 300) {
        Frame();
        ++frame;
    }
    EXPECT_EQ(Read(SelfVariable(7, 0)), 1);
    EXPECT_EQ(e.X, 6) << "it stopped against the player and started from there";
    EXPECT_EQ(Player().X, 4);
}

TEST_F(EventPages, AStartedEventFacesThePlayerUntilItsCommandsEnd) {
    EventCommand wait;
    wait.IntArgs = {180, 1};  // one tick: the event is seen while its commands run
    PageSpec page;
    page.commands = {wait, SetVariable(SelfVariable(3, 0), 1)};
    BuildEventMap(6, 5, {MakeEvent(3, 2, 2, {page})});  // half tile (4, 4), facing down
    Player().MoveTo(4, 3, 1);
    Player().Direction = 2;
    UseScriptedInput();
    Game_Event& e = Event(3);
    decide_ = true;
    Frame();  // the player's input pass asks the event to start
    decide_ = false;
    Frame();  // the main interpreter takes it
    ASSERT_TRUE(MainInterpreter().IsInterpreterRunning());
    EXPECT_EQ(Read(SelfVariable(3, 0)), 0);
    EXPECT_EQ(e.Direction, 8) << "turned up toward the player when taken";
    EXPECT_EQ(e.StartRequested, 0) << "taken once";
    Frame();
    EXPECT_EQ(Read(SelfVariable(3, 0)), 1);
    EXPECT_EQ(e.Direction, 2) << "back to its own direction after its commands";
    EXPECT_EQ(e.TurnedToPlayer, 0);
}

TEST_F(EventPages, KeyInputBoxesOfParallelPagesAreDrawn) {
    PageSpec parallel;
    parallel.start = kStartParallel;
    parallel.commands = {SetVariable(SelfVariable(1, 0), 1)};
    BuildEventMap(6, 5,
                  {MakeEvent(4, 1, 1, {parallel}), MakeEvent(2, 2, 2, {PageSpec{}}),
                   MakeEvent(1, 3, 3, {parallel})});
    ASSERT_TRUE(Event(2).ParallelInterpreters.empty()) << "no parallel page, no interpreter";
    Game_EventInterpreter& four = Event(4).ParallelInterpreters.front();
    Game_EventInterpreter& one = Event(1).ParallelInterpreters.front();
    // One input is open in a game at a time; the box shows it whichever page holds it.
    kit::ResetGfx(160, 120);
    Game().state.StringInputBoxX = 8;
    Game().state.StringInputBoxY = 8;
    const int32_t handle = OpenStringInput(20, true, "WWWW", "");
    // Whether anything was drawn into the cleared screen.
    auto drawn = [] {
        kit::Graphics& gfx = kit::Gfx();
        gfx.ClearTarget();
        DrawParallelPageStringInputs();
        const kit::PixelRows rows = gfx.Pixels(gfx.BackBuffer());
        for (int y = 0; y < rows.height; ++y) {
            for (int x = 0; x < rows.width; ++x) {
                if ((rows.pixels[size_t(y) * (rows.stride_bytes / 4) + x] & 0xFFFFFFu) != 0)
                    return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(drawn()) << "no page holds the input";
    one.KeyInputHandle = handle;
    EXPECT_TRUE(drawn()) << "event 1's page, past the event without one";
    one.KeyInputHandle = 0;
    four.KeyInputHandle = handle;
    EXPECT_TRUE(drawn()) << "event 4's page";
    four.KeyInputHandle = 0;
    StringInputEntries().DeleteAll();
}

}  // namespace
}  // namespace map_test
