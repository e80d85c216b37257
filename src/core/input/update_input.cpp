/*
 * Builds each frame's input state, either from the window's keyboard, mouse and first pad or from
 * a replay recording, then derives the edges, latches, direction codes and repeat pulses that game
 * logic reads. UpdateInput picks the source and calls ReadInput. ReadInput reads the pad once and
 * translates and merges the keys. It then either reads directions, mouse, modifiers and buttons
 * from the devices (recording them when a game is recorded) or takes four directions and four
 * buttons from the recording. Edge memory in InputState.Edges carries the previous update's
 * values, so each Pressed flag is set only on the first update something is held, and repeat
 * timings count updates as frames.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "core/input/input_recorder.h"
#include "core/input/input_state.h"
#include "core/input/key_config.h"
#include "core/input/pad_records.h"
#include "kit/input/input.h"

namespace {

// The pad's dead zone, as a share of a stick's full throw.
constexpr float kPadDeadZone = 0.15f;
// Triggers from this far (of 255) count as pressed buttons.
constexpr int kTriggerPressLevel = 10;
// A stick gives a direction from this strength (of 1000) on.
constexpr int kStickDirectionStrength = 50;
// 0x4000 and 0x8000 are the bits of pad buttons 11 and 12. Triggers pressed past the level
// therefore read as those buttons in the mask and through pad codes 311 and 312.
constexpr uint32_t kLeftTriggerBit = 0x4000;
constexpr uint32_t kRightTriggerBit = 0x8000;

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

bool ConfiguredKeyDown(const std::array<uint8_t, 256>& keys, int32_t key_code) {
    // Key codes are 100 + scan code. Any code outside 100..355, such as an unset 0, reads as up.
    const int scan = key_code - 100;
    return scan >= 0 && scan < 256 && keys[scan] != 0;
}

// Step 5 and 7: the pad's mask, records, sticks and triggers.
void ReadPad(InputState& in, bool active, const kit::PadState& pad, PadReading& reading) {
    // The mask is cleared first, so an inactive window or a disabled pad yields no buttons.
    in.PadMask = 0;
    if (active && in.PadEnabled != 0) {
        reading = ReadPadRecords(pad, in.PadDeadZone);
        in.PadMask = reading.mask;
        in.Joystick = reading.joystick;
        in.Controller = reading.controller;
        if (reading.controller_read) {
            if (in.Controller.left_trigger >= kTriggerPressLevel) in.PadMask |= kLeftTriggerBit;
            if (in.Controller.right_trigger >= kTriggerPressLevel) in.PadMask |= kRightTriggerBit;
        }
        // A hat that DetectJoypad turned off because it read off-centre comes back into use once
        // it reads centred.
        if (in.Joystick.pov[0] == -1) in.PovUsable = 1;
    } else {
        in.Joystick = JoystickRecord{};
        // With no pad reading the hat is centred (-1), so no direction comes from it.
        in.Joystick.pov = {-1, 0, 0, 0};
    }
}

void ReadAnalog(InputState& in, bool active, const PadReading& reading, int32_t pad_type) {
    if (!(active && in.PadEnabled != 0)) {
        in.LeftStickX = in.LeftStickY = in.RightStickX = in.RightStickY = 0;
        in.ZAxis = 0;
        // Triggers read -1 when unavailable, distinct from 0 for a released trigger.
        in.LeftTrigger = in.RightTrigger = -1;
        return;
    }
    const JoystickRecord& j = in.Joystick;
    in.LeftStickX = j.x;
    in.LeftStickY = j.y;
    in.RightStickX = j.rx;
    in.RightStickY = j.ry;
    in.ZAxis = j.z;
    in.RawRx = j.rx;
    in.RawRy = j.ry;
    in.RawRz = j.rz;
    if (reading.controller_read) {
        // Controller triggers scale from 0..255 to 0..1000: 255 gives 1000 and 128 gives 501.
        in.LeftTrigger = in.Controller.left_trigger * 1000 / 255;
        in.RightTrigger = in.Controller.right_trigger * 1000 / 255;
        return;
    }
    in.LeftTrigger = in.RightTrigger = -1;
    // Without a controller reading, triggers derive from pad buttons 7 and 8, and only when the
    // layout setting is 1 or more. The pad type then chooses among three results: full strength,
    // half the rx/ry throw shifted into 0..1000, or raw rx/ry (1000 when that reads 0). In the
    // last two cases the right stick is taken from z and rz.
    if (Game().state.PadButtonLayout < 1) return;
    const bool left_button = (in.PadMask & PadButtonBit(7)) != 0;
    const bool right_button = (in.PadMask & PadButtonBit(8)) != 0;
    if (pad_type >= 6 && pad_type <= 9) {
        in.LeftTrigger = left_button ? 1000 : 0;
        in.RightTrigger = right_button ? 1000 : 0;
    } else if (pad_type >= 3 && pad_type <= 5) {
        in.RightStickX = j.z;
        in.RightStickY = j.rz;
        in.LeftTrigger = left_button ? (j.rx + 1000) / 2 : 0;
        in.RightTrigger = right_button ? (j.ry + 1000) / 2 : 0;
    } else {
        in.RightStickX = j.z;
        in.RightStickY = j.rz;
        in.LeftTrigger = left_button ? (j.rx == 0 ? 1000 : j.rx) : 0;
        in.RightTrigger = right_button ? (j.ry == 0 ? 1000 : j.ry) : 0;
    }
}

// Step 8: a diagonal hat resolves to the cardinal newly added against the last one.
void ResolveHat(InputState& in, bool active) {
    if (!(active && in.PadEnabled != 0)) {
        in.Joystick.pov[0] = -1;
        in.HatRaw = in.HatLastCardinal = in.HatResolved = -1;
        return;
    }
    // HatLastCardinal changes only on a cardinal reading, so while a diagonal is held it still
    // names the cardinal held before it.
    const int32_t raw = in.HatRaw = in.Joystick.pov[0];
    const int32_t last = in.HatLastCardinal;
    int32_t resolved = -2;
    if (raw >= 0 && raw % 9000 == 0) {
        in.HatLastCardinal = in.HatResolved = raw;
        return;
    }
    // A diagonal resolves to the cardinal that was not held last. Example: up (0) then up-right
    // (4500) resolves to right (9000), while right first then up-right resolves to up. A centred
    // hat matches no case and leaves HatResolved as it was.
    switch (raw) {
        case 4500:
            resolved = last == 0 ? 9000 : 0;
            break;
        case 13500:
            resolved = last == 9000 ? 18000 : (last == 18000 ? 9000 : 18000);
            break;
        case 22500:
            resolved = last == 18000 ? 27000 : 18000;
            break;
        case 31500:
            resolved = last == 27000 ? 0 : (last == 0 ? 27000 : 0);
            break;
        default:
            break;
    }
    if (resolved != -2) in.HatResolved = resolved;
}

bool HatGives(int32_t hat, Direction dir) {
    // Ranges are inclusive, so a diagonal hat gives both neighbouring directions: 4500 gives up
    // and right.
    if (hat < 0) return false;
    switch (dir) {
        case kDirUp:
            return InRange(hat, 0, 4500) || InRange(hat, 31500, 36000);
        case kDirDown:
            return InRange(hat, 13500, 22500);
        case kDirLeft:
            return InRange(hat, 22500, 31500);
        case kDirRight:
            return InRange(hat, 4500, 13500);
    }
    return false;
}

// The angle is in tenths of a degree. Each direction spans 135 degrees, so a stick near a diagonal
// gives both neighbours, and the range for right wraps around 0.
bool StickGives(int angle, Direction dir) {
    switch (dir) {
        case kDirUp:
            return InRange(angle, 2025, 3375);
        case kDirDown:
            return InRange(angle, 225, 1575);
        case kDirLeft:
            return InRange(angle, 1125, 2475);
        case kDirRight:
            return InRange(angle, 0, 675) || InRange(angle, 2925, 3599);
    }
    return false;
}

// Step 13.
void ReadDirections(InputState& in, bool active) {
    const SystemState& state = Game().state;
    const bool hat_on = state.HatDirectionFlag != 0;
    const bool stick_on = state.StickDirectionFlag != 0;
    const double x = in.LeftStickX, y = in.LeftStickY;
    // Strength is the stick's distance from centre on the 0..1000 scale; a diagonal at full throw
    // can exceed 1000.
    const int strength = static_cast<int>(std::sqrt(x * x + y * y));
    // The angle counts only for a stick pushed far enough (and a stick at rest, as every frame
    // without a pad has it, has none).
    const bool stick_pushed = stick_on && strength >= kStickDirectionStrength;
    // atan2(x, -y) plus 270 degrees maps right to 0, down to 900, left to 1800 and up to 2700,
    // with the kit's y growing downward. Example: x 0, y 1000 gives 180 degrees, and 1800 + 2700 =
    // 4500, which modulo 3600 is 900, down.
    const int angle =
        stick_pushed
            ? (2700 + static_cast<int>(std::atan2(x, -y) * 1800.0 / std::numbers::pi)) % 3600
            : 0;
    const SimulatedInput& sim = in.Simulated;
    struct Source {
        Direction dir;
        uint8_t simulated;
        int enable;
        int key1, key2;
    };
    const Source sources[4] = {
        {kDirUp, sim.up, kEnableUp, scan::kUp, scan::kNumpad8},
        {kDirDown, sim.down, kEnableDown, scan::kDown, scan::kNumpad2},
        {kDirLeft, sim.left, kEnableLeft, scan::kLeft, scan::kNumpad4},
        {kDirRight, sim.right, kEnableRight, scan::kRight, scan::kNumpad6},
    };
    for (const Source& s : sources) {
        const bool by_stick = stick_pushed && StickGives(angle, s.dir);
        // Stick and keys count only with the window active and the direction's enable flag set.
        // Each direction takes both its arrow key and its numpad key.
        const bool by_device = active && in.ButtonEnableFlags[s.enable] != 0 &&
                               (by_stick || in.Keys[s.key1] != 0 || in.Keys[s.key2] != 0);
        // The hat is used raw, not the resolved cardinal, and it needs PovUsable and the hat
        // direction setting. On inactive frames the hat already reads centred.
        const bool by_hat = in.PovUsable != 0 && hat_on && HatGives(in.HatRaw, s.dir);
        // A simulated direction counts regardless of window focus or enable flags.
        in.DirectionHeld[s.dir] = (s.simulated != 0 || by_device || by_hat) ? 1 : 0;
    }
}

// Step 14.
void ReadMouse(InputState& in, bool active, bool wheel_trusted) {
    GameState& game = Game();
    const RuntimeGlobals& g = game.globals;
    const SimulatedInput& sim = in.Simulated;
    in.MouseHeld = {};
    in.MousePressed = {};
    const bool reading = active && in.MouseEnabled != 0;
    kit::MouseState m;
    int32_t x = in.RawMouseX, y = in.RawMouseY;
    if (reading) {
        m = kit::ReadMouse();
        x = m.x;
        y = m.y;
    }
    // -1000 marks a coordinate the simulation leaves alone.
    if (sim.mouse_x != -1000) x = sim.mouse_x;
    if (sim.mouse_y != -1000) y = sim.mouse_y;
    const bool inside = x >= 0 && x <= g.ScreenWidth && y >= 0 && y <= g.ScreenHeight;
    const uint32_t bits[3] = {kit::kMouseLeft, kit::kMouseRight, kit::kMouseMiddle};
    const uint8_t simulated[3] = {sim.mouse_left, sim.mouse_right, sim.mouse_middle};
    for (int i = 0; i < 3; ++i) {
        const bool device =
            reading && (m.buttons & bits[i]) != 0 && (inside || in.PreviousMouse[i] != 0);
        in.MouseHeld[i] = (simulated[i] != 0 || device) ? 1 : 0;
        in.MousePressed[i] = (in.MouseHeld[i] != 0 && in.PreviousMouse[i] == 0) ? 1 : 0;
    }
    in.PreviousMouse = in.MouseHeld;

    // A simulated wheel replaces the device's. The device wheel is taken whenever the mouse is
    // read, but kept only after two active updates in a row, so movement gathered while the window
    // was inactive is dropped.
    if (sim.wheel_flag != 0) {
        in.Wheel = sim.wheel;
    } else if (reading) {
        const int w = kit::TakeMouseWheel();
        in.Wheel = wheel_trusted ? w : 0;
    }

    in.RawMouseX = x;
    in.RawMouseY = y;
    // With the cursor setting off, the system cursor is shown while the window is inactive or the
    // pointer is above it (y below -1). It is hidden again once y is inside.
    if (game.state.MouseCursorShown == 0) {
        if (!active) {
            kit::SetMouseCursorShown(true);
        } else if (y < -1 && !kit::IsMouseCursorShown()) {
            kit::SetMouseCursorShown(true);
        } else if (y >= 0 && kit::IsMouseCursorShown()) {
            kit::SetMouseCursorShown(false);
        }
    }
    // Raw coordinates were stored before clamping. Game coordinates clamp to the screen and are
    // divided by a window scale of 2 or more, and the deltas are taken on these.
    x = std::clamp(x, 0, std::max(0, g.ScreenWidth));
    y = std::clamp(y, 0, std::max(0, g.ScreenHeight));
    if (g.WindowScale >= 2) {
        x /= g.WindowScale;
        y /= g.WindowScale;
    }
    in.MouseDx = x - in.PreviousMouseX;
    in.MouseDy = y - in.PreviousMouseY;
    in.PreviousMouseX = x;
    in.PreviousMouseY = y;
    in.MouseX = x;
    in.MouseY = y;
}

// Step 15.
void ReadModifiers(InputState& in, bool active) {
    InputEdgeMemory& e = in.Edges;
    const auto& k = in.Keys;
    if (active) {
        // Modifiers read Keys, which at this point have already gone through MergeKeys.
        in.CtrlHeld = (k[scan::kLeftCtrl] || k[scan::kRightCtrl]) ? 1 : 0;
        in.ShiftHeld = (k[scan::kLeftShift] || k[scan::kRightShift]) ? 1 : 0;
        in.PrintHeld = (k[scan::kPrintScreen] || k[scan::kScrollLock] || k[scan::kPause]) ? 1 : 0;
        in.AltHeld = (k[scan::kLeftAlt] || k[scan::kRightAlt]) ? 1 : 0;
    } else {
        in.CtrlHeld = in.ShiftHeld = in.PrintHeld = in.AltHeld = 0;
    }
    // Press edges are kept only for Ctrl, Shift and Print, not for Alt.
    in.CtrlPressed = (in.CtrlHeld && !e.ctrl) ? 1 : 0;
    in.ShiftPressed = (in.ShiftHeld && !e.shift) ? 1 : 0;
    in.PrintPressed = (in.PrintHeld && !e.print) ? 1 : 0;
    e.ctrl = in.CtrlHeld;
    e.shift = in.ShiftHeld;
    e.print = in.PrintHeld;
    // The Windows keys read AllKeys, which is filled even while the window is inactive.
    in.WindowsHeld = (in.AllKeys[scan::kLeftWindows] || in.AllKeys[scan::kRightWindows]) ? 1 : 0;
    in.WindowsPressed = (in.WindowsHeld && !e.windows) ? 1 : 0;
    e.windows = in.WindowsHeld;
}

// Steps 16 and 18: the decide, cancel and sub buttons of the devices. `free` reads them
// without the enable flags and simulated presses (during playback).
void ReadDeviceButtons(InputState& in, bool active, const std::array<uint8_t, 256>& keys,
                       bool free) {
    const std::array<int32_t, 6>& config = Game().state.KeyConfig;
    const SimulatedInput& sim = in.Simulated;
    const uint32_t mask = in.PadMask;
    // The configured pad mask, the configured key and fixed keys each trigger a button. Numpad
    // Enter counts for decide only outside playback, and Kanji counts for cancel only during it.
    const bool decide = (mask & static_cast<uint32_t>(config[3])) != 0 ||
                        ConfiguredKeyDown(keys, config[0]) || keys[scan::kEnter] ||
                        keys[scan::kSpace] || (!free && keys[scan::kNumpadEnter]);
    const bool cancel = (mask & static_cast<uint32_t>(config[4])) != 0 ||
                        ConfiguredKeyDown(keys, config[1]) || keys[scan::kNumpad0] ||
                        keys[scan::kInsert] || keys[scan::kEscape] || keys[scan::kBackspace] ||
                        (free && keys[scan::kKanji]);
    const bool sub = (mask & static_cast<uint32_t>(config[5])) != 0 || keys[scan::kLeftShift] ||
                     keys[scan::kRightShift] || ConfiguredKeyDown(keys, config[2]);
    auto& d = in.DeviceButtons;
    static_assert(sizeof(in.Edges.device_buttons) == sizeof(in.DeviceButtons),
                  "every device button keeps its edge");
    // During playback these are plain device state that feeds only DeviceButtons and
    // DevicePressed; the recording supplies the game's Buttons.
    if (free) {
        d[kButtonDecide] = decide;
        d[kButtonCancel] = cancel;
        d[kButtonSub] = sub;
        d[kButtonFourth] = 0;
    } else {
        const auto& en = in.ButtonEnableFlags;
        d[kButtonDecide] = sim.decide || (en[kEnableDecide] && decide);
        d[kButtonCancel] = sim.cancel || (en[kEnableCancel] && cancel);
        d[kButtonSub] = sim.sub || (en[kEnableSub] && sub);
        // The fourth button is the left-trigger press bit; it is not part of the configuration and
        // has no enable flag.
        d[kButtonFourth] = (active && (mask & kLeftTriggerBit) != 0) ? 1 : 0;
    }
    for (int i = 0; i < 4; ++i) {
        in.DevicePressed[i] = (d[i] && !in.Edges.device_buttons[i]) ? 1 : 0;
        in.Edges.device_buttons[i] = d[i];
    }
}

bool RepeatPulse(int32_t frames, int32_t first, int32_t interval) {
    // Example: first 25 and interval 6 pulse at 25, 31, 37 and so on. Frame counts below first
    // never pulse.
    return frames == first || (frames > first && (frames - first) % interval == 0);
}

// Steps 20 and 21: latches and the direction codes built on them.
void UpdateLatches(InputState& in) {
    const auto& held = in.DirectionHeld;
    const auto& pressed = in.DirectionPressed;
    auto pair = [&](std::array<uint8_t, 2>& latch, int a, int b) {
        // The latest press takes the latch; if both are pressed in one update, b wins.
        if (pressed[a]) latch = {1, 0};
        if (pressed[b]) latch = {0, 1};
        // Letting go of the latched direction hands the latch to the opposite one when that is
        // still held.
        if (latch[0] && !held[a]) {
            latch[0] = 0;
            if (held[b]) latch[1] = 1;
        }
        if (latch[1] && !held[b]) {
            latch[1] = 0;
            if (held[a]) latch[0] = 1;
        }
    };
    pair(in.VerticalLatch, kDirUp, kDirDown);
    pair(in.HorizontalLatch, kDirLeft, kDirRight);

    auto& four = in.FourWayLatch;
    for (int d = 0; d < 4; ++d) {
        // A new press makes its direction the only latched one; among several presses in one
        // update the highest index wins.
        if (pressed[d]) {
            four = {};
            four[d] = 1;
        }
    }
    static constexpr int kNext[4][3] = {{kDirDown, kDirLeft, kDirRight},
                                        {kDirUp, kDirLeft, kDirRight},
                                        {kDirRight, kDirUp, kDirDown},
                                        {kDirLeft, kDirUp, kDirDown}};
    for (int d = 0; d < 4; ++d) {
        // When the latched direction is let go, the latch moves to the first still-held direction
        // in kNext order: the opposite one, then the two perpendicular ones. Only one release is
        // handled per update.
        if (four[d] && !held[d]) {
            four[d] = 0;
            for (int next : kNext[d]) {
                if (held[next]) {
                    four[next] = 1;
                    break;
                }
            }
            break;
        }
    }

    const bool up = in.VerticalLatch[0], down = in.VerticalLatch[1];
    const bool left = in.HorizontalLatch[0], right = in.HorizontalLatch[1];
    // Eight-way codes follow the numeric keypad: 8 up, 2 down, 4 left, 6 right, and 7, 9, 1 and 3
    // for the diagonals.
    if (up)
        in.EightWayHeld = left ? 7 : (right ? 9 : 8);
    else if (down)
        in.EightWayHeld = left ? 1 : (right ? 3 : 2);
    else if (left)
        in.EightWayHeld = 4;
    else if (right)
        in.EightWayHeld = 6;
    else
        in.EightWayHeld = 0;
    static constexpr int32_t kCodes[4] = {8, 2, 4, 6};
    in.FourWayHeld = 0;
    for (int d = 0; d < 4; ++d)
        if (four[d]) in.FourWayHeld = kCodes[d];
}

void UpdateDirectionCodes(InputState& in) {
    InputEdgeMemory& e = in.Edges;
    static constexpr int32_t kCodes[4] = {8, 2, 4, 6};
    in.FourWayPressed = 0;
    for (int d = 0; d < 4; ++d)
        if (in.DirectionPressed[d]) in.FourWayPressed = kCodes[d];
    // eight_way_frames counts the updates the same non-zero eight-way code has stayed; it is 0 on
    // the update the code changes.
    if (in.EightWayHeld == 0 || in.EightWayHeld != e.eight_way)
        e.eight_way_frames = 0;
    else
        ++e.eight_way_frames;
    // EightWayEntered is the new code on an update where the code changes, including a move from
    // one diagonal to another, and 0 on release.
    in.EightWayEntered = in.EightWayHeld != e.eight_way ? in.EightWayHeld : 0;
    e.eight_way = in.EightWayHeld;
    // The repeat codes start as the press codes; ReadInput overwrites them with the held codes on
    // a repeat pulse.
    in.FourWayRepeat = in.FourWayPressed;
    in.EightWayRepeat = in.EightWayEntered;
    in.VerticalHeld = in.VerticalLatch[0] ? 8 : (in.VerticalLatch[1] ? 2 : 0);
    in.HorizontalHeld = in.HorizontalLatch[0] ? 4 : (in.HorizontalLatch[1] ? 6 : 0);
    // A vertical press counts only when the newly pressed direction also holds the latch.
    in.VerticalPressed = (in.VerticalHeld == 8 && in.DirectionPressed[kDirUp]) ||
                                 (in.VerticalHeld == 2 && in.DirectionPressed[kDirDown])
                             ? in.VerticalHeld
                             : 0;
    in.HorizontalPressed = (in.HorizontalHeld == 4 && in.DirectionPressed[kDirLeft]) ||
                                   (in.HorizontalHeld == 6 && in.DirectionPressed[kDirRight])
                               ? in.HorizontalHeld
                               : 0;
    in.VerticalRepeat = in.VerticalPressed;
    in.HorizontalRepeat = in.HorizontalPressed;
}

}  // namespace

InputState::InputState() {
    // Every key, button and player flag starts enabled.
    KeyEnableFlags.fill(1);
    ButtonEnableFlags.fill(1);
    PlayerButtonFlags.fill(1);
}

InputState& Input() {
    return Game().Part<InputState>();
}

ReplayFlags& InputReplayFlags() {
    return Game().Part<ReplayFlags>();
}

void ClearSimulatedInput() {
    Input().Simulated = SimulatedInput{};
}

void ResetInputState() {
    InputState& in = Input();
    in.MouseX = in.MouseY = 0;
    in.RawMouseX = in.RawMouseY = 0;
    in.Wheel = in.MouseDx = in.MouseDy = 0;
    in.PreviousMouseX = in.PreviousMouseY = 0;
    in.DecideRepeat = in.CancelRepeat = 0;
    in.DecideFrames = in.CancelFrames = 0;
    in.VerticalLatch = {};
    in.HorizontalLatch = {};
    in.FourWayLatch = {};
    in.Keys = {};
    in.PreviousKeys = {};
    in.PrintHeld = in.PrintPressed = 0;
    in.PadMask = 0;
    in.LeftStickX = in.LeftStickY = in.RightStickX = in.RightStickY = 0;
    // A reset leaves the triggers at 0, whereas an update without a usable pad sets them to -1.
    in.LeftTrigger = in.RightTrigger = 0;
    in.ZAxis = 0;
    ClearSimulatedInput();
    in.KeyEnableFlags.fill(1);
    in.ButtonEnableFlags.fill(1);
    in.PlayerButtonFlags.fill(1);
    in.MouseEnabled = in.PadEnabled = 1;
    in.EscapeHeld = in.EscapePressed = 0;
    in.PovUsable = 1;
    // The hat restarts centred with no previous cardinal, so the first diagonal resolves by each
    // case's fallback.
    in.HatRaw = in.HatLastCardinal = in.HatResolved = -1;
}

void DetectJoypad() {
    ProcessWindowMessages();
    InputState& in = Input();
    in.PovUsable = 1;
    const PadReading reading = ReadPadRecords(kit::ReadPad(0), in.PadDeadZone);
    // A hat that is off-centre when detected is not used for directions until ReadPad sees it
    // centred.
    if (reading.joystick.pov[0] != -1) in.PovUsable = 0;
}

namespace {

// Where an update takes the directions and buttons that game logic reads.
enum class InputSource {
    kDevicesRecorded,  // the devices, recorded for a replay: a game played
    kRecording,        // the recording of the replay being played
    kDevicesOnly,      // the devices, unrecorded: a replay whose recording has finished
};

// One update of the input state. False when the recording ran out during it: the screen that
// reported the end has waited, reading the devices after this update began, so what this update
// read is out of date and it stops there, leaving the state that screen's reads left.
bool ReadInput(InputSource source) {
    const bool play_back = source == InputSource::kRecording;
    GameState& game = Game();
    InputState& in = Input();
    InputEdgeMemory& e = in.Edges;

    in.DirectionHeld = {};
    in.CtrlHeld = in.ShiftHeld = 0;
    in.EscapeHeld = 0;
    const bool active = kit::CurrentBackend().IsWindowActive();
    // active_before holds the activity of the two previous updates. The wheel is trusted only when
    // both were active, and this is read before this update's value is shifted in.
    const bool wheel_trusted = e.active_before[0] && e.active_before[1];
    e.active_before[1] = e.active_before[0];
    e.active_before[0] = active ? 1 : 0;
    // The dead zone gets its default on the first update only, so a value set later is kept.
    if (!e.dead_zone_set) {
        e.dead_zone_set = true;
        in.PadDeadZone = kPadDeadZone;
    }
    if (!in.LayoutChosen) {
        in.LayoutChosen = true;
        in.Layout = LayoutForSystemLanguage(kit::CurrentBackend().SystemLanguageName());
    }

    // The pad is asked once: the records, its type and its triggers come from the one reading.
    const kit::PadState pad = kit::ReadPad(0);
    PadReading reading;
    ReadPad(in, active, pad, reading);

    // Keys stay zero while the window is inactive, but AllKeys still holds the translated
    // keyboard.
    in.PreviousKeys = in.Keys;
    in.Keys = {};
    in.AllKeys = TranslateKeyboard(kit::KeyboardSnapshot(), in.Layout);
    if (active) in.Keys = in.AllKeys;
    // device_keys keeps the keyboard before enable flags and simulated keys are merged in;
    // playback reads its buttons from it.
    const std::array<uint8_t, 256> device_keys = in.Keys;

    ReadAnalog(in, active, reading, GamePadType(pad));
    ResolveHat(in, active);

    MergeKeys(in.Keys, in.KeyEnableFlags, in.Simulated.keys);
    in.EnterSimulated = in.Simulated.keys[scan::kEnter] != 0 ? 1 : 0;

    // The direction codes are rebuilt from the latches on every update.
    in.EightWayHeld = in.FourWayHeld = 0;

    // Playback skips the direction, mouse and modifier reads: Ctrl, Shift and Escape stay cleared
    // and the mouse keeps its last values.
    if (!play_back) {
        ReadDirections(in, active);
        ReadMouse(in, active, wheel_trusted);
        ReadModifiers(in, active);
        ReadDeviceButtons(in, active, in.Keys, false);
        in.EscapeHeld = in.Keys[scan::kEscape];
        in.EscapePressed = (in.EscapeHeld && !e.escape) ? 1 : 0;
        e.escape = in.EscapeHeld;
        in.Buttons = in.DeviceButtons;
        const auto& d = in.DirectionHeld;
        const auto& b = in.Buttons;
        // A recorded frame holds the four directions followed by the four buttons, the same order
        // playback reads them in.
        if (source == InputSource::kDevicesRecorded)
            LiveInputRecorder().RecordInputFrame({d[0], d[1], d[2], d[3], b[0], b[1], b[2], b[3]});
    } else {
        ReadDeviceButtons(in, active, device_keys, true);
        std::array<uint8_t, 8> flags{};
        bool& finished = InputReplayFlags().Finished;
        LiveInputRecorder().PlayInputFrame(flags, finished);
        // Returning here leaves the edges, the repeats and the simulated input untouched.
        if (finished) return false;
        for (int i = 0; i < 4; ++i) {
            in.DirectionHeld[i] = flags[i] ? 1 : 0;
            in.Buttons[i] = flags[4 + i] ? 1 : 0;
        }
    }

    for (int i = 0; i < 4; ++i) {
        in.ButtonsPressed[i] = (in.Buttons[i] && !e.buttons[i]) ? 1 : 0;
        e.buttons[i] = in.Buttons[i];
    }
    // Hold counters reach 1 on the first held update and reset to 0 on release, feeding
    // RepeatPulse.
    in.DecideFrames = in.Buttons[kButtonDecide] ? in.DecideFrames + 1 : 0;
    in.CancelFrames = in.Buttons[kButtonCancel] ? in.CancelFrames + 1 : 0;

    for (int d = 0; d < 4; ++d) {
        in.DirectionPressed[d] = (in.DirectionHeld[d] && !e.directions[d]) ? 1 : 0;
        e.directions[d] = in.DirectionHeld[d];
    }
    UpdateLatches(in);
    UpdateDirectionCodes(in);

    // Repeat timing converts the delay and interval settings from ticks to frames, each at least
    // 1. Example: delay 400, interval 100 and 16 ticks per frame give a first pulse at frame 25
    // and then one every 6 frames.
    const int32_t ticks = std::max(1, game.globals.TicksPerFrame);
    const int32_t first = std::max(1, game.state.KeyRepeatDelay / ticks);
    const int32_t interval = std::max(1, game.state.KeyRepeatInterval / ticks);
    in.DecideRepeat = RepeatPulse(in.DecideFrames, first, interval) ? 1 : 0;
    in.CancelRepeat = RepeatPulse(in.CancelFrames, first, interval) ? 1 : 0;
    // On a pulse of the held eight-way code, every direction repeat takes its held value, not only
    // the eight-way one.
    if (RepeatPulse(e.eight_way_frames, first, interval)) {
        in.FourWayRepeat = in.FourWayHeld;
        in.EightWayRepeat = in.EightWayHeld;
        in.VerticalRepeat = in.VerticalHeld;
        in.HorizontalRepeat = in.HorizontalHeld;
    }

    // Function keys 2..12 read the merged keys and are zero while inactive; F10 also reports the
    // update it is let go.
    for (int n = 2; n <= 12; ++n) {
        const uint8_t held = active ? in.Keys[FunctionKeyScanCode(n)] : 0;
        in.FunctionHeld[n] = held;
        in.FunctionPressed[n] = (held && !e.function_keys[n]) ? 1 : 0;
        if (n == 10) in.F10Released = (!held && e.function_keys[n]) ? 1 : 0;
        e.function_keys[n] = held;
    }

    // Everything of this update is read: the next shows the next change of each key.
    kit::EndInputRead();
    // Simulated input lasts for one update only.
    ClearSimulatedInput();
    return true;
}

}  // namespace

void UpdateInput() {
    const ReplayFlags& flags = InputReplayFlags();
    // Playback runs while a replay is on and not finished. A false return means the recording
    // ended during it, and the same call falls through to a device read.
    if (flags.Mode && !flags.Finished && ReadInput(InputSource::kRecording)) return;
    // Once a replay has finished, the devices are read until the frame loop ends it: every
    // screen that waits meanwhile (the one reporting the end, and any screen it was shown over)
    // answers the player. An update that met the end reads them again now, so the press that
    // closed the report is not a new press for the screen below it.
    ReadInput(flags.Mode ? InputSource::kDevicesOnly : InputSource::kDevicesRecorded);
}

void SaveInputFlags() {
    const InputState& in = Input();
    InputEnableFlags& out = Game().state.InputFlags;
    // Seven pairs of enable flag and player flag are stored in this fixed order, and
    // RestoreInputFlags reads the same order back.
    static constexpr int kOrder[7] = {kEnableDecide, kEnableCancel, kEnableSub, kEnableDown,
                                      kEnableLeft,   kEnableRight,  kEnableUp};
    for (int i = 0; i < 7; ++i) {
        out.ButtonPairs[2 * i] = in.ButtonEnableFlags[kOrder[i]];
        out.ButtonPairs[2 * i + 1] = in.PlayerButtonFlags[kOrder[i]];
    }
    out.Keys = in.KeyEnableFlags;
    out.MouseAndPad = {in.MouseEnabled, in.PadEnabled};
}

void RestoreInputFlags() {
    InputState& in = Input();
    const InputEnableFlags& src = Game().state.InputFlags;
    static constexpr int kOrder[7] = {kEnableDecide, kEnableCancel, kEnableSub, kEnableDown,
                                      kEnableLeft,   kEnableRight,  kEnableUp};
    for (int i = 0; i < 7; ++i) {
        in.ButtonEnableFlags[kOrder[i]] = src.ButtonPairs[2 * i];
        in.PlayerButtonFlags[kOrder[i]] = src.ButtonPairs[2 * i + 1];
    }
    in.KeyEnableFlags = src.Keys;
    in.MouseEnabled = src.MouseAndPad[0];
    in.PadEnabled = src.MouseAndPad[1];
}
