// The key-input commands in running games on the headless backend: 123 reads every device at
// once and waits for an answer that arrives on a scripted frame; 125 presses for exactly one
// update; 126 switches buttons, keys, the mouse and the pad off (for the player only or
// entirely) and its flags travel with a saved game.

#include "commands/key_input_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "interpreter_script_support.h"
#include "map/player/game_player.h"
#include "save/save_test_game.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using namespace script;

// SDL scan codes of the keys the scripts press, and the key codes the game names them by.
constexpr int kSdlA = 4;
constexpr int kSdlS = 22;
constexpr int kSdlZ = 29;
constexpr int kSdlEnter = 40;
constexpr int kSdlRight = 79;
constexpr int kSdlDown = 81;
constexpr int kSdlUp = 82;
constexpr int32_t kCodeA = 130;  // 100 + scan code 0x1E
// S follows A: 100 + scan code 0x1F, the index at which KeyEnableFlags holds S in the tests below.
constexpr int32_t kCodeS = 131;

// Pad buttons in the kit's order.
constexpr int kPadA = 0;
constexpr int kPadB = 1;
constexpr int kPadDpadUp = 11;
constexpr int kPadDpadLeft = 13;
constexpr int kPadDpadRight = 14;

// 123's flag word.
constexpr int32_t kDecide = 1 << 4;
// Bits 4 to 6 pick the decide, cancel and sub buttons for a basic read, bit 7 makes the command
// wait for an answer, and bit 12 reads only the key or pad code given as the command's third
// argument.
constexpr int32_t kCancel = 1 << 5;
constexpr int32_t kSub = 1 << 6;
constexpr int32_t kWait = 1 << 7;
constexpr int32_t kSpecific = 1 << 12;
// Device kind in bits 8 and up, item in the low byte: Device(3, 2) = 0x302 reads the mouse's y,
// Device(4, 3) = 0x403 the left stick's direction.
int32_t Device(int32_t kind, int32_t item = 0) {
    return (kind << 8) | item;
}

// The answer is stored in variable `target`; `code` is the key or pad code read with kSpecific,
// and for touch reads it picks the touch (1 in the case where no second touch exists, answering
// -1).
json KeyInput(int32_t target, int32_t flags, int32_t code = 0) {
    return Cmd(CommandCode::kKeyInput, {target, flags, code});
}
json Simulate(int32_t word, int32_t a = 0, int32_t b = 0) {
    return Cmd(CommandCode::kSimulateInput, {word, a, b});
}
json Enable(int32_t word, int32_t key = 0) {
    return Cmd(CommandCode::kInputEnable, {word, key});
}
// Puts the kind in the top four bits, e.g. Kind(2) = 0x20000000; shifting as uint32_t keeps the
// shift defined for kinds from 8 up, which reach the sign bit.
int32_t Kind(int32_t kind) {
    return static_cast<int32_t>(static_cast<uint32_t>(kind) << 28);
}
// WaitTicks(n) makes the commands after it run in a later frame: with WaitTicks(1) in frame 1 they
// run in frame 2, which the tests use to split a script over frames.
json WaitTicks(int32_t ticks) {
    return Cmd(CommandCode::kWait, {ticks});
}

// What the backend shows from a frame on (set after the frame before it ran).
using InputStep = std::function<void(kit::HeadlessBackend&)>;
using InputScript = std::map<int, InputStep>;

// Runs `frames` frames with the script's steps applied so that frame f reads step f, and records
// the value of `watched` after every frame (index 0 = frame 1).
std::vector<int32_t> RunScripted(test_support::FrameDriver& game, int frames,
                                 const InputScript& script, int32_t watched) {
    // Step 1 is applied before Run because the callback only runs after a frame, so it can only
    // prepare frames 2 onwards.
    std::vector<int32_t> seen;
    if (auto first = script.find(1); first != script.end()) first->second(game.Backend());
    EXPECT_EQ(game.Run(frames,
                       [&](int frame) {
                           // Recorded before the next step is applied, so seen[f - 1] holds what
                           // frame f left.
                           seen.push_back(game.Variable(watched));
                           if (auto step = script.find(frame + 1); step != script.end())
                               step->second(game.Backend());
                       }),
              0);
    return seen;
}

