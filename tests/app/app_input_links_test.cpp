// The input recorder and the test-play overlay as the player's wiring connects them.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/errors/error_box.h"
#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "core/input/input_recorder.h"
#include "core/input_test_support.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/gfx/graphics.h"
#include "messages/message_dictionary.h"
#include "runtime/title/title_overlay.h"
#include "runtime/title/window_title.h"
#include "runtime/wiring/runtime_wiring.h"
#include "save/services/save_services.h"
#include "support/frame_driver.h"
#include "support/temp_dir.h"

namespace {

using namespace script;

// Whether the area holds a light pixel: of the drawing target, or of the frame a display last
// showed.
bool AnyLightPixel(int left, int top, int right, int bottom,
                   const kit::HeadlessBackend* shown = nullptr) {
    kit::Graphics& gfx = kit::Gfx();
    const kit::PixelRows rows = gfx.Pixels(gfx.DrawTarget());
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            uint32_t pixel = 0;
            if (shown != nullptr) {
                pixel = shown->LastFramePixel(x, y);
            } else if (x < rows.width && y < rows.height) {
                pixel = reinterpret_cast<const uint32_t*>(
                    reinterpret_cast<const uint8_t*>(rows.pixels) +
                    static_cast<size_t>(y) * rows.stride_bytes)[x];
            }
            if ((pixel & 0xC0C0C0) == 0xC0C0C0) return true;
        }
    }
    return false;
}
using input_test::kSdlDown;
using input_test::kSdlRight;
using input_test::kSdlZ;

// The input recorder as the player's wiring connects it. Each test leaves the replay off and the
// error box as it was, also when it fails.
class InputRecorderWiring : public ::testing::Test {
  protected:
    void SetUp() override { WireSubsystems(); }
    void TearDown() override {
        SetReplayMode(false);
        SetReplayFinished(false);
        ResetErrorBox();
    }
    // A running game with a program folder of its own, whose error screens' first lines are
    // kept in `shown` as they open.
    void KeepTheErrorScreensShown() {
        Game().globals.ProgramFolder = folder_.path().string() + "/";
        Game().control.RunState = 1;
        ErrorBox().Draw = [this](const std::string& line1, const std::string&, const std::string&) {
            shown.push_back(line1);
        };
    }

    input_test::InputFixture input;
    std::vector<std::string> shown;

  private:
    test_support::TempDir folder_;
};

