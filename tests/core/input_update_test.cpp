/*
 * Tests the per-frame input update on the headless backend. Each test sets keys, mouse, pad or
 * game settings, runs one or more fixture frames (pump, hold exactly the listed keys, UpdateInput)
 * and checks the InputState fields the game reads. The cases cover repeat timing, button and
 * direction mapping, enable flags and simulated presses, stick, hat and trigger handling, mouse
 * scaling, the wheel, replay and recording, the key tables and saving the enable flags. Settings
 * in Game() are read by UpdateInput, so each test changes them before the Frame call that should
 * see them.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "core/input/input_recorder.h"
#include "core/input/input_state.h"
#include "core/input/key_codes.h"
#include "core/input/pad_records.h"
#include "input_test_support.h"

namespace {

using namespace input_test;

// Each test gets the fixture's fresh game, headless backend, 640x480 screen at scale 1 and one
// tick per frame; the fixture's destructor resets the game again afterwards.
class InputUpdate : public ::testing::Test, public InputFixture {};

// The update indexes (0-based) at which a held key gives a repeat.
TEST_F(InputUpdate, HeldDirectionRepeatsAfterTheFirstDelayThenEveryInterval) {
    // A case gives ticks per frame, the repeat delay and interval settings, and the update indexes
    // expected to repeat.
    struct Case {
        int ticks, delay, interval;
        std::vector<int> repeats;
    };
    // Index 0 is listed in every case: the first update of a held key counts as a repeat too.
    const Case cases[] = {
        {1, 16, 5, {0, 16, 21, 26}},
        {2, 16, 5, {0, 8, 10, 12, 14}},  // 16 / 2 = 8 updates, 5 / 2 = 2
        {1, 0, 0, {0, 1, 2, 3, 4, 5}},   // both at least one update
        {3, 16, 5, {0, 5, 6, 7}},        // 5 and 1
    };
    for (const Case& c : cases) {
        // A separate fixture per case resets the game and backend, so no key is still held from
        // the last case; its constructor sets one tick per frame, which the next line then
        // overrides.
        InputFixture fresh;
        Game().globals.TicksPerFrame = c.ticks;
        Game().state.KeyRepeatDelay = c.delay;
        Game().state.KeyRepeatInterval = c.interval;
        std::vector<int> seen;
        // Down is held for 28 updates. Down reads as 2 in the direction fields, as in the latch
        // test below, and every repeat field must give it.
        for (int i = 0; i < 28; ++i) {
            fresh.Frame({kSdlDown});
            const InputState& in = Input();
            if (in.FourWayRepeat != 0) {
                seen.push_back(i);
                EXPECT_EQ(in.FourWayRepeat, 2);
                EXPECT_EQ(in.EightWayRepeat, 2);
                EXPECT_EQ(in.VerticalRepeat, 2);
            }
            EXPECT_EQ(in.FourWayHeld, 2);
        }
        // Listed indexes past the 28 updates are dropped, and the seen list is cut to the expected
        // length. With delay and interval 0, for example, all 28 updates repeat but only the first
        // six are compared.
        std::vector<int> expected;
        for (int v : c.repeats)
            if (v < 28) expected.push_back(v);
        // Only the first few are listed for the short intervals.
        seen.resize(std::min(seen.size(), expected.size()));
        EXPECT_EQ(seen, expected) << c.ticks << " " << c.delay << " " << c.interval;
    }
}

// The decide button repeats at index 15 and then every 5 updates, while its press edge comes only
// at index 0. DecideFrames counts the updates it has been held, 1 on the first, and one update
// with no key drops it to 0.
TEST_F(InputUpdate, HeldDecideGivesItsFirstRepeatPulseInItsSixteenthUpdate) {
    std::vector<int> pulses, presses;
    for (int i = 0; i < 27; ++i) {
        Frame({kSdlZ});
        if (Input().DecideRepeat) pulses.push_back(i);
        if (Input().ButtonsPressed[kButtonDecide]) presses.push_back(i);
        EXPECT_EQ(Input().DecideFrames, i + 1);
    }
    EXPECT_EQ(pulses, (std::vector<int>{15, 20, 25}));
    EXPECT_EQ(presses, (std::vector<int>{0}));
    Frame();
    EXPECT_EQ(Input().DecideFrames, 0);
    EXPECT_EQ(Input().Buttons[kButtonDecide], 0);
}

// Each key is held alone after an empty frame, so it is a new press, and it must set only its own
// button among the first three.
TEST_F(InputUpdate, FixedAndConfiguredButtonKeys) {
    struct Case {
        int sdl;
        int button;
    };
    const Case cases[] = {{kSdlZ, kButtonDecide},
                          {kSdlEnter, kButtonDecide},
                          {44 /* Space */, kButtonDecide},
                          {88 /* keypad Enter */, kButtonDecide},
                          {kSdlX, kButtonCancel},
                          {kSdlEscape, kButtonCancel},
                          {42 /* Backspace */, kButtonCancel},
                          {73 /* Insert */, kButtonCancel},
                          {98 /* keypad 0 */, kButtonCancel},
                          {kSdlC, kButtonSub},
                          {kSdlLeftShift, kButtonSub},
                          {229 /* right Shift */, kButtonSub}};
    for (const Case& c : cases) {
        Frame();
        Frame({c.sdl});
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(Input().Buttons[b], b == c.button ? 1 : 0) << c.sdl << " button " << b;
        EXPECT_EQ(Input().ButtonsPressed[c.button], 1) << c.sdl;
    }
}