// The frame (from 1) in which the watched value first became non-zero; 0 for never.
int AnswerFrame(const std::vector<int32_t>& seen) {
    // seen[i] belongs to frame i + 1, so a value first set in frame 4 at index 3 gives 4.
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i] != 0) return int(i) + 1;
    return 0;
}

// A connected pad with the listed buttons at 1 and the left stick's x at left_x; 32767 pushes it
// fully right and -32768 fully left, which the stick cases read back as 1000 and -1000.
kit::PadState Pad(std::initializer_list<int> buttons, int16_t left_x = 0) {
    kit::PadState pad;
    pad.connected = true;
    for (int b : buttons) pad.buttons[size_t(b)] = 1;
    pad.axes[kit::kPadLeftX] = left_x;
    return pad;
}

void Key(kit::HeadlessBackend& b, int sdl, bool down) {
    b.SetKey(sdl, down);
}

TEST(KeyInputCommand, ReadsEveryDeviceAtOnce) {
    struct Case {
        const char* what;
        int32_t flags;
        int32_t code;
        int32_t expected;
    };
    // Held: the A and Z keys; pad buttons B, D-pad up and right, the left stick pushed fully
    // right; the mouse at (100, 50) with its middle button, the wheel turned by 3; one touch.
    const Case cases[] = {
        {"keyboard: the first key down", Device(1), 0, kCodeA},
        {"keyboard: a specific key that is down", Device(1) | kSpecific, kCodeA, kCodeA},
        {"keyboard: a specific key that is up", Device(1) | kSpecific, kCodeS, 0},
        {"keyboard: a code below the key table", Device(1) | kSpecific, 50, 0},
        {"keyboard: a code above the key table", Device(1) | kSpecific, 356, 0},
        {"pad: the first button down", Device(2), 0, 302},
        {"pad: a specific button that is up", Device(2) | kSpecific, 301, 0},
        {"pad: a code outside the pad table", Device(2) | kSpecific, 330, 0},
        {"mouse: the first button", Device(3, 0), 0, 22},
        {"mouse: x", Device(3, 1), 0, 100},
        {"mouse: y", Device(3, 2), 0, 50},
        {"mouse: the wheel", Device(3, 3), 0, 3},
        {"stick: left y", Device(4, 1), 0, 0},
        {"stick: left x", Device(4, 2), 0, 1000},
        {"stick: left direction (right is 0)", Device(4, 3), 0, 0},
        {"stick: left strength", Device(4, 4), 0, 1000},
        {"stick: right direction when centred", Device(4, 7), 0, 0},
        {"stick: left trigger", Device(4, 9), 0, 0},
        {"hat: resolved (up, then right newly added)", Device(5, 1), 0, 6},
        {"hat: raw up-right", Device(5, 2), 0, 9},
        {"hat: up", Device(5, 3), 0, 8},
        {"hat: down", Device(5, 4), 0, 0},
        {"hat: right", Device(5, 6), 0, 6},
        {"hat: vertical", Device(5, 7), 0, 8},
        {"hat: horizontal", Device(5, 8), 0, 6},
        {"touch 0: x", Device(6, 1), 0, 30},
        {"touch 0: y", Device(6, 2), 0, 40},
        {"touch 0: its identifier", Device(6, 3), 0, 7},
        {"touch 1 does not exist", Device(6, 1), 1, -1},
        {"basic: decide held", Device(0) | kDecide, 0, 10},
        {"basic: cancel held by the pad's second button", Device(0) | kCancel, 0, 11},
        {"basic: neither sub nor down is held", Device(0, 4) | kSub, 0, 0},
        {"basic: four-way direction", Device(0, 1), 0, 6},
        {"basic: right", Device(0, 6), 0, 6},
        {"basic: left", Device(0, 5), 0, 0},
        {"basic: horizontal", Device(0, 8), 0, 6},
    };
    // The hat's directions are switched off (system value 134), so that the hat's up does not
    // take the four-way direction from the right key.
    json commands = json::array({Set(9'000'134, 0), WaitTicks(3)});
    // Self variables 5 to 9 hold texts: the results start above them.
    constexpr int32_t kFirstResult = 10;
    // Case i writes self variable 10 + i, so the 36 cases fill 10 to 45, clear of variable 99 that
    // RunOnce sets.
    for (size_t i = 0; i < std::size(cases); ++i)
        commands.push_back(
            KeyInput(Self(kFirstResult + int32_t(i)), cases[i].flags, cases[i].code));
    // Keys, mouse and the touch set before Run are shown in every frame; only the pad and the
    // wheel arrive through the script.
    test_support::FrameDriver game(Game(json::array({RunOnce(commands)})));
    kit::HeadlessBackend& b = game.Backend();
    Key(b, kSdlA, true);
    Key(b, kSdlZ, true);
    Key(b, kSdlRight, true);
    b.SetMouse(100, 50, kit::kMouseMiddle);
    b.SetTouches({{7, 30, 40, 1.0f}});
    // The pad comes in frame 3 with up held, and frame 4 adds right, so the resolved hat sees
    // right as newly added and answers 6 rather than up's 8; the wheel turn of 3 is shown in frame
    // 4, the frame the reads run.
    InputScript script{
        {3,
         [](kit::HeadlessBackend& b) {
             b.SetPad(0, Pad({kPadB, kPadDpadUp}, 32767));
         }},
        {4,
         [](kit::HeadlessBackend& b) {
             b.SetPad(0, Pad({kPadB, kPadDpadUp, kPadDpadRight}, 32767));
             b.AddWheel(3);
         }},
    };
    // Variable 99 is set by the command RunOnce appends after the reads, so its first non-zero
    // frame is the one in which every read ran; the WaitTicks(3) in frame 1 puts them in frame 4.
    const std::vector<int32_t> seen = RunScripted(game, 5, script, SelfOf(0, 99));
    ASSERT_EQ(AnswerFrame(seen), 4) << "the reads run in frame 4";
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(game.Variable(SelfOf(0, kFirstResult + int32_t(i))), cases[i].expected);
    }
}

