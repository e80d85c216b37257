#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/frame/game_screen.h"
#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"
#include "kit/backend/headless_backend.h"

namespace {

// Runs the frame loop on the virtual clock and records when each pass began its frame and
// which passes drew.
class FrameLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        ResetHooks();
        backend = &kit::UseHeadlessBackend();
        Game().control.RunState = 1;
        // The start map is loaded: frames transfer nowhere.
        Hooks().CurrentMapNumber = [] { return 0; };
        Hooks().UpdateInput = [this] { starts_ms.push_back(NowMicroseconds() / 1000.0); };
        Hooks().DrawMapScene = [this] { drawn.push_back(static_cast<int>(starts_ms.size())); };
        Hooks().HandleHotKeys = [this] {
            if (on_frame) on_frame(static_cast<int>(starts_ms.size()));
            if (static_cast<int>(starts_ms.size()) >= frames) Game().control.RunState = -1;
        };
    }
    void TearDown() override {
        Game().ResetAll();
        ResetHooks();
    }
    void Run(int frame_count) {
        frames = frame_count;
        GameScreen screen;
        screen.CallRunStateHandler();
    }
    // Milliseconds from the start of frame `from` to the start of frame `to` (0-based).
    double Span(int from, int to) const { return starts_ms[to] - starts_ms[from]; }

    kit::HeadlessBackend* backend = nullptr;
    std::vector<double> starts_ms;
    std::vector<int> drawn;
    int frames = 0;
    std::function<void(int)> on_frame;
};

TEST_F(FrameLoop, SixtyFramesTakeOneSecondAtSixtyFramesPerSecond) {
    Game().globals.TicksPerFrame = 1;
    Run(241);
    // Once the frame clock has counted a full rate, frames are 16.65 ms apart.
    EXPECT_NEAR(Span(180, 240), 1000.0, 5.0);
    EXPECT_GE(Game().state.FrameRate, 54);
    // From the very start (before the rate is known) the pacing is close to it too.
    EXPECT_NEAR(Span(0, 60), 1000.0, 30.0);
}

TEST_F(FrameLoop, TwoTicksPerFrameGiveThirtyFramesWith33MsIntervals) {
    Game().globals.TicksPerFrame = 2;
    Run(100);
    EXPECT_NEAR(Span(60, 90), 1000.0, 5.0);
    for (int i = 61; i < 90; ++i) {
        const double interval = Span(i - 1, i);
        EXPECT_GE(interval, 32.0) << i;
        EXPECT_LE(interval, 35.0) << i;
    }
    EXPECT_NEAR(Span(60, 63), 100.0, 1.5);
    EXPECT_LT(Game().state.FrameRate, 54);
}

TEST_F(FrameLoop, FrameSkipFactorsDrawEverySecondAndFourthFrame) {
    struct Case {
        int ticks;
        int mode;
        int every;
    };
    for (Case c : {Case{1, 0, 1}, Case{1, 1, 2}, Case{1, 2, 4}, Case{2, 1, 2}, Case{2, 2, 4}}) {
        SCOPED_TRACE(testing::Message() << "ticks " << c.ticks << " mode " << c.mode);
        Game().globals.TicksPerFrame = c.ticks;
        Game().state.SetFrameSkipMode(c.mode);
        Game().control.RunState = 1;
        starts_ms.clear();
        drawn.clear();
        Run(40);
        ASSERT_GE(drawn.size(), 2u);
        for (size_t i = 1; i < drawn.size(); ++i) EXPECT_EQ(drawn[i] - drawn[i - 1], c.every);
        EXPECT_EQ(drawn.size(), static_cast<size_t>(40 / c.every));
    }
}

TEST_F(FrameLoop, WaitDebtIsSleptOnceThenFramesGoOn) {
    for (int ticks : {1, 2}) {
        SCOPED_TRACE(ticks);
        Game().globals.TicksPerFrame = ticks;
        Game().control.RunState = 1;
        Game().control.WaitDebt = 0;
        starts_ms.clear();
        on_frame = [](int frame) {
            if (frame == 100) Game().control.WaitDebt = 500;
        };
        Run(110);
        const double normal = ticks == 1 ? 16.65 : 33.3;
        EXPECT_GE(Span(99, 100), 500.0);
        EXPECT_LE(Span(99, 100), 500.0 + normal + 2.0);
        EXPECT_NEAR(Span(101, 104), 3 * normal, 3.0);
        EXPECT_EQ(Game().control.WaitDebt, 0);
    }
}

TEST_F(FrameLoop, ClosingTheWindowEndsTheLoopBeforeAnotherFrame) {
    on_frame = [this](int frame) {
        if (frame == 5) backend->RequestClose();
    };
    int frames_run = 0;
    Hooks().RunMainInterpreter = [&] { ++frames_run; };
    Run(1000);
    EXPECT_EQ(frames_run, 5);
    EXPECT_EQ(Game().control.RunState, 1);
}

TEST_F(FrameLoop, LeavingTheRunningStateClosesWindowsAndStopsSound) {
    std::vector<std::string> calls;
    Hooks().CloseMessageWindow = [&] { calls.push_back("message"); };
    Hooks().CloseChoiceWindow = [&] { calls.push_back("choice"); };
    Hooks().StopMidi = [&] { calls.push_back("midi"); };
    Hooks().StopSe = [&](int tag) { calls.push_back("se" + std::to_string(tag)); };
    Hooks().ReleaseSounds = [&](bool all) { calls.push_back(all ? "release all" : "release"); };
    on_frame = [](int frame) {
        if (frame == 3) Game().control.RunState = 0;
    };
    Run(1000);
    EXPECT_EQ(calls, (std::vector<std::string>{"message", "choice", "midi", "se0", "release all"}));
}

// The reset frame reloads the common events; when they cannot be loaded the game cannot go on:
// the loop ends at once, nothing more of the frame runs, and the process will end as a failure.
TEST_F(FrameLoop, ResetFrameWithoutCommonEventsEndsTheGameAsAFailure) {
    for (bool loads : {true, false}) {
        SCOPED_TRACE(loads);
        Game().ResetAll();
        Game().control.RunState = 1;
        starts_ms.clear();
        std::vector<std::string> calls;
        Hooks().LoadCommonEvents = [&] {
            calls.push_back("common events");
            return loads;
        };
        Hooks().InitMainInterpreter = [&] { calls.push_back("main interpreter"); };
        Hooks().RunMainInterpreter = [&] { calls.push_back("run"); };
        on_frame = [](int frame) {
            if (frame == 2) Game().control.ResetFlag = 1;
        };
        Run(4);
        if (loads) {
            EXPECT_EQ(calls, (std::vector<std::string>{"run", "run", "common events",
                                                       "main interpreter", "run", "run"}));
            EXPECT_FALSE(Game().globals.StartupFailed);
        } else {
            EXPECT_EQ(calls, (std::vector<std::string>{"run", "run", "common events"}));
            EXPECT_EQ(Game().control.RunState, -1);
            EXPECT_TRUE(Game().globals.StartupFailed);
        }
    }
}

// A map that cannot be loaded by a transfer ends the game as a failure.
TEST_F(FrameLoop, ATransferToAMapThatCannotBeLoadedEndsTheGameAsAFailure) {
    Hooks().CurrentMapNumber = [] { return -1; };
    Hooks().SetupMap = [](int32_t) { Game().control.RunState = -1; };
    int runs = 0;
    Hooks().RunMainInterpreter = [&] { ++runs; };
    Run(10);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Game().control.RunState, -1);
    EXPECT_TRUE(Game().globals.StartupFailed);
}

}  // namespace