// Pressing up while down is held latches up (8). Going back to down alone latches down again
// without a new vertical press. Adding left makes the eight-way value 1 and the four-way value
// left (4).
TEST_F(InputUpdate, LatchesPreferTheLastPressedDirection) {
    Frame({kSdlDown});
    EXPECT_EQ(Input().EightWayHeld, 2);
    Frame({kSdlDown, kSdlUp});
    EXPECT_EQ(Input().EightWayHeld, 8);
    EXPECT_EQ(Input().FourWayHeld, 8);
    EXPECT_EQ(Input().FourWayPressed, 8);
    Frame({kSdlDown});
    EXPECT_EQ(Input().EightWayHeld, 2);
    EXPECT_EQ(Input().FourWayHeld, 2);
    EXPECT_EQ(Input().EightWayEntered, 2);
    EXPECT_EQ(Input().VerticalPressed, 0);  // down itself was not newly pressed
    Frame({kSdlDown, kSdlLeft});
    EXPECT_EQ(Input().EightWayHeld, 1);
    EXPECT_EQ(Input().FourWayHeld, 4);
    EXPECT_EQ(Input().HorizontalPressed, 4);
    Frame({kSdlDown});
    EXPECT_EQ(Input().FourWayHeld, 2);  // left released: the next held one
    Frame();
    EXPECT_EQ(Input().EightWayHeld, 0);
    EXPECT_EQ(Input().FourWayHeld, 0);
}

// Key configuration slot 0 replaces Z as a decide key, but Enter stays as a fixed key.
TEST_F(InputUpdate, KeyConfigurationChangesWhichKeyDecides) {
    Game().state.KeyConfig[0] = 100 + 0x1E;  // the A key
    Frame({kSdlZ});
    EXPECT_EQ(Input().Buttons[kButtonDecide], 0);
    Frame({kSdlA});
    EXPECT_EQ(Input().Buttons[kButtonDecide], 1);
    Frame({kSdlEnter});  // fixed keys stay
    EXPECT_EQ(Input().Buttons[kButtonDecide], 1);
}