TEST(KeyInputCommand, AWaitEndsOnTheFrameTheAnswerArrives) {
    struct Case {
        const char* what;
        int32_t flags;
        InputScript script;
        int answer_frame;
        int32_t expected;
        int32_t code = 0;  // the specific key or pad code tested
    };
    auto key = [](int sdl, bool down) {
        return [=](kit::HeadlessBackend& b) { b.SetKey(sdl, down); };
    };
    // Every script's last step is at frame 6 or earlier, inside the eight frames run; an
    // answer_frame of 0 means the wait never ends and `expected` is the untouched 0.
    const Case cases[] = {
        {"keyboard: a key held when the wait begins answers only once pressed again",
         Device(1) | kWait,
         {{1, key(kSdlA, true)}, {3, key(kSdlA, false)}, {5, key(kSdlA, true)}},
         5,
         kCodeA},
        {"keyboard: another key pressed while one is held",
         Device(1) | kWait,
         {{1, key(kSdlA, true)}, {4, key(kSdlS, true)}},
         4,
         kCodeS},
        {"pad: a button held when the wait begins answers only once pressed again",
         Device(2) | kWait,
         {{1, [](kit::HeadlessBackend& b) { b.SetPad(0, Pad({kPadA})); }},
          {3, [](kit::HeadlessBackend& b) { b.SetPad(0, Pad({})); }},
          {5, [](kit::HeadlessBackend& b) { b.SetPad(0, Pad({kPadA})); }}},
         5,
         301},
        {"pad: a specific button held when the wait begins answers only once pressed again",
         Device(2) | kSpecific | kWait,
         {{1, [](kit::HeadlessBackend& b) { b.SetPad(0, Pad({kPadA})); }},
          {3, [](kit::HeadlessBackend& b) { b.SetPad(0, Pad({})); }},
          {5, [](kit::HeadlessBackend& b) { b.SetPad(0, Pad({kPadA})); }}},
         5,
         301,
         301},
        {"pad: a button pressed",
         Device(2) | kWait,
         {{4, [](kit::HeadlessBackend& b) { b.SetPad(0, Pad({kPadA})); }}},
         4,
         301},
        {"mouse: a button pressed inside the screen",
         Device(3, 0) | kWait,
         {{1, [](kit::HeadlessBackend& b) { b.SetMouse(10, 10, 0); }},
          {4, [](kit::HeadlessBackend& b) { b.SetMouse(10, 10, kit::kMouseRight); }}},
         4,
         21},
        {"mouse: the wheel",
         Device(3, 3) | kWait,
         {{5, [](kit::HeadlessBackend& b) { b.AddWheel(-2); }}},
         5,
         -2},
        {"stick: pushed left",
         Device(4, 2) | kWait,
         {{3, [](kit::HeadlessBackend& b) { b.SetPad(0, Pad({}, -32768)); }}},
         3,
         -1000},
        {"hat: pushed left",
         Device(5, 1) | kWait,
         {{6, [](kit::HeadlessBackend& b) { b.SetPad(0, Pad({kPadDpadLeft})); }}},
         6,
         4},
        {"touch: none answers -1 at once", Device(6, 1) | kWait, {}, 1, -1},
        {"basic: decide pressed", Device(0) | kDecide | kWait, {{4, key(kSdlZ, true)}}, 4, 10},
        {"basic: enter counts as decide",
         Device(0) | kDecide | kCancel | kWait,
         {{2, key(kSdlEnter, true)}},
         2,
         10},
        {"basic: up pressed", Device(0, 3) | kWait, {{3, key(kSdlUp, true)}}, 3, 8},
        {"basic: down does not answer a wait for up",
         Device(0, 3) | kWait,
         {{3, key(kSdlDown, true)}},
         0,
         0},
    };
    // A fresh game per case; the wait is the first command and so begins in frame 1, where a step
    // at frame 1 already shows the key held, which is why those cases answer only on the new press
    // in frame 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FrameDriver game(
            Game(json::array({RunOnce({KeyInput(Self(1), c.flags, c.code), Set(Self(2), 1)})})));
        // Watching self variable 1 makes AnswerFrame give the frame in which the wait stored its
        // answer.
        const std::vector<int32_t> seen = RunScripted(game, 8, c.script, SelfOf(0, 1));
        EXPECT_EQ(AnswerFrame(seen), c.answer_frame);
        EXPECT_EQ(game.Variable(SelfOf(0, 1)), c.expected);
        // The command after the wait runs in the frame after the answer.
        EXPECT_EQ(game.Variable(SelfOf(0, 2)), c.answer_frame != 0 && c.answer_frame < 8 ? 1 : 0);
    }
}

