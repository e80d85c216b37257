// The player's own key path: synthetic SDL events (SDL_PushEvent, SDL's dummy video driver)
// through the SDL backend and the input update, to the directions and buttons that the windows
// and the player read. Quick taps (down and up between two updates) count as presses.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "kit/backend/headless_backend.h"
#include "kit/backend/sdl_backend.h"
#include "support/screenless_sdl.h"

namespace {

class SdlKeyPath : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        backend = test_support::UseScreenlessSdlWindow("keys", &error);
        if (!backend) GTEST_SKIP() << error;
        Game().ResetAll();
        test_support::PushSdlFocusGained();
        Update();
    }
    void TearDown() override {
        Game().ResetAll();
        kit::UseHeadlessBackend();
    }

    SDL_Event WindowEvent(Uint8 kind) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        event.window.windowID = 1;
        return event;
    }
    static void Push(SDL_Event event) { test_support::PushSdlEvent(event); }
    static void Key(SDL_Scancode code, bool down) { test_support::PushSdlKey(code, down); }
    static void Update() {
        kit::CurrentBackend().PumpEvents();
        UpdateInput();
    }

    kit::SdlBackend* backend = nullptr;
};

struct KeyCase {
    const char* name;
    SDL_Scancode key;
    // What the update after the tap shows.
    std::function<bool(const InputState&)> pressed;
    // Whether the next update shows the key pressed.
    bool PressedAtTheNextUpdate() const {
        kit::CurrentBackend().PumpEvents();
        UpdateInput();
        return pressed(Input());
    }
};

const std::vector<KeyCase>& KeyCases() {
    static const std::vector<KeyCase> cases = {
        {"up", SDL_SCANCODE_UP,
         [](const InputState& in) {
             return in.DirectionPressed[kDirUp] && in.FourWayRepeat == 8 &&
                    in.VerticalPressed == 8 && in.EightWayEntered == 8 &&
                    !in.DirectionHeld[kDirDown];
         }},
        {"down", SDL_SCANCODE_DOWN,
         [](const InputState& in) {
             return in.DirectionPressed[kDirDown] && in.FourWayRepeat == 2 &&
                    in.VerticalPressed == 2 && in.EightWayEntered == 2 && !in.DirectionHeld[kDirUp];
         }},
        {"left", SDL_SCANCODE_LEFT,
         [](const InputState& in) {
             return in.DirectionPressed[kDirLeft] && in.FourWayRepeat == 4 &&
                    in.HorizontalPressed == 4 && in.EightWayEntered == 4;
         }},
        {"right", SDL_SCANCODE_RIGHT,
         [](const InputState& in) {
             return in.DirectionPressed[kDirRight] && in.FourWayRepeat == 6 &&
                    in.HorizontalPressed == 6 && in.EightWayEntered == 6;
         }},
        {"keypad 8", SDL_SCANCODE_KP_8,
         [](const InputState& in) {
             return in.DirectionPressed[kDirUp] && in.FourWayPressed == 8;
         }},
        {"keypad 2", SDL_SCANCODE_KP_2,
         [](const InputState& in) {
             return in.DirectionPressed[kDirDown] && in.FourWayPressed == 2;
         }},
        {"decide (Enter)", SDL_SCANCODE_RETURN,
         [](const InputState& in) { return in.ButtonsPressed[kButtonDecide] != 0; }},
        {"decide (Space)", SDL_SCANCODE_SPACE,
         [](const InputState& in) { return in.ButtonsPressed[kButtonDecide] != 0; }},
        {"cancel (Escape)", SDL_SCANCODE_ESCAPE,
         [](const InputState& in) {
             return in.ButtonsPressed[kButtonCancel] != 0 && in.EscapePressed != 0;
         }},
        {"F5", SDL_SCANCODE_F5, [](const InputState& in) { return in.FunctionPressed[5] != 0; }},
    };
    return cases;
}