// Disabling scan::kUp hides that key and its direction, yet keypad 8 still gives up. Z is SDL code
// 29, which the key table test maps to 0x2C, so the raw key still reads while decide is disabled.
TEST_F(InputUpdate, DisabledInputsAreIgnoredButSimulatedPressesStillCount) {
    InputState& in = Input();
    in.KeyEnableFlags[scan::kUp] = 0;
    Frame({kSdlUp});
    EXPECT_EQ(in.DirectionHeld[kDirUp], 0);
    EXPECT_EQ(in.Keys[scan::kUp], 0);
    Frame({kSdlKeypad8});
    EXPECT_EQ(in.DirectionHeld[kDirUp], 1);

    in.ButtonEnableFlags[kEnableDecide] = 0;
    in.ButtonEnableFlags[kEnableLeft] = 0;
    Frame({kSdlZ, kSdlLeft});
    EXPECT_EQ(in.Buttons[kButtonDecide], 0);
    EXPECT_EQ(in.DirectionHeld[kDirLeft], 0);
    EXPECT_EQ(in.Keys[0x2C], 1);  // the key itself still reads
    // Simulated presses bypass the enable flags and last one update.
    in.Simulated.decide = 1;
    in.Simulated.left = 1;
    Frame();
    EXPECT_EQ(in.Buttons[kButtonDecide], 1);
    EXPECT_EQ(in.DirectionHeld[kDirLeft], 1);
    Frame();  // a simulated press lives for one update
    EXPECT_EQ(in.Buttons[kButtonDecide], 0);

    in.MouseEnabled = 0;
    backend->SetMouse(100, 100, kit::kMouseLeft);
    Frame();
    EXPECT_EQ(in.MouseHeld[0], 0);

    // Pad button 0 sets mask bit 0x10 and decide only while PadEnabled is on. Decide is re-enabled
    // first, so only the pad flag blocks it.
    in.PadEnabled = 0;
    kit::PadState pad;
    pad.connected = true;
    pad.buttons[0] = 1;  // A: pad button 1, the default decide button
    backend->SetPad(0, pad);
    in.ButtonEnableFlags[kEnableDecide] = 1;
    Frame();
    EXPECT_EQ(in.PadMask, 0u);
    EXPECT_EQ(in.Buttons[kButtonDecide], 0);
    in.PadEnabled = 1;
    Frame();
    EXPECT_EQ(in.PadMask, 0x10u);
    EXPECT_EQ(in.Buttons[kButtonDecide], 1);
}

// A simulated Enter key sets the key, decide and EnterSimulated for one update.
TEST_F(InputUpdate, SimulatedKeysAndEnterAreAppliedOnce) {
    Input().Simulated.keys[scan::kEnter] = 1;
    Frame();
    EXPECT_EQ(Input().EnterSimulated, 1);
    EXPECT_EQ(Input().Keys[scan::kEnter], 1);
    EXPECT_EQ(Input().Buttons[kButtonDecide], 1);
    Frame();
    EXPECT_EQ(Input().EnterSimulated, 0);
}

// The dead zone is 0.15. Raw 4915 is still inside it and gives 0, full deflection gives ±1000,
// negatives mirror positives, and half deflection 16384 gives 411.
TEST_F(InputUpdate, StickValuesPassThroughTheDeadZone) {
    struct Case {
        int16_t raw;
        int32_t value;
    };
    const Case cases[] = {{0, 0},          {4915, 0},    {-4915, 0},    {32767, 1000},
                          {-32768, -1000}, {16384, 411}, {-16384, -411}};
    for (const Case& c : cases) EXPECT_EQ(StickValue(c.raw, 0.15f), c.value) << c.raw;
}