TEST(KeyInputCommand, AWaitReadsNothingWhileAStringIsTyped) {
    // A string input is typed in frames 2 to 4: the A key pressed then is typing, not an
    // answer; S pressed afterwards answers.
    test_support::FrameDriver game(
        Game(json::array({RunOnce({KeyInput(Self(1), Device(1) | kWait)})})));
    std::vector<int32_t> seen;
    test_support::FrameCallbacks callbacks;
    // Marks frames 2 to 4 as typing a string, set before each of those frames runs.
    callbacks.before_frame = [](int frame) {
        Game().state.StringInputState = frame >= 2 && frame <= 4 ? 1 : 0;
    };
    // Keys set after frame f show from frame f + 1: A is down from frame 3, within the typing
    // frames, and S from frame 6.
    callbacks.after_frame = [&](int frame) {
        seen.push_back(game.Variable(SelfOf(0, 1)));
        game.Backend().SetKey(kSdlA, frame >= 2);
        game.Backend().SetKey(kSdlS, frame >= 5);
    };
    ASSERT_EQ(game.Run(7, callbacks), 0);
    // Frame 5 no longer types, yet A, held since the typing, does not answer; S, newly pressed in
    // frame 6, does.
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 0, 0, 0, kCodeS, kCodeS}));
}

