/*
 * Reads one input value for command 123 and stores it in a variable, either at once or, while the
 * interpreter waits, on the first frame that gives a non-zero answer. The flag word from argument
 * 2 chooses a device in bits 8 to 11 and an item in the low four bits. ReadKeyInput sends that
 * choice to the reader for the device: keyboard, pad buttons, mouse, pad axes, hat, touch, or the
 * basic buttons and directions. IgnoreKeysAlreadyHeld runs before a wait begins, and
 * WaitForKeyInput then runs once per frame until the wait ends.
 */
#include "interpreter/waits/key_input_wait.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/input/key_config.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "kit/backend/backend.h"

namespace {

// Bits of 123's flag word.
constexpr int32_t kTestDecide = 1 << 4;
// These three bits are read only by the basic device. They are tested in this order, so decide
// wins over cancel and cancel wins over sub.
constexpr int32_t kTestCancel = 1 << 5;
constexpr int32_t kTestSub = 1 << 6;

// The values come from bits 8 to 11 of the flag word. Any value not listed here reads as 0.
enum DeviceKind : int32_t {
    kBasic = 0,
    kKeyboard = 1,
    kPadButtons = 2,
    kMouse = 3,
    kPadAxes = 4,
    kPadHat = 5,
    kTouch = 6,
};

// The codes a specific key or pad button may be named by.
constexpr int32_t kFirstKeyCode = 100;
// A command that names a specific code (a non-zero KeyCodeToTest) outside this range gets 0
// without the key table being consulted.
constexpr int32_t kLastKeyCode = 355;
constexpr int32_t kFirstPadTableCode = 300;
constexpr int32_t kLastPadTableCode = 320;

// Example: flags 0x312 gives device 3 (mouse), and `flags & 15` gives item 2 (MouseY).
int32_t DeviceOf(int32_t flags) {
    return (flags >> 8) & 15;
}

// Tenths of a degree: 0 right, 900 down, 1800 left, 2700 up; 0 for a centred stick.
int32_t StickDirection(int32_t x, int32_t y) {
    if (x == 0 && y == 0) return 0;
    // Traced examples: (1,0) gives turn -900, and 2700+900 is 3600, which wraps to 0. (0,1) gives
    // turn -1800, so 4500 % 3600 is 900. (0,-1) gives 2700. The turn stays within ±1800, so the
    // modulo never sees a negative value.
    const auto turn =
        static_cast<int32_t>(std::atan2(double(x), double(-y)) / -3.1415926535 * 1800);
    return (2700 - turn) % 3600;
}

// Euclidean length of the stick vector, truncated. Example: (3,4) gives 5.
int32_t StickStrength(int32_t x, int32_t y) {
    return static_cast<int32_t>(std::sqrt(double(x) * x + double(y) * y));
}

// Items 3 and 7 give directions, and items 4 and 8 give strengths. Items 1, 2, 5, 6 and 9 to 14
// return the raw axis fields. Any other item gives 0.
int32_t PadAxisValue(const InputState& in, int32_t item) {
    switch (item) {
        case 1:
            return in.LeftStickY;
        case 2:
            return in.LeftStickX;
        case 3:
            return StickDirection(in.LeftStickX, in.LeftStickY);
        case 4:
            return StickStrength(in.LeftStickX, in.LeftStickY);
        case 5:
            return in.RightStickY;
        case 6:
            return in.RightStickX;
        case 7:
            return StickDirection(in.RightStickX, in.RightStickY);
        case 8:
            return StickStrength(in.RightStickX, in.RightStickY);
        case 9:
            return in.LeftTrigger;
        case 10:
            return in.RightTrigger;
        case 11:
            return in.ZAxis;
        case 12:
            return in.RawRx;
        case 13:
            return in.RawRy;
        case 14:
            return in.RawRz;
        default:
            return 0;
    }
}

bool Between(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}

// Hat values as numpad directions (hundredths of a degree; -1 centred).
int32_t HatValue(const InputState& in, int32_t item) {
    const int32_t raw = in.HatRaw;
    if (raw == -1) return 0;
    // The up sector includes both 45° boundaries. Between is inclusive, so a diagonal such as
    // 13500 counts as down for item 4 and as right for item 6. For item 7, down is tested first,
    // so 13500 answers 2. For item 8, left is tested first, so 22500 and 31500 answer 4.
    const bool up = raw < 4501 || raw > 31499;
    switch (item) {
        case 1:
            switch (in.HatResolved) {
                case 0:
                    return 8;
                case 9000:
                    return 6;
                case 18000:
                    return 2;
                case 27000:
                    return 4;
                default:
                    return 0;
            }
        case 2:
            switch (raw) {
                case 0:
                    return 8;
                case 4500:
                    return 9;
                case 9000:
                    return 6;
                case 13500:
                    return 3;
                case 18000:
                    return 2;
                case 22500:
                    return 1;
                case 27000:
                    return 4;
                case 31500:
                    return 7;
                default:
                    return 0;
            }
        case 3:
            return up ? 8 : 0;
        case 4:
            return Between(raw, 13500, 22500) ? 2 : 0;
        case 5:
            return Between(raw, 22500, 31500) ? 4 : 0;
        case 6:
            return Between(raw, 4500, 13500) ? 6 : 0;
        case 7:
            if (Between(raw, 13500, 22500)) return 2;
            return up ? 8 : 0;
        case 8:
            if (Between(raw, 22500, 31500)) return 4;
            return Between(raw, 4500, 13500) ? 6 : 0;
        default:
            return 0;
    }
}

// While waiting, the mouse button item reports only new presses. It returns the first of left,
// right and middle that is set, so left wins when several are set.
int32_t MouseValue(const InputState& in, int32_t item, bool waiting) {
    switch (item) {
        case 0: {
            const auto& buttons = waiting ? in.MousePressed : in.MouseHeld;
            static constexpr int32_t kCodes[3] = {20, 21, 22};  // left, right, middle
            for (int i = 0; i < 3; ++i)
                if (buttons[size_t(i)] != 0) return kCodes[i];
            return 0;
        }
        case 1:
            return in.MouseX;
        case 2:
            return in.MouseY;
        case 3:
            return in.Wheel;
        default:
            return 0;
    }
}

// Touch n's position in game pixels, or the size of its identifier; -1 without that touch.
int32_t TouchValue(int32_t n, int32_t item) {
    // The touch list is fetched again on every call. An index past its end, or a negative one,
    // gives -1.
    const std::vector<kit::TouchPoint> touches = kit::CurrentBackend().Touches();
    if (n < 0 || size_t(n) >= touches.size()) return -1;
    const kit::TouchPoint& touch = touches[size_t(n)];
    const RuntimeGlobals& g = Game().globals;
    const int32_t scale = std::max(1, g.WindowScale);
    switch (item) {
        case 1:
            // Example: WindowScale 2, x 500 and ScreenWidth 640 gives 250, clamped to the range
            // 0..320.
            return std::clamp(touch.x / scale, 0, std::max(0, g.ScreenWidth / scale));
        case 2:
            return std::clamp(touch.y / scale, 0, std::max(0, g.ScreenHeight / scale));
        case 3:
            // The absolute value is capped at INT32_MAX so that a 64-bit id cannot overflow the
            // result.
            return static_cast<int32_t>(std::min<int64_t>(std::llabs(touch.id), INT32_MAX));
        default:
            return -1;
    }
}

// Buttons and directions after the enable flags and simulated presses. While waiting, a button
// answers when newly pressed (or on its repeat pulse when the game switched repeats on for key
// waits), a direction when newly pressed or repeating.
int32_t BasicValue(const InputState& in, int32_t flags, int32_t item, bool waiting) {
    // The first entry applies to decide and the second to cancel. A value of 1 switches on the
    // repeat pulse for that button.
    const std::array<int32_t, 2>& repeat = Game().state.KeyWaitRepeatFlags;
    bool directions_blocked = false;
    auto button = [&](Button b, int32_t repeat_flag, int32_t pulse) {
        if (!waiting) return in.Buttons[b] != 0;
        // While waiting with repeats on, a decide or cancel button that is held but gives no
        // answer this frame makes the whole call return 0. The directions are therefore not read
        // while that button is held.
        if (repeat_flag == 1 && in.Buttons[b] != 0) directions_blocked = true;
        return in.ButtonsPressed[b] != 0 || (repeat_flag == 1 && pulse != 0);
    };
    if ((flags & kTestDecide) != 0) {
        if (button(kButtonDecide, repeat[0], in.DecideRepeat)) return 10;
    }
    if ((flags & kTestCancel) != 0) {
        if (button(kButtonCancel, repeat[1], in.CancelRepeat)) return 11;
    }
    if ((flags & kTestSub) != 0) {
        // Sub ignores the repeat flags and never blocks the directions.
        if (waiting ? in.ButtonsPressed[kButtonSub] != 0 : in.Buttons[kButtonSub] != 0) return 12;
    }
    if (directions_blocked) return 0;
    static constexpr int32_t kDirectionCodes[4] = {8, 2, 4, 6};
    switch (item) {
        case 1:
            return waiting ? in.FourWayRepeat : in.FourWayHeld;
        case 2:
            return waiting ? in.EightWayRepeat : in.EightWayHeld;
        case 3:
        case 4:
        case 5:
        case 6: {
            static constexpr Direction kByItem[4] = {kDirUp, kDirDown, kDirLeft, kDirRight};
            // Items 3 to 6 map in order to up, down, left and right.
            const Direction d = kByItem[item - 3];
            const bool held = in.DirectionHeld[d] != 0;
            const bool answers =
                waiting ? (in.DirectionPressed[d] != 0 || (held && in.FourWayRepeat != 0)) : held;
            return answers ? kDirectionCodes[d] : 0;
        }
        case 7:
            return waiting ? in.VerticalRepeat : in.VerticalHeld;
        case 8:
            return waiting ? in.HorizontalRepeat : in.HorizontalHeld;
        default:
            return 0;
    }
}

// Returns 0 for "no answer". WaitForKeyInput relies on this to keep a wait going.
int32_t ReadKeyInput(Game_EventInterpreter& interpreter, const EventCommand& command,
                     bool waiting) {
    const InputState& in = Input();
    const int32_t flags = CommandArg(command, 2);
    const int32_t item = flags & 15;
    const int32_t code = interpreter.KeyCodeToTest;
    switch (DeviceOf(flags)) {
        case kKeyboard:
            // A specific code outside the key table names no key.
            if (code != 0 && (code < kFirstKeyCode || code > kLastKeyCode)) return 0;
            // A code of 0 asks for any key. LastKeyCode is passed through to the key helper so
            // that it can track keys across frames.
            return PressedKeyCode(false, waiting, interpreter.LastKeyCode, code);
        case kPadButtons:
            if (code != 0 && (code < kFirstPadTableCode || code > kLastPadTableCode)) return 0;
            return PressedPadCode(false, waiting, interpreter.LastPadCode, code);
        case kMouse:
            return MouseValue(in, item, waiting);
        case kPadAxes:
            return PadAxisValue(in, item);
        case kPadHat:
            return HatValue(in, item);
        case kTouch:
            // Argument 3 is an operand that gives the index of the touch.
            return TouchValue(interpreter.GetOperandValue(CommandArg(command, 3)), item);
        case kBasic:
            return BasicValue(in, flags, item, waiting);
        default:
            return 0;
    }
}

}  // namespace