// A direction needs a stick value of at least 50 (6270 gives 48, so no direction) and an angle
// within that direction's range. Positive Y is down, and a diagonal may set two directions.
TEST_F(InputUpdate, StickDirectionsNeedStrengthAndTheirAngle) {
    struct Case {
        int16_t x, y;
        std::array<uint8_t, 4> dirs;  // up, down, left, right
    };
    // A stick value of 6270 is 48 after the dead zone; 6320 is 50.
    const Case cases[] = {
        {32767, 0, {0, 0, 0, 1}},
        {-32768, 0, {0, 0, 1, 0}},
        {0, -32768, {1, 0, 0, 0}},
        {0, 32767, {0, 1, 0, 0}},
        {6270, 0, {0, 0, 0, 0}},
        {6320, 0, {0, 0, 0, 1}},
        {23170, 23170, {0, 1, 0, 1}},  // down-right: both ranges
        // The last tenth of a degree of the right range (an angle of 67.5 degrees below it,
        // truncated), and the first one past it.
        {15282, 30000, {0, 1, 0, 1}},
        {15226, 30000, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        kit::PadState pad;
        pad.connected = true;
        pad.axes[kit::kPadLeftX] = c.x;
        pad.axes[kit::kPadLeftY] = c.y;
        backend->SetPad(0, pad);
        Frame();
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(Input().DirectionHeld[d], c.dirs[d]) << c.x << "," << c.y << " dir " << d;
    }
    // With the stick direction flag off, the last pad state (which gave down) no longer sets down.
    Game().state.StickDirectionFlag = 0;
    Frame();
    EXPECT_EQ(Input().DirectionHeld[kDirDown], 0);
}

// Pad buttons 11 to 14 act as hat up, down, left and right.
TEST_F(InputUpdate, HatDiagonalsResolveToTheNewlyAddedCardinal) {
    auto hat = [&](bool up, bool down, bool left, bool right) {
        kit::PadState pad;
        pad.connected = true;
        pad.buttons[11] = up;
        pad.buttons[12] = down;
        pad.buttons[13] = left;
        pad.buttons[14] = right;
        backend->SetPad(0, pad);
        Frame();
    };
    hat(true, false, false, false);
    EXPECT_EQ(Input().HatResolved, 0);
    // HatRaw is 4500 for up-right, but HatResolved picks the cardinal just added (right, 9000),
    // while DirectionHeld still shows both.
    hat(true, false, false, true);  // up-right after up: right
    EXPECT_EQ(Input().HatRaw, 4500);
    EXPECT_EQ(Input().HatResolved, 9000);
    EXPECT_EQ(Input().DirectionHeld[kDirUp], 1);
    EXPECT_EQ(Input().DirectionHeld[kDirRight], 1);
    hat(false, false, false, true);
    hat(true, false, false, true);  // after right: up
    EXPECT_EQ(Input().HatResolved, 0);
    hat(false, false, false, false);
    EXPECT_EQ(Input().HatRaw, -1);
    EXPECT_EQ(Input().HatResolved, 0);  // centred keeps the last resolution
    Game().state.HatDirectionFlag = 0;
    hat(true, false, false, false);
    EXPECT_EQ(Input().DirectionHeld[kDirUp], 0);
}

// The left trigger at full maps to 1000 and sets mask bit 0x4000, which gives the fourth button.
TEST_F(InputUpdate, TriggersBecomeAxesAndMaskBits) {
    kit::PadState pad;
    pad.connected = true;
    pad.axes[kit::kPadTriggerLeft] = 32767;
    // Raw 1000 is 7 of 255, so the right trigger reads 7 * 1000 / 255 = 27 and sets no mask bit.
    pad.axes[kit::kPadTriggerRight] = 1000;  // 7 of 255: below the press level
    backend->SetPad(0, pad);
    Frame();
    EXPECT_EQ(Input().LeftTrigger, 1000);
    EXPECT_EQ(Input().RightTrigger, 7 * 1000 / 255);
    EXPECT_EQ(Input().PadMask, 0x4000u);
    EXPECT_EQ(Input().Buttons[kButtonFourth], 1);
    backend->SetPad(0, kit::PadState{});
    Frame();
    // No pad: the layout rule gives released triggers.
    EXPECT_EQ(Input().LeftTrigger, 0);
    // With layout 0 and no pad, released triggers read -1 instead of 0.
    Game().state.PadButtonLayout = 0;
    Frame();
    EXPECT_EQ(Input().LeftTrigger, -1);
}

// The game position is the window position divided by the scale and kept within 640/scale by
// 480/scale, with the division truncated. At scale 2, 401 becomes 200 and 1400 stops at 320; at
// scale 3, 640 by 480 becomes 213 by 160. RawMouseX keeps the unclamped window value.
TEST_F(InputUpdate, MousePositionIsClampedAndScaled) {
    struct Case {
        int scale;
        int x, y;
        int game_x, game_y;
    };
    const Case cases[] = {{1, 100, 200, 100, 200}, {1, -30, 500, 0, 480}, {1, 700, -2, 640, 0},
                          {2, 300, 401, 150, 200}, {2, 1400, -9, 320, 0}, {3, 640, 480, 213, 160}};
    for (const Case& c : cases) {
        Game().globals.WindowScale = c.scale;
        backend->SetMouse(c.x, c.y, 0);
        Frame();
        EXPECT_EQ(Input().MouseX, c.game_x) << c.scale << " " << c.x;
        EXPECT_EQ(Input().MouseY, c.game_y) << c.scale << " " << c.y;
        EXPECT_EQ(Input().RawMouseX, c.x);
    }
}

// Deltas are taken against the previous update: from (10,20) to (15,10) gives +5 and -10. A
// simulated X replaces only X, so Y keeps the device value.
TEST_F(InputUpdate, MouseDeltasAndSimulatedPosition) {
    backend->SetMouse(10, 20, 0);
    Frame();
    backend->SetMouse(15, 10, 0);
    Frame();
    EXPECT_EQ(Input().MouseDx, 5);
    EXPECT_EQ(Input().MouseDy, -10);
    Input().Simulated.mouse_x = 300;
    Frame();
    EXPECT_EQ(Input().MouseX, 300);
    EXPECT_EQ(Input().MouseY, 10);
}

// A button pressed outside the window is not held. The same press counts once the pointer is
// inside, with a press edge there. A held button stays held when the pointer leaves, but a new
// button pressed outside does not.
TEST_F(InputUpdate, APressBegunOutsideIsNotHeldAndOneBegunInsideStaysHeld) {
    backend->SetMouse(-5, 100, kit::kMouseLeft);
    Frame();
    EXPECT_EQ(Input().MouseHeld[0], 0);
    backend->SetMouse(100, 100, kit::kMouseLeft);
    Frame();  // still the same press, now inside: it counts from here
    EXPECT_EQ(Input().MouseHeld[0], 1);
    EXPECT_EQ(Input().MousePressed[0], 1);
    backend->SetMouse(-50, 700, kit::kMouseLeft | kit::kMouseRight);
    Frame();
    EXPECT_EQ(Input().MouseHeld[0], 1);
    EXPECT_EQ(Input().MousePressed[0], 0);
    EXPECT_EQ(Input().MouseHeld[1], 0);  // the right button began outside
}

// The wheel reads 0 for the first two updates. On the third it gives only that update's -3, not
// the sum of 2, 1 and -3 (which would be 0). A simulated wheel value replaces the device amount.
TEST_F(InputUpdate, WheelCountsOnlyAfterTwoActiveUpdates) {
    backend->AddWheel(2);
    Frame();
    EXPECT_EQ(Input().Wheel, 0);
    backend->AddWheel(1);
    Frame();
    EXPECT_EQ(Input().Wheel, 0);
    backend->AddWheel(-3);
    Frame();
    EXPECT_EQ(Input().Wheel, -3);
    Input().Simulated.wheel_flag = 1;
    Input().Simulated.wheel = 4;
    Frame();
    EXPECT_EQ(Input().Wheel, 4);
}

// While the window is inactive, buttons, directions, function keys and the mouse read nothing, but
// AllKeys still shows Z as 0x2C.
TEST_F(InputUpdate, InactiveWindowReadsNothing) {
    backend->SetActive(false);
    backend->SetMouse(100, 100, kit::kMouseLeft);
    Frame({kSdlZ, kSdlUp, kSdlF5});
    EXPECT_EQ(Input().Buttons[kButtonDecide], 0);
    EXPECT_EQ(Input().DirectionHeld[kDirUp], 0);
    EXPECT_EQ(Input().FunctionHeld[5], 0);
    EXPECT_EQ(Input().MouseHeld[0], 0);
    EXPECT_EQ(Input().AllKeys[0x2C], 1);
}

// F5 gives a press edge only on its first update. F10Released is set on the update after F10 is
// let go and clears on the next one.
TEST_F(InputUpdate, FunctionKeysHaveEdgesAndF10ARelease) {
    Frame({kSdlF5});
    EXPECT_EQ(Input().FunctionPressed[5], 1);
    Frame({kSdlF5});
    EXPECT_EQ(Input().FunctionPressed[5], 0);
    EXPECT_EQ(Input().FunctionHeld[5], 1);
    Frame({67 /* F10 */});
    Frame();
    EXPECT_EQ(Input().F10Released, 1);
    Frame();
    EXPECT_EQ(Input().F10Released, 0);
}

// After a reset, a button that is still held reads as held but gives no new press edge.
TEST_F(InputUpdate, AButtonHeldAcrossAResetGivesNoNewPress) {
    Frame({kSdlZ});
    ResetInputState();
    Frame({kSdlZ});
    EXPECT_EQ(Input().Buttons[kButtonDecide], 1);
    EXPECT_EQ(Input().ButtonsPressed[kButtonDecide], 0);
}

// In playback mode, directions and buttons come from the recording, while DeviceButtons still
// shows the real keys.
TEST_F(InputUpdate, ReplayPlaybackTakesDirectionsAndButtonsFromTheRecording) {
    InputReplayFlags().Mode = true;
    // After the seed checkpoint, three frames of left and cancel (flags 2 and 5).
    InputRecorder& recorder = LiveInputRecorder();
    recorder.EntryCodes = {kSeedCheckpoint, 3};
    recorder.EntryValues = {0, (1 << 2) | (1 << 5)};
    Frame({kSdlZ, kSdlUp});
    EXPECT_EQ(Input().DirectionHeld[kDirLeft], 1);
    EXPECT_EQ(Input().DirectionHeld[kDirUp], 0);
    EXPECT_EQ(Input().Buttons[kButtonCancel], 1);
    EXPECT_EQ(Input().Buttons[kButtonDecide], 0);
    EXPECT_EQ(Input().DeviceButtons[kButtonDecide], 1);  // for the replay's own controls
    // Finished (used up or cancelled), the replay gives way to the devices, unrecorded, until
    // the frame loop ends it.
    InputReplayFlags().Finished = true;
    // Once finished, the devices drive the input again. The entry's count shows one frame was
    // taken (3 became 2), and RunCount stays 0 because these frames are not recorded.
    Frame({kSdlUp});
    EXPECT_EQ(Input().DirectionHeld[kDirUp], 1);
    EXPECT_EQ(Input().DirectionHeld[kDirLeft], 0);
    EXPECT_EQ(Input().Buttons[kButtonCancel], 0);
    EXPECT_EQ(recorder.EntryCodes, (std::vector<uint8_t>{kSeedCheckpoint, 2}));
    EXPECT_EQ(recorder.RunCount, 0);
}

// Equal frames are merged into one run: two frames of right and cancel give count 2, then down
// gives count 1. FlushInputRun writes the run still pending. Flag bit 1 is down, 3 is right and 5
// is cancel.
TEST_F(InputUpdate, RecordingGetsEveryFrame) {
    LiveInputRecorder() = InputRecorder();
    Frame({kSdlRight, kSdlX});
    Frame({kSdlRight, kSdlX});
    Frame({kSdlDown});
    InputRecorder& recorder = LiveInputRecorder();
    recorder.FlushInputRun();
    // After the seed checkpoint: two frames of right and cancel (flags 3 and 5), one of down.
    EXPECT_EQ(recorder.EntryCodes, (std::vector<uint8_t>{kSeedCheckpoint, 2, 1}));
    ASSERT_EQ(recorder.EntryValues.size(), 3u);
    EXPECT_EQ(recorder.EntryValues[1], (1 << 3) | (1 << 5));
    EXPECT_EQ(recorder.EntryValues[2], 1 << 1);
}

// The Japanese layout maps the keys beside the letters to other game codes, while letters, arrows
// and keys 135 and 137 are the same in both layouts. Codes out of range (300, -1) give 0.
TEST(InputKeyTable, JapaneseLayoutMovesTheKeysBesideTheLetters) {
    struct Case {
        int sdl;
        int plain;
        int japanese;
    };
    const Case cases[] = {{46, 0x0D, 0x90}, {47, 0x1A, 0x91}, {48, 0x1B, 0x1A},  {49, 0x2B, 0x1B},
                          {52, 0x28, 0x92}, {53, 0x29, 0x94}, {137, 0x7D, 0x7D}, {135, 0x73, 0x73},
                          {29, 0x2C, 0x2C}, {82, 0xC8, 0xC8}, {300, 0, 0},       {-1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameScanCode(c.sdl, KeyboardLayout::kPlain), c.plain) << c.sdl;
        EXPECT_EQ(GameScanCode(c.sdl, KeyboardLayout::kJapanese), c.japanese) << c.sdl;
    }
    EXPECT_EQ(LayoutForSystemLanguage("Japanese"), KeyboardLayout::kJapanese);
    EXPECT_EQ(LayoutForSystemLanguage("English"), KeyboardLayout::kPlain);
}

// The keys the game reads are merged without branches: each byte of the three tables counts as
// set whatever its value, against the plain rule over tables of every kind of byte.
TEST(InputKeyTable, MergedKeysFollowThePlainRuleForEveryByte) {
    std::mt19937 random(11);
    const uint8_t values[] = {0, 1, 2, 0x80, 0xFF};
    for (int round = 0; round < 50; ++round) {
        std::array<uint8_t, 256> keys{}, enabled{}, simulated{};
        for (int i = 0; i < 256; ++i) {
            // Mostly zero, as a frame has them, with runs of set bytes too.
            keys[i] = random() % 4 == 0 ? values[random() % 5] : 0;
            enabled[i] = random() % 8 == 0 ? 0 : values[random() % 5];
            simulated[i] = random() % 16 == 0 ? values[random() % 5] : 0;
        }
        std::array<uint8_t, 256> plain{};
        for (int i = 0; i < 256; ++i) plain[i] = ((keys[i] && enabled[i]) || simulated[i]) ? 1 : 0;
        // MergeKeys writes the result into keys in place, as 0 or 1 bytes, so it can be compared
        // directly with the plain rule.
        MergeKeys(keys, enabled, simulated);
        ASSERT_EQ(keys, plain) << "round " << round;
    }
}

// A Japanese system language makes SDL code 47 read as 0x91 instead of 0x1A.
TEST_F(InputUpdate, JapaneseSystemsReadTheJapaneseLayout) {
    backend->SetSystemLanguageName("Japanese");
    Frame({kSdlLeftBracket});
    EXPECT_EQ(Input().Keys[0x91], 1);
    EXPECT_EQ(Input().Keys[0x1A], 0);
}

// The flags are saved as pairs of (enable, player flag) in the order decide, cancel, sub, down,
// left, right, up, which differs from the in-memory order where up comes before down. Mouse and
// pad are saved as {0, 1} because only the mouse was disabled. The reset in between enables cancel
// again, and restoring brings back every saved value.
TEST_F(InputUpdate, EnableFlagsGoToSystemStateAndBackInTheSavedOrder) {
    InputState& in = Input();
    in.ButtonEnableFlags = {1, 0, 1, 0, 1, 0, 1};  // decide cancel sub up down left right
    in.PlayerButtonFlags = {0, 1, 0, 1, 0, 1, 0};
    in.KeyEnableFlags[7] = 0;
    in.MouseEnabled = 0;
    SaveInputFlags();
    const InputEnableFlags& saved = Game().state.InputFlags;
    // Pairs for decide, cancel, sub, down, left, right, up.
    EXPECT_EQ(saved.ButtonPairs,
              (std::array<uint8_t, 14>{1, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1}));
    EXPECT_EQ(saved.Keys[7], 0);
    EXPECT_EQ(saved.MouseAndPad, (std::array<uint8_t, 2>{0, 1}));
    ResetInputState();
    EXPECT_EQ(in.ButtonEnableFlags[kEnableCancel], 1);
    RestoreInputFlags();
    EXPECT_EQ(in.ButtonEnableFlags, (std::array<uint8_t, 7>{1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(in.PlayerButtonFlags, (std::array<uint8_t, 7>{0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(in.KeyEnableFlags[7], 0);
    EXPECT_EQ(in.MouseEnabled, 0);
}

// While the game hides the cursor, the backend hides it with the pointer inside the window and
// shows it again once the pointer is outside (y -5).
TEST_F(InputUpdate, CursorFollowsTheWindowEdgeWhenTheGameHidesIt) {
    Game().state.MouseCursorShown = 0;
    backend->ShowCursor(true);
    backend->SetMouse(100, 100, 0);
    Frame();
    EXPECT_FALSE(backend->IsCursorShown());
    backend->SetMouse(100, -5, 0);
    Frame();
    EXPECT_TRUE(backend->IsCursorShown());
}

}  // namespace