// Held across an update: pressed in the first update only, held in both.
TEST_F(SdlKeyPath, HeldKeyIsPressedOnceAndHeld) {
    for (const KeyCase& c : KeyCases()) {
        SCOPED_TRACE(c.name);
        Key(c.key, true);
        EXPECT_TRUE(c.PressedAtTheNextUpdate());
        EXPECT_FALSE(c.PressedAtTheNextUpdate()) << "pressed again while held";
        Key(c.key, false);
        EXPECT_FALSE(c.PressedAtTheNextUpdate());
    }
}

// A held direction gives one step, then nothing until the key repeat starts; a second direction
// pressed while the first is held takes over (the newest wins) for as long as it is held.
TEST_F(SdlKeyPath, HeldDirectionStepsOnceAndTheNewestWins) {
    Game().state.KeyRepeatDelay = 30;
    Game().state.KeyRepeatInterval = 5;
    Key(SDL_SCANCODE_UP, true);
    std::vector<int32_t> steps;
    for (int i = 0; i < 8; ++i) {
        Update();
        steps.push_back(Input().FourWayRepeat);
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{8, 0, 0, 0, 0, 0, 0, 0}));
    Key(SDL_SCANCODE_DOWN, true);
    std::vector<int32_t> held;
    for (int i = 0; i < 4; ++i) {
        Update();
        held.push_back(Input().FourWayHeld * 10 + Input().EightWayHeld);
    }
    EXPECT_EQ(held, (std::vector<int32_t>{22, 22, 22, 22}));
    Key(SDL_SCANCODE_DOWN, false);
    Update();
    EXPECT_EQ(Input().FourWayHeld, 8);
    Key(SDL_SCANCODE_UP, false);
    Update();
    EXPECT_EQ(Input().FourWayHeld, 0);
}

// Down and up between two updates: the update still sees the press, once.
TEST_F(SdlKeyPath, TapBetweenUpdatesCountsOnce) {
    for (const KeyCase& c : KeyCases()) {
        SCOPED_TRACE(c.name);
        Key(c.key, true);
        Key(c.key, false);
        EXPECT_TRUE(c.PressedAtTheNextUpdate());
        EXPECT_FALSE(c.PressedAtTheNextUpdate());
        EXPECT_EQ(Input().FourWayHeld, 0);
    }
}

// A key held at one update, let go and pressed again before the next: up at that update and
// pressed at the one after, so the second press is not lost; whether the release and the press
// reach the same pump or not.
TEST_F(SdlKeyPath, KeyPressedAgainBetweenUpdatesIsPressedAtTheNextButOne) {
    for (const KeyCase& c : KeyCases()) {
        for (bool pump_between : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (pump_between ? ", pumped between" : ""));
            Key(c.key, true);
            ASSERT_TRUE(c.PressedAtTheNextUpdate());
            Key(c.key, false);
            if (pump_between) kit::CurrentBackend().PumpEvents();
            Key(c.key, true);
            EXPECT_FALSE(c.PressedAtTheNextUpdate());
            EXPECT_TRUE(c.PressedAtTheNextUpdate()) << "the second press was lost";
            Key(c.key, false);
            EXPECT_FALSE(c.PressedAtTheNextUpdate());
        }
    }
}

// Taps between two updates wait for later updates: each shows as one press.
TEST_F(SdlKeyPath, TapsBetweenTwoUpdatesAreOnePressEach) {
    for (int i = 0; i < 2; ++i) {
        Key(SDL_SCANCODE_RETURN, true);
        Key(SDL_SCANCODE_RETURN, false);
    }
    std::vector<int> pressed;
    for (int i = 0; i < 5; ++i) {
        Update();
        pressed.push_back(Input().ButtonsPressed[kButtonDecide]);
    }
    EXPECT_EQ(pressed, (std::vector<int>{1, 0, 1, 0, 0}));
}