TEST(KeyInputCommand, AWaitOnDecideWithRepeatAnswersAgainOnTheRepeatPulse) {
    // System value 59 switches the decide key's repeat on for key waits: a decide held from the
    // first wait answers the second wait on its first repeat pulse (the 16th held update).
    constexpr int32_t kDecideRepeat = 9'000'059;
    // Z is a decide key; the first wait answers decide's 10, and the second asks for right (item
    // 6) together with decide while both keys stay held.
    test_support::FrameDriver game(Game(json::array({RunOnce({
        Set(kDecideRepeat, 1),
        KeyInput(Self(1), Device(0) | kDecide | kWait),
        Set(Self(3), 1),
        KeyInput(Self(2), Device(0, 6) | kDecide | kWait),
    })})));
    InputScript script{{2, [](kit::HeadlessBackend& b) {
                            b.SetKey(kSdlZ, true);
                            b.SetKey(kSdlRight, true);
                        }}};
    // Watching self variable 2 gives the frame in which the second wait answered.
    const std::vector<int32_t> seen = RunScripted(game, 20, script, SelfOf(0, 2));
    EXPECT_EQ(game.Variable(SelfOf(0, 1)), 10);
    // Held from frame 2: the pulse comes in frame 17; the held right key does not answer while
    // decide is held with its repeat on.
    EXPECT_EQ(AnswerFrame(seen), 17);
    EXPECT_EQ(game.Variable(SelfOf(0, 2)), 10);
}

TEST(SimulateInputCommand, PressesForExactlyOneUpdate) {
    // Read from the input state after each frame: decide and down, key A at 0x1E, the first and
    // last key entries, the left mouse button, the mouse position and the wheel.
    struct Seen {
        uint8_t decide, down, key_a, key_first, key_last, mouse_left;
        int32_t mouse_x, mouse_y, wheel;
    };
    // As used here: Kind(0) with bit 0 presses decide and bit 4 down; Kind(1) presses the key code
    // in the second argument; Kind(2) with bits 0 and 3 presses the left button at (12, 34) and
    // with bit 4 turns the wheel by 5. The WaitTicks(1) moves them all to frame 2.
    test_support::FrameDriver game(Game(json::array({RunOnce({
        WaitTicks(1),
        Simulate(Kind(0) | 1 | 1 << 4),
        Simulate(Kind(1), kCodeA),
        Simulate(Kind(1), 50),
        Simulate(Kind(1), 400),
        Simulate(Kind(2) | 1 | 1 << 3, 12, 34),
        Simulate(Kind(2) | 1 << 4, 5),
    })})));
    std::vector<Seen> seen;
    ASSERT_EQ(game.Run(4,
                       [&](int) {
                           const InputState& in = Input();
                           seen.push_back({in.Buttons[kButtonDecide], in.DirectionHeld[kDirDown],
                                           in.Keys[0x1E], in.Keys[0], in.Keys[255], in.MouseHeld[0],
                                           in.MouseX, in.MouseY, in.Wheel});
                       }),
              0);
    ASSERT_EQ(seen.size(), 4u);
    // The commands run in frame 2; frame 3's update applies them and frame 4's clears them.
    for (int frame : {1, 2, 4}) {
        SCOPED_TRACE(frame);
        const Seen& s = seen[size_t(frame - 1)];
        EXPECT_EQ(s.decide, 0);
        EXPECT_EQ(s.down, 0);
        EXPECT_EQ(s.key_a, 0);
        EXPECT_EQ(s.key_first, 0);
        EXPECT_EQ(s.key_last, 0);
        EXPECT_EQ(s.mouse_left, 0);
        EXPECT_EQ(s.wheel, 0);
    }
    const Seen& s = seen[2];
    EXPECT_EQ(s.decide, 1);
    EXPECT_EQ(s.down, 1);
    EXPECT_EQ(s.key_a, 1);
    EXPECT_EQ(s.key_first, 1) << "a code below the table presses the first key";
    EXPECT_EQ(s.key_last, 1) << "a code above the table presses the last key";
    EXPECT_EQ(s.mouse_left, 1);
    EXPECT_EQ(s.mouse_x, 12);
    EXPECT_EQ(s.mouse_y, 34);
    EXPECT_EQ(s.wheel, 5);
}