void WaitForKeyInput(Game_EventInterpreter& interpreter) {
    GameState& game = Game();
    // While events are stopped this frame, or while string input state is 1, nothing is read. A
    // pending wait stays pending, and the next frame tries again.
    if (game.run.StopEventsThisFrame || game.state.StringInputState == 1) return;
    const bool waiting = interpreter.WaitingForKey != 0;
    // While waiting, the run loop has already moved past the command.
    const EventCommand* command =
        waiting ? interpreter.CommandAt(interpreter.Line - 1) : interpreter.CurrentCommand;
    // When no command is found, the wait ends and no variable is written.
    if (command == nullptr) {
        interpreter.WaitingForKey = 0;
        return;
    }
    const int32_t result = ReadKeyInput(interpreter, *command, waiting);
    // A zero answer leaves the wait running, so the read repeats next frame. The immediate form
    // stores a zero as well.
    if (waiting && result == 0) return;
    interpreter.SetVariableNumber(CommandArg(*command, 1), result);
    interpreter.WaitingForKey = 0;
}

void IgnoreKeysAlreadyHeld(Game_EventInterpreter& interpreter, int32_t flags) {
    // Calls the helper with its first argument true and no specific code, for the device the flags
    // name. Any other device needs nothing done.
    if (DeviceOf(flags) == kKeyboard) PressedKeyCode(true, false, interpreter.LastKeyCode, 0);
    if (DeviceOf(flags) == kPadButtons) PressedPadCode(true, false, interpreter.LastPadCode, 0);
}