// Reads of one key as the backend gives them, a change per read, for bursts of presses and
// releases between two reads: the changes that wait are bounded (two taps, besides the release
// of a key down at the last read), and what is dropped never leaves the key reading otherwise
// than as it is.
TEST_F(SdlKeyPath, KeyReadsShowOneChangeEachInOrderUpToABound) {
    struct Case {
        const char* name;
        bool held_before;
        std::vector<bool> changes;  // downs and ups between two reads
        std::vector<int> reads;     // the key at the reads after them
    };
    const Case cases[] = {
        {"a tap", false, {true, false}, {1, 0, 0}},
        {"a press", false, {true}, {1, 1, 1}},
        {"let go and pressed again", true, {false, true}, {0, 1, 1}},
        {"two taps", false, {true, false, true, false}, {1, 0, 1, 0, 0}},
        {"three taps: the last is dropped",
         false,
         {true, false, true, false, true, false},
         {1, 0, 1, 0, 0}},
        {"three taps and a press",
         false,
         {true, false, true, false, true, false, true},
         {1, 0, 1, 0, 1, 1}},
        {"held, let go and tapped twice", true, {false, true, false, true, false}, {0, 1, 0, 1, 0}},
        {"pressed again and again without a release", false, {true, true, true}, {1, 1, 1}},
    };
    kit::Backend& kit_backend = kit::CurrentBackend();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.held_before) {
            Key(SDL_SCANCODE_A, true);
            kit_backend.PumpEvents();
            kit_backend.EndInputRead();
        }
        for (bool down : c.changes) Key(SDL_SCANCODE_A, down);
        std::vector<int> reads;
        for (size_t i = 0; i < c.reads.size(); ++i) {
            kit_backend.PumpEvents();
            reads.push_back(kit_backend.Keyboard().down[SDL_SCANCODE_A]);
            kit_backend.EndInputRead();
        }
        EXPECT_EQ(reads, c.reads);
        Key(SDL_SCANCODE_A, false);
        for (int i = 0; i < 4; ++i) {
            kit_backend.PumpEvents();
            kit_backend.EndInputRead();
        }
    }
}

// The system's auto-repeat (a press with its repeat mark) is never a press, also after a
// release that no read has shown yet.
TEST_F(SdlKeyPath, AutoRepeatIsNoPress) {
    auto repeat = [] {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.repeat = 1;
        event.key.keysym.scancode = SDL_SCANCODE_RETURN;
        Push(event);
    };
    Key(SDL_SCANCODE_RETURN, true);
    Update();
    EXPECT_EQ(Input().ButtonsPressed[kButtonDecide], 1);
    repeat();
    Update();
    EXPECT_EQ(Input().ButtonsPressed[kButtonDecide], 0);
    EXPECT_EQ(Input().Buttons[kButtonDecide], 1);
    Key(SDL_SCANCODE_RETURN, false);
    repeat();
    Update();
    Update();
    EXPECT_EQ(Input().Buttons[kButtonDecide], 0);
    EXPECT_EQ(Input().ButtonsPressed[kButtonDecide], 0);
}

// More than one pump between two updates (the frame loop pumps while it waits): a tap seen by
// an earlier pump still counts in the update.
TEST_F(SdlKeyPath, TapSurvivesFurtherPumps) {
    Key(SDL_SCANCODE_UP, true);
    Key(SDL_SCANCODE_UP, false);
    kit::CurrentBackend().PumpEvents();
    kit::CurrentBackend().PumpEvents();
    Update();
    EXPECT_EQ(Input().FourWayRepeat, 8);
}

// The mouse buttons read like keys: a click between two reads is held for one read.
TEST_F(SdlKeyPath, MouseClickBetweenReadsIsHeldForOneRead) {
    for (Uint8 state : {SDL_PRESSED, SDL_RELEASED}) {
        SDL_Event event{};
        event.type = state == SDL_PRESSED ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_RIGHT;
        event.button.state = state;
        event.button.windowID = 1;
        Push(event);
    }
    kit::CurrentBackend().PumpEvents();
    EXPECT_EQ(kit::CurrentBackend().Mouse().buttons, kit::kMouseRight);
    kit::CurrentBackend().PumpEvents();
    EXPECT_EQ(kit::CurrentBackend().Mouse().buttons, kit::kMouseRight);
    kit::CurrentBackend().EndInputRead();
    EXPECT_EQ(kit::CurrentBackend().Mouse().buttons, 0u);
}