TEST(SimulateInputCommand, ASimulatedKeyAnswersTheKeyInputCommandOfTheNextFrame) {
    // S is simulated in frame 1 and shown by frame 2's update, so the read in frame 2 answers S;
    // after another wait the press is gone and the specific read of S in frame 3 gives 0.
    test_support::FrameDriver game(Game(json::array({RunOnce({
        Simulate(Kind(1), kCodeS),
        WaitTicks(1),
        KeyInput(Self(1), Device(1)),
        WaitTicks(1),
        KeyInput(Self(2), Device(1) | kSpecific, kCodeS),
    })})));
    ASSERT_EQ(game.Run(4), 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 1)), kCodeS);
    EXPECT_EQ(game.Variable(SelfOf(0, 2)), 0);
}

TEST(InputEnableCommand, SwitchesButtonsKeysMouseAndPad) {
    struct Case {
        const char* what;
        json enable;
        uint8_t decide, player_decide, down, player_down, key_a, key_s, mouse, pad;
    };
    // As these cases use them: Kind(0) words name buttons by bits (bit 0 decide, bit 4 down), bit
    // 8 switches them off for the player only, bit 9 off entirely (clearing the player's flag
    // too), and neither bit switches them on again. Kind(1) words with bit 8 switch off, without
    // it on, the key in the second argument (-1 for every key), the mouse with bit 0 and the pad
    // with bit 1; bits 0 and 1 together also switch off the keys.
    const Case cases[] = {
        {"nothing switched", json::array(), 1, 1, 1, 1, 1, 1, 1, 1},
        {"decide off entirely", json::array({Enable(Kind(0) | 1 | 1 << 9)}), 0, 0, 1, 1, 1, 1, 1,
         1},
        {"decide off for the player only", json::array({Enable(Kind(0) | 1 | 1 << 8)}), 1, 0, 1, 1,
         1, 1, 1, 1},
        {"down off for the player, then on again",
         json::array({Enable(Kind(0) | 1 << 4 | 1 << 8), Enable(Kind(0) | 1 << 4)}), 1, 1, 1, 1, 1,
         1, 1, 1},
        {"down off for the player only", json::array({Enable(Kind(0) | 1 << 4 | 1 << 8)}), 1, 1, 1,
         0, 1, 1, 1, 1},
        {"key A off", json::array({Enable(Kind(1) | 1 << 8, kCodeA)}), 1, 1, 1, 1, 0, 1, 1, 1},
        {"every key off", json::array({Enable(Kind(1) | 1 << 8, -1)}), 1, 1, 1, 1, 0, 0, 1, 1},
        {"every key off, then A on",
         json::array({Enable(Kind(1) | 1 << 8, -1), Enable(Kind(1), kCodeA)}), 1, 1, 1, 1, 1, 0, 1,
         1},
        {"the mouse off", json::array({Enable(Kind(1) | 1 << 8 | 1)}), 1, 1, 1, 1, 1, 1, 0, 1},
        {"the pad off", json::array({Enable(Kind(1) | 1 << 8 | 2)}), 1, 1, 1, 1, 1, 1, 1, 0},
        {"keys, mouse and pad off", json::array({Enable(Kind(1) | 1 << 8 | 3)}), 1, 1, 1, 1, 0, 0,
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The enable commands run in frame 1, so one frame is enough.
        test_support::FrameDriver game(Game(json::array({RunOnce(c.enable)})));
        ASSERT_EQ(game.Run(1), 0);
        const InputState& in = Input();
        EXPECT_EQ(in.ButtonEnableFlags[kEnableDecide], c.decide);
        EXPECT_EQ(in.PlayerButtonFlags[kEnableDecide], c.player_decide);
        EXPECT_EQ(in.ButtonEnableFlags[kEnableDown], c.down);
        EXPECT_EQ(in.PlayerButtonFlags[kEnableDown], c.player_down);
        EXPECT_EQ(in.KeyEnableFlags[0x1E], c.key_a);
        EXPECT_EQ(in.KeyEnableFlags[0x1F], c.key_s);
        EXPECT_EQ(in.MouseEnabled, c.mouse);
        EXPECT_EQ(in.PadEnabled, c.pad);
    }
}

TEST(InputEnableCommand, WhatIsSwitchedOffNoLongerAnswersTheKeyInputCommand) {
    struct Case {
        const char* what;
        json enable;
        int32_t flags;
        int32_t code;
        int32_t expected;
    };
    // A player-only switch leaves decide answering 10 here, while switching it off entirely makes
    // the read 0.
    const Case cases[] = {
        {"decide off for the player still answers", Enable(Kind(0) | 1 | 1 << 8),
         Device(0) | kDecide, 0, 10},
        {"decide off entirely", Enable(Kind(0) | 1 | 1 << 9), Device(0) | kDecide, 0, 0},
        {"key A off", Enable(Kind(1) | 1 << 8, kCodeA), Device(1) | kSpecific, kCodeA, 0},
        {"key S off leaves A", Enable(Kind(1) | 1 << 8, kCodeS), Device(1), 0, kCodeA},
        {"the mouse off", Enable(Kind(1) | 1 << 8 | 1), Device(3, 0), 0, 0},
        {"the pad off", Enable(Kind(1) | 1 << 8 | 2), Device(2), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Enable in frame 1 and the read in frame 2 after the wait, with keys A and Z, the left
        // mouse button and pad button A held throughout.
        test_support::FrameDriver game(Game(
            json::array({RunOnce({c.enable, WaitTicks(1), KeyInput(Self(1), c.flags, c.code)})})));
        kit::HeadlessBackend& b = game.Backend();
        b.SetKey(kSdlA, true);
        b.SetKey(kSdlZ, true);
        b.SetMouse(5, 5, kit::kMouseLeft);
        b.SetPad(0, Pad({kPadA}));
        ASSERT_EQ(game.Run(3), 0);
        EXPECT_EQ(game.Variable(SelfOf(0, 1)), c.expected);
    }
}

// The small game's start map, with tile data (so that the player can walk) or with an event
// right of the start that counts how often the action key started it (the player only turns
// there), and a common event that runs `commands` once.
json GameWithPlayerCommands(json commands, bool walkable) {
    json game = test_support::SmallGame();
    if (walkable) {
        // One tile of code 0 at (0, 0) and 48 zeroed flags and tags in tileset 0 give the player
        // ground to walk on.
        game["maps"][0]["tiles"] = json::array({{{"layer", 0}, {"x", 0}, {"y", 0}, {"code", 0}}});
        game["tilesets"]["tilesets"][0]["flags"] = std::vector<int>(48, 0);
        game["tilesets"]["tilesets"][0]["tags"] = std::vector<int>(48, 0);
    } else {
        // A page of start type 0 adding 1 to common event 0's self variable 50 each time it
        // starts, which the test reads as the count.
        json page = {{"conditions", {{"start_type", 0}}},
                     {"commands", json::array({Add(SelfOf(0, 50), 1)})}};
        game["maps"][0]["events"] =
            json::array({{{"id", 1}, {"name", "N"}, {"x", 1}, {"y", 0}, {"pages", {page}}}});
    }
    // Replaces the small game's common events, so the RunOnce event is common event 0 and
    // SelfOf(0, …) addresses it.
    game["common_events"] = {{"events", json::array({RunOnce(std::move(commands))})}};
    return game;
}

TEST(InputEnableCommand, BlocksThePlayersWalkAndDecideKey) {
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked);
        {
            // Down switched off for the player: a held down key does not walk.
            json commands = json::array();
            if (blocked) commands.push_back(Enable(Kind(0) | 1 << 4 | 1 << 8));
            test_support::FrameDriver game(GameWithPlayerCommands(commands, true));
            // Down held from frame 2 over 30 frames; an unblocked player's Y, in half tiles, rises
            // above 0.
            InputScript script{{2, [](kit::HeadlessBackend& b) { b.SetKey(kSdlDown, true); }}};
            RunScripted(game, 30, script, SelfOf(0, 99));
            EXPECT_EQ(Player().Y > 0, !blocked) << "at half tile " << Player().Y;
        }
        {
            // Decide switched off for the player: facing the event, a press does not start it.
            json commands = json::array();
            if (blocked) commands.push_back(Enable(Kind(0) | 1 | 1 << 8));
            test_support::FrameDriver game(GameWithPlayerCommands(commands, false));
            // Right is tapped in frames 2 to 3 to turn the player towards the event at (1, 0), and
            // Enter, a decide key, is tapped in frames 10 to 11 while facing it.
            InputScript script{
                {2, [](kit::HeadlessBackend& b) { b.SetKey(kSdlRight, true); }},
                {3, [](kit::HeadlessBackend& b) { b.SetKey(kSdlRight, false); }},
                {10, [](kit::HeadlessBackend& b) { b.SetKey(kSdlEnter, true); }},
                {11, [](kit::HeadlessBackend& b) { b.SetKey(kSdlEnter, false); }},
            };
            RunScripted(game, 20, script, SelfOf(0, 99));
            // 6 is right, the same code the key-input reads answer for right.
            EXPECT_EQ(Player().Direction, 6);
            EXPECT_EQ(game.Variable(SelfOf(0, 50)), blocked ? 0 : 1) << "the event in front";
        }
    }
}