// Frames recorded while keys are held play back as the same directions and buttons, without
// the keys; the window shows the replay's time; a recording used up ends the replay, and the
// updates until the frame loop ends it read the devices and record nothing.
TEST_F(InputRecorderWiring, RecordedFramesPlayBackAsTheSameInput) {
    ResetInputRecorder();
    const std::vector<std::vector<int>> keys = {{kSdlDown}, {kSdlDown, kSdlZ}, {}, {kSdlRight}};
    struct Seen {
        std::array<uint8_t, 4> directions;
        std::array<uint8_t, 4> buttons;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> recorded;
    // A minute and two seconds of released input first, so that the replay's clock has a value.
    constexpr int kLeadFrames = 62 * 60;
    for (int i = 0; i < kLeadFrames; ++i) input.Frame();
    for (const std::vector<int>& held : keys) {
        input.backend->PumpEvents();
        for (int i = 0; i < kit::kScanCodeCount; ++i) input.backend->SetKey(i, false);
        for (int k : held) input.backend->SetKey(k, true);
        UpdateInput();
        recorded.push_back({Input().DirectionHeld, Input().Buttons});
    }

    // The run still being counted goes into the recording, as a recording kept in a save has it.
    LiveInputRecorder().FlushInputRun();
    SetReplayMode(true);
    ResetInputRecorder();
    for (int i = 0; i < kLeadFrames; ++i) input.Frame();
    EXPECT_EQ(ReplayTimeText(PlayedReplayFrames()), "00:01:02");
    // The time is drawn near the lower right corner of the frame.
    kit::ResetGfx(640, 480);
    ASSERT_FALSE(AnyLightPixel(520, 455, 640, 480));
    UpdateWindowTitle(1.0f);
    EXPECT_TRUE(AnyLightPixel(520, 455, 640, 480));
    std::vector<Seen> played;
    for (size_t i = 0; i < keys.size(); ++i) {
        input.Frame();
        played.push_back({Input().DirectionHeld, Input().Buttons});
        EXPECT_EQ(PlayedReplayFrames(), static_cast<int32_t>(kLeadFrames + i + 1));
    }
    EXPECT_EQ(played, recorded);
    EXPECT_FALSE(ReplayFinished());

    input.Frame();  // nothing left: the replay ends with released input
    EXPECT_TRUE(ReplayFinished());
    EXPECT_EQ(Input().DirectionHeld, (std::array<uint8_t, 4>{}));
    const size_t entries = LiveInputRecorder().EntryCodes.size();
    input.Frame({kSdlDown});
    EXPECT_EQ(Input().DirectionHeld, (std::array<uint8_t, 4>{0, 1, 0, 0}));
    input.Frame({});
    EXPECT_EQ(LiveInputRecorder().EntryCodes.size(), entries);
    EXPECT_EQ(LiveInputRecorder().RunCount, 0);
}

// The end of a replay is shown on the error screen from inside the update that met it. The
// screen reads the real buttons, so decide closes it; the finished replay then reads the devices
// until the frame loop ends it.
TEST_F(InputRecorderWiring, DecideClosesTheScreenThatReportsTheEndOfAReplay) {
    KeepTheErrorScreensShown();
    // A screen that never takes the key would wait for ever: the window closes after a while, so
    // that the test ends and tells. The screen's wait reads the window's events twice a pass.
    constexpr int kPassesBeforeClosing = 30;
    int passes = 0;
    uint64_t pumps_before_screen = UINT64_MAX;
    input.backend->OnPump([&](uint64_t count) {
        if (count <= pumps_before_screen) return;
        passes = static_cast<int>((count - pumps_before_screen + 1) / 2);
        if (passes == kPassesBeforeClosing) input.backend->RequestClose();
    });
    ResetInputRecorder();  // a recording of its seed alone: the replay ends at its first frame
    SetReplayMode(true);
    ResetInputRecorder();

    // The frame's own read of the window's events comes first.
    pumps_before_screen = input.backend->PumpCount() + 1;
    input.Frame({input_test::kSdlZ});
    ASSERT_EQ(shown, (std::vector<std::string>{LookupMessageText("リプレイデータが終了しました")}));
    EXPECT_LT(passes, kPassesBeforeClosing) << "decide did not close the screen";
    EXPECT_EQ(Game().control.RunState, 1) << "the window was closed to leave the screen";
    EXPECT_TRUE(ReplayFinished());
    input.Frame({kSdlDown, input_test::kSdlZ});
    EXPECT_EQ(Input().DirectionHeld, (std::array<uint8_t, 4>{0, 1, 0, 0}));
    EXPECT_EQ(Input().Buttons, (std::array<uint8_t, 4>{1, 0, 0, 0}));
}

// A game's error screen waits while a replay plays, and its own reads play the rest of the
// recording: the end is met inside it and reported on a second screen over it. Both read the
// real buttons: a press closes the report, and the next press (not the same one, still held)
// closes the game's screen.
TEST_F(InputRecorderWiring, EachScreenWaitingWhenAReplayEndsClosesOnAPressOfItsOwn) {
    KeepTheErrorScreensShown();
    // Once the report shows, Z is held for three passes of the screens' waits (two pumps a
    // pass), let go for three and held again. A screen that never takes the key would wait for
    // ever: the window closes after a while, so that the test ends and tells.
    constexpr uint64_t kPumpsBeforeClosing = 100;
    uint64_t report_pump = 0;
    int presses = 0;
    input.backend->OnPump([&](uint64_t count) {
        if (shown.size() < 2) return;
        if (report_pump == 0) report_pump = count;
        const uint64_t since = count - report_pump;
        const bool held = since < 6 || since >= 12;
        if (held && !input.backend->Keyboard().down[input_test::kSdlZ]) ++presses;
        input.backend->SetKey(input_test::kSdlZ, held);
        if (since == kPumpsBeforeClosing) input.backend->RequestClose();
    });
    ResetInputRecorder();
    InputRecorder& recording = LiveInputRecorder();
    recording.EntryCodes.push_back(3);  // three frames of nothing after the seed
    recording.EntryValues.push_back(0);
    SetReplayMode(true);
    ResetInputRecorder();

    ShowErrorScreen(true, "the game's error", "", "");
    ASSERT_EQ(shown, (std::vector<std::string>{"the game's error",
                                               LookupMessageText("リプレイデータが終了しました")}));
    EXPECT_EQ(Game().control.RunState, 1) << "the window was closed to leave the game's screen";
    EXPECT_EQ(presses, 2) << "the game's screen closed on the press that closed the report";
    EXPECT_TRUE(ReplayFinished());
}

// In test play, F8 held draws the overlay: the parallel common event with its line and the
// main interpreter's chain come from the interpreters.
TEST(TitleOverlayWiring, ListsTheRunningInterpreters) {
    constexpr int kSdlF8 = 65;
    // Common event 0 runs in parallel and common event 1 once; both wait in their second line.
    const json description = Game(
        json::array({Event(json::array({Add(Self(1), 1), Cmd(CommandCode::kWait, {1000})}), 0x03),
                     RunOnce(json::array({Set(Self(2), 1), Cmd(CommandCode::kWait, {1000})}))}));
    test_support::FrameDriverOptions options;
    options.arguments = {"Test_Of_Main"};
    test_support::FrameDriver game(description, options);
    std::vector<std::string> texts;
    std::vector<bool> overlay_shown;
    test_support::FrameCallbacks callbacks;
    callbacks.after_frame = [&](int frame) {
        // The frame drawn before this one is on the display: the overlay's first line shows
        // in its top left corner once F8 is held.
        overlay_shown.push_back(AnyLightPixel(0, 0, 200, 12, &game.Backend()));
        if (frame == 4) {
            const TitleOverlayLayout layout = LayOutTitleOverlay(
                GatherTitleOverlayData(), 0, 640,
                [](const std::string& text) { return static_cast<int>(text.size()) * 6; });
            for (const OverlayText& text : layout.upper) texts.push_back(text.text);
        }
        game.Backend().SetKey(kSdlF8, frame >= 3);
    };
    ASSERT_EQ(game.Run(5, callbacks), 0);
    EXPECT_EQ(overlay_shown, (std::vector<bool>{false, false, false, false, true}));

    auto shown = [&](const std::string& text) {
        for (const std::string& t : texts)
            if (t == text) return true;
        return false;
    };
    EXPECT_TRUE(shown(LookupMessageText("[実行中並列コモン]")));
    // Common event 0 with its current line.
    EXPECT_TRUE(shown("0(1),") || shown("0(2),")) << ::testing::PrintToString(texts);
    // The main interpreter runs common event 1 and nothing else.
    const std::string common = LookupMessageText(" ｺﾓﾝ") + "1 ";
    bool chain = false;
    for (const std::string& t : texts)
        chain = chain || (t.rfind("<" + common, 0) == 0 && t.find("->") == std::string::npos);
    EXPECT_TRUE(chain) << ::testing::PrintToString(texts);
}

}  // namespace