// A mouse button held at one read, let go and pressed again before the next: up at that read
// and held at the one after. (SDL's own state of the buttons, which a pushed event does not
// change, has them up: each pushed press is let go at once.)
TEST_F(SdlKeyPath, MouseButtonPressedAgainBetweenReadsIsHeldAtTheNextButOne) {
    auto button = [](bool down) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.windowID = 1;
        Push(event);
    };
    kit::Backend& kit_backend = kit::CurrentBackend();
    std::vector<uint32_t> reads;
    auto read = [&] {
        kit_backend.PumpEvents();
        reads.push_back(kit_backend.Mouse().buttons);
        kit_backend.EndInputRead();
    };
    button(true);
    read();
    button(false);
    button(true);
    read();
    read();
    read();
    EXPECT_EQ(reads, (std::vector<uint32_t>{kit::kMouseLeft, 0, kit::kMouseLeft, 0}));
}

// A pad button latches like keys (a virtual pad stands in for a real one).
TEST_F(SdlKeyPath, PadButtonBetweenReadsIsHeldForOneRead) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device < 0) GTEST_SKIP() << "no virtual pad: " << SDL_GetError();
    kit::CurrentBackend().PumpEvents();
    const kit::PadState pad = kit::CurrentBackend().Pad(0);
    if (!pad.connected) {
        SDL_JoystickDetachVirtual(device);
        GTEST_SKIP() << "the virtual pad is no game controller here";
    }
    SDL_Event event{};
    event.cbutton.which = SDL_JoystickGetDeviceInstanceID(device);
    event.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    event.type = SDL_CONTROLLERBUTTONDOWN;
    event.cbutton.state = SDL_PRESSED;
    Push(event);
    event.type = SDL_CONTROLLERBUTTONUP;
    event.cbutton.state = SDL_RELEASED;
    Push(event);
    kit::CurrentBackend().PumpEvents();
    EXPECT_EQ(kit::CurrentBackend().Pad(0).buttons[SDL_CONTROLLER_BUTTON_A], 1);
    kit::CurrentBackend().EndInputRead();
    EXPECT_EQ(kit::CurrentBackend().Pad(0).buttons[SDL_CONTROLLER_BUTTON_A], 0);
    SDL_JoystickDetachVirtual(device);
    kit::CurrentBackend().PumpEvents();
}

// A pad button held at one read, let go and pressed again before the next, each change in a
// pump of its own (a virtual pad stands in for a real one): up at that read and held at the one
// after.
TEST_F(SdlKeyPath, PadButtonPressedAgainBetweenReadsIsHeldAtTheNextButOne) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device < 0) GTEST_SKIP() << "no virtual pad: " << SDL_GetError();
    kit::Backend& kit_backend = kit::CurrentBackend();
    kit_backend.PumpEvents();
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    if (!kit_backend.Pad(0).connected || stick == nullptr) {
        SDL_JoystickDetachVirtual(device);
        GTEST_SKIP() << "the virtual pad is no game controller here";
    }
    // SDL takes pad presses only for a program with the keyboard focus, which the dummy video
    // driver never gives.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    auto set = [&](bool down) {
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, down ? 1 : 0);
        kit_backend.PumpEvents();
    };
    std::vector<int> reads;
    auto read = [&] {
        kit_backend.PumpEvents();
        reads.push_back(kit_backend.Pad(0).buttons[SDL_CONTROLLER_BUTTON_A]);
        kit_backend.EndInputRead();
    };
    set(true);
    read();
    set(false);
    set(true);
    read();
    read();
    set(false);
    read();
    EXPECT_EQ(reads, (std::vector<int>{1, 0, 1, 0}));
    SDL_JoystickDetachVirtual(device);
    kit_backend.PumpEvents();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
}

// Without the focus the keys do not reach the game; the focus back, they do.
TEST_F(SdlKeyPath, KeysNeedTheFocus) {
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Key(SDL_SCANCODE_DOWN, true);
    Update();
    EXPECT_EQ(Input().FourWayHeld, 0);
    Key(SDL_SCANCODE_DOWN, false);
    Update();
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    Key(SDL_SCANCODE_DOWN, true);
    Update();
    EXPECT_EQ(Input().FourWayHeld, 2);
}

}  // namespace