TEST(InputEnableCommand, TheFlagsAreSavedWithTheGame) {
    json description = save_test::SaveGame();
    // Self variable 99 is set before saving so that the loaded game, holding it as 1, does not
    // start this event again. Key A, left for the player and the pad are switched off and saved;
    // switching them all back on and then loading must restore the saved flags.
    description["common_events"] = {{"events", json::array({RunOnce({
                                                   Set(Self(99), 1),
                                                   Enable(Kind(1) | 1 << 8, kCodeA),
                                                   Enable(Kind(0) | 1 << 5 | 1 << 8),
                                                   Enable(Kind(1) | 1 << 8 | 2),
                                                   Cmd(CommandCode::kSaveOrLoadSlot, {0, 1}),
                                                   Enable(Kind(1), -1),
                                                   Enable(Kind(0) | 1 << 5),
                                                   Enable(Kind(1) | 2),
                                                   Cmd(CommandCode::kSaveOrLoadSlot, {1, 1}),
                                               })})}};
    test_support::FrameDriver game(description);
    std::vector<InputState> seen;
    // The input state is copied after each frame; all three must show the loaded flags, with S,
    // the mouse and left for everyone still on.
    ASSERT_EQ(game.Run(3, [&](int) { seen.push_back(Input()); }), 0);
    // Each error is reported with both its lines, so a failing save or load shows its message.
    for (const auto& e : game.Errors()) ADD_FAILURE() << e.line1 << " / " << e.line2;
    ASSERT_EQ(seen.size(), 3u);
    for (const InputState& in : seen) {
        EXPECT_EQ(in.KeyEnableFlags[0x1E], 0);
        EXPECT_EQ(in.KeyEnableFlags[0x1F], 1);
        EXPECT_EQ(in.PlayerButtonFlags[kEnableLeft], 0);
        EXPECT_EQ(in.ButtonEnableFlags[kEnableLeft], 1);
        EXPECT_EQ(in.PlayerButtonFlags[kEnableRight], 1);
        EXPECT_EQ(in.PadEnabled, 0);
        EXPECT_EQ(in.MouseEnabled, 1);
    }
}

}  // namespace
