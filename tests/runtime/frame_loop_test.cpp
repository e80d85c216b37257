#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "data/database/database.h"
#include "kit/audio/audio.h"
#include "kit/audio/midi.h"
#include "kit/backend/headless_backend.h"
#include "kit/gfx/image_codec.h"
#include "map/current_map/game_current_map.h"
#include "map/player/game_player.h"
#include "map/scene/map_scene.h"
#include "presentation/windows/choice_window.h"
#include "presentation/windows/message_window.h"
#include "runtime/frame/frame_watch.h"
#include "runtime/frame/game_screen.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"
#include "support/sound_fixtures.h"

namespace {

// Runs the frame loop of an empty game on the virtual clock. A frame's start is taken where the
// frame's updates begin; the frames drawn are seen as the headless display shows them (a frame
// drawn is presented at the start of the next pass, before that pass's frame starts).
class FrameLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        backend = &kit::UseHeadlessBackend();
        Game().control.RunState = 1;
        // The start map is loaded: frames transfer nowhere.
        CurrentMap().MapId = 0;
        FrameWatch& watch = FrameWatchers();
        watch.BeforeMapUpdate = [this] {
            pumps.push_back(backend->PumpCount());
            starts_ms.push_back(NowMicroseconds() / 1000.0);
            // The frame after the last one asked for ends the game before it draws.
            if (static_cast<int>(starts_ms.size()) > frames) Game().control.RunState = -1;
        };
        watch.AfterCommonEvents = [this] {
            const int frame = static_cast<int>(starts_ms.size());
            if (frame <= frames) {
                ++frames_run;
                if (on_frame) on_frame(frame);
            }
        };
        backend->OnPresent(
            [this](uint64_t) { drawn.push_back(static_cast<int>(starts_ms.size())); });
    }
    void TearDown() override {
        FrameWatchers() = FrameWatch{};
        Game().ResetAll();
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
    // The window's events handled so far, at the start of each frame.
    std::vector<uint64_t> pumps;
    std::vector<int> drawn;
    int frames = 0;
    int frames_run = 0;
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

// At the full rate a frame waits for its time asleep, on the clock to the frame's time itself,
// and looks at the window once, after the wait: not again and again until the time has come.
// The frames stay 16.65 ms apart.
TEST_F(FrameLoop, FullRateFramesSleepToTheirTimeInsteadOfPollingTheWindow) {
    Game().globals.TicksPerFrame = 1;
    Run(241);
    ASSERT_GE(Game().state.FrameRate, 54);
    const double pumps_per_frame = double(pumps[240] - pumps[180]) / 60.0;
    EXPECT_LE(pumps_per_frame, 1.0) << "the wait polls the window";
    for (int i = 181; i <= 240; ++i) EXPECT_NEAR(Span(i - 1, i), 16.65, 0.1) << i;
}

// The frame's time is counted from its wake-up, not from after its look at the window: a look
// that takes a while (a busy window system) does not push every later frame back by its length.
TEST_F(FrameLoop, ASlowLookAtTheWindowDoesNotPushLaterFramesBack) {
    Game().globals.TicksPerFrame = 1;
    backend->OnPump([this](uint64_t) { backend->AdvanceMicroseconds(400); });
    Run(241);
    ASSERT_GE(Game().state.FrameRate, 54);
    EXPECT_NEAR(Span(180, 240), 1000.0, 2.0);
}

// A sleep to the frame's time wakes a little late on a real system. The next frame is timed
// from the time waited for, not from the late wake-up, so sixty frames still take a second.
TEST_F(FrameLoop, LateWakeUpsDoNotAddUpFrameAfterFrame) {
    Game().globals.TicksPerFrame = 1;
    for (int64_t lateness : {0, 150, 900}) {
        SCOPED_TRACE(lateness);
        Game().control.RunState = 1;
        starts_ms.clear();
        backend->SetWakeLatenessMicroseconds(lateness);
        Run(241);
        ASSERT_GE(Game().state.FrameRate, 54);
        EXPECT_NEAR(Span(180, 240), 1000.0, 2.0);
    }
    backend->SetWakeLatenessMicroseconds(0);
}

// A frame that ran long (a load, a busy machine) is not made up for: the frames after it keep
// their spacing instead of running back to back until the lost time is caught up.
TEST_F(FrameLoop, AFrameThatRanLongIsNotCaughtUpOn) {
    Game().globals.TicksPerFrame = 1;
    // The frame that starts at starts_ms[200] takes 200 ms.
    on_frame = [this](int frame) {
        if (frame == 201) backend->AdvanceMicroseconds(200'000);
    };
    Run(262);
    // The next frame goes as soon as the long one is over, and no other goes with it.
    EXPECT_NEAR(Span(200, 201), 200.0, 1.0);
    // The long frame brings the counted rate below the full one for a second, where frames are
    // paced in whole milliseconds, three in 50 ms: each a frame's time apart within a few
    // milliseconds, and sixty of them a second.
    for (int i = 202; i <= 261; ++i) {
        EXPECT_GE(Span(i - 1, i), 14.0) << i;
        EXPECT_LE(Span(i - 1, i), 20.0) << i;
    }
    EXPECT_NEAR(Span(201, 261), 1000.0, 10.0);
}

// The first frame of the game goes to the screen as soon as it is drawn: nothing is shown yet
// that a wait could space evenly. The frames after it are paced as ever.
TEST_F(FrameLoop, TheFirstFrameIsShownWithoutAWait) {
    for (int ticks : {1, 2}) {
        SCOPED_TRACE(ticks);
        Game().globals.TicksPerFrame = ticks;
        Game().control.RunState = 1;
        starts_ms.clear();
        int64_t slept_before_first = -1;
        backend->OnPresent([&](uint64_t) {
            if (slept_before_first < 0) slept_before_first = backend->SleptMilliseconds();
        });
        const int64_t slept_before_loop = backend->SleptMilliseconds();
        Run(8);
        EXPECT_EQ(slept_before_first, slept_before_loop);
        const double interval = ticks == 1 ? 16.6 : 33.2;
        EXPECT_LT(Span(0, 1), 1.0);
        for (int i = 3; i < 8; ++i) EXPECT_GE(Span(i - 1, i), interval - 1.5) << i;
    }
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
    Run(1000);
    EXPECT_EQ(frames_run, 5);
    EXPECT_EQ(starts_ms.size(), 5u);
    EXPECT_EQ(Game().control.RunState, 1);
}

// Leaving the running state (a return to the title) closes the message and choice windows and
// silences the game: the MIDI song stops and every sound is deleted.
TEST_F(FrameLoop, LeavingTheRunningStateClosesWindowsAndStopsSound) {
    const std::vector<uint8_t> wav =
        test_sounds::Wav(test_sounds::Sine(44100, 440, 44100), 44100, 1);
    const std::vector<uint8_t> song = test_sounds::MidiNotes(60, 8);
    const bool midi = kit::StartMidiSynth("") && kit::AddMidiSong(1, song.data(), song.size());
    int32_t sound = -1;
    bool open_before_leaving = false;
    on_frame = [&](int frame) {
        if (frame == 1) {
            TheMessageWindow().IsOpen = true;
            TheChoiceWindow().IsOpen = true;
            Game().control.Windows.WindowOpen = 1;
            sound = kit::CreateSoundFromMemory(wav.data(), wav.size(), kit::SoundStorage::kDecoded);
            kit::PlaySound(sound, kit::PlayMode::kLoop);
            if (midi) kit::PlayMidiSong(1, 0, 0);
        }
        if (frame == 3) {
            open_before_leaving = TheMessageWindow().IsOpen && TheChoiceWindow().IsOpen &&
                                  kit::IsSoundPlaying(sound) == 1 && kit::CountSounds() == 1 &&
                                  (!midi || kit::MidiSongPlaying());
            Game().control.RunState = 0;
        }
    };
    Run(1000);
    ASSERT_TRUE(open_before_leaving);
    EXPECT_EQ(frames_run, 3);
    EXPECT_FALSE(TheMessageWindow().IsOpen);
    EXPECT_FALSE(TheChoiceWindow().IsOpen);
    EXPECT_EQ(Game().control.Windows.WindowOpen, 0);
    EXPECT_EQ(kit::CountSounds(), 0);
    EXPECT_NE(kit::IsSoundPlaying(sound), 1);
    if (midi) {
        EXPECT_FALSE(kit::MidiSongPlaying());
    }
    kit::ResetMidi();
}

// The reset frame reloads the common events; when they cannot be loaded the game cannot go on:
// the loop ends at once, nothing more of the frame runs, and the process will end as a failure.
TEST(FrameLoopInAGame, ResetFrameWithoutCommonEventsEndsTheGameAsAFailure) {
    for (bool loads : {true, false}) {
        SCOPED_TRACE(loads);
        test_support::FrameDriver game(nlohmann::json::object());
        const int result = game.Run(4, [&](int frame) {
            if (frame != 2) return;
            Game().control.ResetFlag = 1;
            if (!loads) std::filesystem::remove(game.PathOf("Data/BasicData/CommonEvent.dat"));
        });
        if (loads) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(game.FramesRun(), 4);
            EXPECT_FALSE(Game().globals.StartupFailed);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(game.FramesRun(), 2);
            EXPECT_EQ(Game().control.RunState, -1);
            EXPECT_TRUE(Game().globals.StartupFailed);
        }
    }
}

// A map that cannot be loaded by a transfer ends the game as a failure.
TEST(FrameLoopInAGame, ATransferToAMapThatCannotBeLoadedEndsTheGameAsAFailure) {
    test_support::FrameDriver game(nlohmann::json::object());
    std::filesystem::remove(game.PathOf(std::string("Data/") + test_support::kStartMapFile));
    EXPECT_EQ(game.Run(10), -1);
    EXPECT_EQ(game.FramesRun(), 0);
    EXPECT_EQ(Game().control.RunState, -1);
    EXPECT_TRUE(Game().globals.StartupFailed);
}

// A transfer has the player's shadow taken afresh, even on the same map: a game that gave the
// player's shadow number another file sees the new shadow in the frame of the transfer.
TEST(FrameLoopInAGame, ATransferOnTheSameMapTakesThePlayersShadowAfresh) {
    nlohmann::json description = test_support::CompleteGame(nlohmann::json::object());
    nlohmann::json& types = description["system_database"]["types"];
    types.push_back({{"name", "Type8"}});
    types.push_back({{"name", "Shadows"},
                     {"items", nlohmann::json::array({{{"name", "File"}, {"kind", "text"}}})},
                     {"rows", nlohmann::json::array({{{"cells", {"shadow_a.png"}}}})}});
    description["settings"] = {{"set_bytes", {{"5", 1}}}};  // shadows are drawn
    test_support::FrameDriverOptions options;
    const std::vector<uint32_t> pixels(48 * 32, 0x80000000u);
    const std::vector<uint8_t> png = kit::EncodePng({pixels.data(), 48, 32, 48 * 4, false});
    for (const char* name : {"Data/shadow_a.png", "Data/shadow_b.png"})
        options.files[name] = std::string(png.begin(), png.end());
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "with a transfer" : "without a transfer");
        test_support::FrameDriver game(description, options);
        int32_t before = -1, after = -1;
        test_support::FrameCallbacks callbacks;
        callbacks.before_frame = [&](int frame) {
            // The transfer's own map update calls in again within the frame.
            if (frame != 3 || before != -1) return;
            before = CurrentMapScene()->PlayerSprite.ShadowImage;
            DbSetString(SystemDB(), 9, 0, 0, "shadow_b.png");
            if (!transfer) return;
            SystemControl& control = Game().control;
            control.TransferPending = 1;
            control.TargetMap = CurrentMap().MapId;
            control.TargetX = Player().X;
            control.TargetY = Player().Y;
        };
        callbacks.after_frame = [&](int frame) {
            if (frame == 4) after = CurrentMapScene()->PlayerSprite.ShadowImage;
        };
        ASSERT_EQ(game.Run(4, callbacks), 0);
        EXPECT_TRUE(game.Errors().empty());
        EXPECT_EQ(before, FindGraph("shadow_a.png"));
        EXPECT_NE(before, -1);
        EXPECT_EQ(after, FindGraph(transfer ? "shadow_b.png" : "shadow_a.png"));
    }
}

}  // namespace
