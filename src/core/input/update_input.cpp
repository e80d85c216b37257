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
constexpr uint32_t kLeftTriggerBit = 0x4000;
constexpr uint32_t kRightTriggerBit = 0x8000;

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

bool ConfiguredKeyDown(const std::array<uint8_t, 256>& keys, int32_t key_code) {
    const int scan = key_code - 100;
    return scan >= 0 && scan < 256 && keys[scan] != 0;
}

// Step 5 and 7: the pad's mask, records, sticks and triggers.
void ReadPad(InputState& in, bool active, PadReading& reading) {
    in.pad_mask = 0;
    if (active && in.pad_enabled != 0) {
        reading = ReadPadRecords(kit::ReadPad(0), in.pad_dead_zone);
        in.pad_mask = reading.mask;
        in.joystick = reading.joystick;
        in.controller = reading.controller;
        if (reading.controller_read) {
            if (in.controller.left_trigger >= kTriggerPressLevel) in.pad_mask |= kLeftTriggerBit;
            if (in.controller.right_trigger >= kTriggerPressLevel) in.pad_mask |= kRightTriggerBit;
        }
        if (in.joystick.pov[0] == -1) in.PovUsable = 1;
    } else {
        in.joystick = JoystickRecord{};
        in.joystick.pov = {-1, 0, 0, 0};
    }
}

void ReadAnalog(InputState& in, bool active, const PadReading& reading, int32_t pad_type) {
    if (!(active && in.pad_enabled != 0)) {
        in.left_stick_x = in.left_stick_y = in.right_stick_x = in.right_stick_y = 0;
        in.z_axis = 0;
        in.left_trigger = in.right_trigger = -1;
        return;
    }
    const JoystickRecord& j = in.joystick;
    in.left_stick_x = j.x;
    in.left_stick_y = j.y;
    in.right_stick_x = j.rx;
    in.right_stick_y = j.ry;
    in.z_axis = j.z;
    in.raw_rx = j.rx;
    in.raw_ry = j.ry;
    in.raw_rz = j.rz;
    if (reading.controller_read) {
        in.left_trigger = in.controller.left_trigger * 1000 / 255;
        in.right_trigger = in.controller.right_trigger * 1000 / 255;
        return;
    }
    in.left_trigger = in.right_trigger = -1;
    if (Game().state.PadButtonLayout < 1) return;
    const bool left_button = (in.pad_mask & PadButtonBit(7)) != 0;
    const bool right_button = (in.pad_mask & PadButtonBit(8)) != 0;
    if (pad_type >= 6 && pad_type <= 9) {
        in.left_trigger = left_button ? 1000 : 0;
        in.right_trigger = right_button ? 1000 : 0;
    } else if (pad_type >= 3 && pad_type <= 5) {
        in.right_stick_x = j.z;
        in.right_stick_y = j.rz;
        in.left_trigger = left_button ? (j.rx + 1000) / 2 : 0;
        in.right_trigger = right_button ? (j.ry + 1000) / 2 : 0;
    } else {
        in.right_stick_x = j.z;
        in.right_stick_y = j.rz;
        in.left_trigger = left_button ? (j.rx == 0 ? 1000 : j.rx) : 0;
        in.right_trigger = right_button ? (j.ry == 0 ? 1000 : j.ry) : 0;
    }
}

// Step 8: a diagonal hat resolves to the cardinal newly added against the last one.
void ResolveHat(InputState& in, bool active) {
    if (!(active && in.pad_enabled != 0)) {
        in.joystick.pov[0] = -1;
        in.hat_raw = in.hat_last_cardinal = in.hat_resolved = -1;
        return;
    }
    const int32_t raw = in.hat_raw = in.joystick.pov[0];
    const int32_t last = in.hat_last_cardinal;
    int32_t resolved = -2;
    if (raw >= 0 && raw % 9000 == 0) {
        in.hat_last_cardinal = in.hat_resolved = raw;
        return;
    }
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
    if (resolved != -2) in.hat_resolved = resolved;
}

bool HatGives(int32_t hat, Direction dir) {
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
    const double x = in.left_stick_x, y = in.left_stick_y;
    const int strength = static_cast<int>(std::sqrt(x * x + y * y));
    const int angle =
        (2700 + static_cast<int>(std::atan2(x, -y) * 1800.0 / std::numbers::pi)) % 3600;
    const SimulatedInput& sim = in.simulated;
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
        const bool by_stick =
            stick_on && strength >= kStickDirectionStrength && StickGives(angle, s.dir);
        const bool by_device = active && in.ButtonEnableFlags[s.enable] != 0 &&
                               (by_stick || in.keys[s.key1] != 0 || in.keys[s.key2] != 0);
        const bool by_hat = in.PovUsable != 0 && hat_on && HatGives(in.hat_raw, s.dir);
        in.direction_held[s.dir] = (s.simulated != 0 || by_device || by_hat) ? 1 : 0;
    }
}

// Step 14.
void ReadMouse(InputState& in, bool active, bool wheel_trusted) {
    GameState& game = Game();
    const RuntimeGlobals& g = game.globals;
    const SimulatedInput& sim = in.simulated;
    in.mouse_held = {};
    in.mouse_pressed = {};
    const bool reading = active && in.mouse_enabled != 0;
    kit::MouseState m;
    int32_t x = in.raw_mouse_x, y = in.raw_mouse_y;
    if (reading) {
        m = kit::ReadMouse();
        x = m.x;
        y = m.y;
    }
    if (sim.mouse_x != -1000) x = sim.mouse_x;
    if (sim.mouse_y != -1000) y = sim.mouse_y;
    const bool inside = x >= 0 && x <= g.ScreenWidth && y >= 0 && y <= g.ScreenHeight;
    const uint32_t bits[3] = {kit::kMouseLeft, kit::kMouseRight, kit::kMouseMiddle};
    const uint8_t simulated[3] = {sim.mouse_left, sim.mouse_right, sim.mouse_middle};
    for (int i = 0; i < 3; ++i) {
        const bool device =
            reading && (m.buttons & bits[i]) != 0 && (inside || in.previous_mouse[i] != 0);
        in.mouse_held[i] = (simulated[i] != 0 || device) ? 1 : 0;
        in.mouse_pressed[i] = (in.mouse_held[i] != 0 && in.previous_mouse[i] == 0) ? 1 : 0;
    }
    in.previous_mouse = in.mouse_held;

    if (sim.wheel_flag != 0) {
        in.wheel = sim.wheel;
    } else if (reading) {
        const int w = kit::TakeMouseWheel();
        in.wheel = wheel_trusted ? w : 0;
    }

    in.raw_mouse_x = x;
    in.raw_mouse_y = y;
    if (game.state.MouseCursorShown == 0) {
        if (!active) {
            kit::SetMouseCursorShown(true);
        } else if (y < -1 && !kit::IsMouseCursorShown()) {
            kit::SetMouseCursorShown(true);
        } else if (y >= 0 && kit::IsMouseCursorShown()) {
            kit::SetMouseCursorShown(false);
        }
    }
    x = std::clamp(x, 0, std::max(0, g.ScreenWidth));
    y = std::clamp(y, 0, std::max(0, g.ScreenHeight));
    if (g.WindowScale >= 2) {
        x /= g.WindowScale;
        y /= g.WindowScale;
    }
    in.mouse_dx = x - in.previous_mouse_x;
    in.mouse_dy = y - in.previous_mouse_y;
    in.previous_mouse_x = x;
    in.previous_mouse_y = y;
    in.mouse_x = x;
    in.mouse_y = y;
}

// Step 15.
void ReadModifiers(InputState& in, bool active) {
    InputEdgeMemory& e = in.edges;
    const auto& k = in.keys;
    if (active) {
        in.ctrl_held = (k[scan::kLeftCtrl] || k[scan::kRightCtrl]) ? 1 : 0;
        in.shift_held = (k[scan::kLeftShift] || k[scan::kRightShift]) ? 1 : 0;
        in.print_held = (k[scan::kPrintScreen] || k[scan::kScrollLock] || k[scan::kPause]) ? 1 : 0;
        in.alt_held = (k[scan::kLeftAlt] || k[scan::kRightAlt]) ? 1 : 0;
    } else {
        in.ctrl_held = in.shift_held = in.print_held = in.alt_held = 0;
    }
    in.ctrl_pressed = (in.ctrl_held && !e.ctrl) ? 1 : 0;
    in.shift_pressed = (in.shift_held && !e.shift) ? 1 : 0;
    in.print_pressed = (in.print_held && !e.print) ? 1 : 0;
    e.ctrl = in.ctrl_held;
    e.shift = in.shift_held;
    e.print = in.print_held;
    in.windows_held = (in.all_keys[scan::kLeftWindows] || in.all_keys[scan::kRightWindows]) ? 1 : 0;
    in.windows_pressed = (in.windows_held && !e.windows) ? 1 : 0;
    e.windows = in.windows_held;
}

// Steps 16 and 18: the decide, cancel and sub buttons of the devices. `free` reads them
// without the enable flags and simulated presses (during playback).
void ReadDeviceButtons(InputState& in, bool active, const std::array<uint8_t, 256>& keys,
                       bool free) {
    const std::array<int32_t, 6>& config = Game().state.KeyConfig;
    const SimulatedInput& sim = in.simulated;
    const uint32_t mask = in.pad_mask;
    const bool decide = (mask & static_cast<uint32_t>(config[3])) != 0 ||
                        ConfiguredKeyDown(keys, config[0]) || keys[scan::kEnter] ||
                        keys[scan::kSpace] || (!free && keys[scan::kNumpadEnter]);
    const bool cancel = (mask & static_cast<uint32_t>(config[4])) != 0 ||
                        ConfiguredKeyDown(keys, config[1]) || keys[scan::kNumpad0] ||
                        keys[scan::kInsert] || keys[scan::kEscape] || keys[scan::kBackspace] ||
                        (free && keys[scan::kKanji]);
    const bool sub = (mask & static_cast<uint32_t>(config[5])) != 0 || keys[scan::kLeftShift] ||
                     keys[scan::kRightShift] || ConfiguredKeyDown(keys, config[2]);
    auto& d = in.device_buttons;
    static_assert(sizeof(in.edges.device_buttons) == sizeof(in.device_buttons),
                  "every device button keeps its edge");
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
        d[kButtonFourth] = (active && (mask & kLeftTriggerBit) != 0) ? 1 : 0;
    }
    for (int i = 0; i < 4; ++i) {
        in.device_pressed[i] = (d[i] && !in.edges.device_buttons[i]) ? 1 : 0;
        in.edges.device_buttons[i] = d[i];
    }
}

bool RepeatPulse(int32_t frames, int32_t first, int32_t interval) {
    return frames == first || (frames > first && (frames - first) % interval == 0);
}

// Steps 20 and 21: latches and the direction codes built on them.
void UpdateLatches(InputState& in) {
    const auto& held = in.direction_held;
    const auto& pressed = in.direction_pressed;
    auto pair = [&](std::array<uint8_t, 2>& latch, int a, int b) {
        if (pressed[a]) latch = {1, 0};
        if (pressed[b]) latch = {0, 1};
        if (latch[0] && !held[a]) {
            latch[0] = 0;
            if (held[b]) latch[1] = 1;
        }
        if (latch[1] && !held[b]) {
            latch[1] = 0;
            if (held[a]) latch[0] = 1;
        }
    };
    pair(in.vertical_latch, kDirUp, kDirDown);
    pair(in.horizontal_latch, kDirLeft, kDirRight);

    auto& four = in.four_way_latch;
    for (int d = 0; d < 4; ++d) {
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

    const bool up = in.vertical_latch[0], down = in.vertical_latch[1];
    const bool left = in.horizontal_latch[0], right = in.horizontal_latch[1];
    if (up)
        in.eight_way_held = left ? 7 : (right ? 9 : 8);
    else if (down)
        in.eight_way_held = left ? 1 : (right ? 3 : 2);
    else if (left)
        in.eight_way_held = 4;
    else if (right)
        in.eight_way_held = 6;
    else
        in.eight_way_held = 0;
    static constexpr int32_t kCodes[4] = {8, 2, 4, 6};
    in.four_way_held = 0;
    for (int d = 0; d < 4; ++d)
        if (four[d]) in.four_way_held = kCodes[d];
}

void UpdateDirectionCodes(InputState& in) {
    InputEdgeMemory& e = in.edges;
    static constexpr int32_t kCodes[4] = {8, 2, 4, 6};
    in.four_way_pressed = 0;
    for (int d = 0; d < 4; ++d)
        if (in.direction_pressed[d]) in.four_way_pressed = kCodes[d];
    if (in.eight_way_held == 0 || in.eight_way_held != e.eight_way)
        e.eight_way_frames = 0;
    else
        ++e.eight_way_frames;
    in.eight_way_entered = in.eight_way_held != e.eight_way ? in.eight_way_held : 0;
    e.eight_way = in.eight_way_held;
    in.four_way_repeat = in.four_way_pressed;
    in.eight_way_repeat = in.eight_way_entered;
    in.vertical_held = in.vertical_latch[0] ? 8 : (in.vertical_latch[1] ? 2 : 0);
    in.horizontal_held = in.horizontal_latch[0] ? 4 : (in.horizontal_latch[1] ? 6 : 0);
    in.vertical_pressed = (in.vertical_held == 8 && in.direction_pressed[kDirUp]) ||
                                  (in.vertical_held == 2 && in.direction_pressed[kDirDown])
                              ? in.vertical_held
                              : 0;
    in.horizontal_pressed = (in.horizontal_held == 4 && in.direction_pressed[kDirLeft]) ||
                                    (in.horizontal_held == 6 && in.direction_pressed[kDirRight])
                                ? in.horizontal_held
                                : 0;
    in.vertical_repeat = in.vertical_pressed;
    in.horizontal_repeat = in.horizontal_pressed;
}

}  // namespace

InputState::InputState() {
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
    Input().simulated = SimulatedInput{};
}

void ResetInputState() {
    InputState& in = Input();
    in.mouse_x = in.mouse_y = 0;
    in.raw_mouse_x = in.raw_mouse_y = 0;
    in.wheel = in.mouse_dx = in.mouse_dy = 0;
    in.previous_mouse_x = in.previous_mouse_y = 0;
    in.decide_repeat = in.cancel_repeat = 0;
    in.decide_frames = in.cancel_frames = 0;
    in.vertical_latch = {};
    in.horizontal_latch = {};
    in.four_way_latch = {};
    in.keys = {};
    in.previous_keys = {};
    in.print_held = in.print_pressed = 0;
    in.pad_mask = 0;
    in.left_stick_x = in.left_stick_y = in.right_stick_x = in.right_stick_y = 0;
    in.left_trigger = in.right_trigger = 0;
    in.z_axis = 0;
    ClearSimulatedInput();
    in.KeyEnableFlags.fill(1);
    in.ButtonEnableFlags.fill(1);
    in.PlayerButtonFlags.fill(1);
    in.mouse_enabled = in.pad_enabled = 1;
    in.escape_held = in.escape_pressed = 0;
    in.PovUsable = 1;
    in.hat_raw = in.hat_last_cardinal = in.hat_resolved = -1;
}

void DetectJoypad() {
    ProcessWindowMessages();
    InputState& in = Input();
    in.PovUsable = 1;
    const PadReading reading = ReadPadRecords(kit::ReadPad(0), in.pad_dead_zone);
    if (reading.joystick.pov[0] != -1) in.PovUsable = 0;
}

namespace {

// Updates under way: more than one while a screen shown from inside an update (the end of a
// replay, met while its last frame is played) waits for the player.
int updates_under_way = 0;

struct UpdateUnderWay {
    UpdateUnderWay() { ++updates_under_way; }
    ~UpdateUnderWay() { --updates_under_way; }
    UpdateUnderWay(const UpdateUnderWay&) = delete;
    UpdateUnderWay& operator=(const UpdateUnderWay&) = delete;
};

}  // namespace

void UpdateInput() {
    const ReplayFlags& flags = InputReplayFlags();
    const bool replay = flags.Mode;
    const bool replay_finished = replay && flags.Finished;
    // A finished replay gives no more input until the frame loop has ended it; only the screen
    // that reports its end, shown from inside the update that met the end, reads the real devices
    // (nothing is played or recorded), so that the player can close it.
    if (replay_finished && updates_under_way == 0) {
        kit::ClearInputLatches();
        return;
    }
    const UpdateUnderWay under_way;
    const bool play_back = replay && !replay_finished;
    GameState& game = Game();
    InputState& in = Input();
    InputEdgeMemory& e = in.edges;

    in.direction_held = {};
    in.ctrl_held = in.shift_held = 0;
    in.escape_held = 0;
    const bool active = kit::CurrentBackend().IsWindowActive();
    const bool wheel_trusted = e.active_before[0] && e.active_before[1];
    e.active_before[1] = e.active_before[0];
    e.active_before[0] = active ? 1 : 0;
    if (!e.dead_zone_set) {
        e.dead_zone_set = true;
        in.pad_dead_zone = kPadDeadZone;
    }
    if (!in.layout_chosen) {
        in.layout_chosen = true;
        in.layout = LayoutForSystemLanguage(kit::CurrentBackend().SystemLanguageName());
    }

    PadReading reading;
    ReadPad(in, active, reading);

    in.previous_keys = in.keys;
    in.keys = {};
    in.all_keys = TranslateKeyboard(kit::KeyboardSnapshot(), in.layout);
    if (active) in.keys = in.all_keys;
    const std::array<uint8_t, 256> device_keys = in.keys;

    ReadAnalog(in, active, reading, GamePadType(kit::ReadPad(0)));
    ResolveHat(in, active);

    for (int i = 0; i < 256; ++i)
        in.keys[i] = ((in.keys[i] && in.KeyEnableFlags[i]) || in.simulated.keys[i]) ? 1 : 0;
    in.enter_simulated = in.simulated.keys[scan::kEnter] != 0 ? 1 : 0;

    in.eight_way_held = in.four_way_held = 0;

    if (!play_back) {
        ReadDirections(in, active);
        ReadMouse(in, active, wheel_trusted);
        ReadModifiers(in, active);
        ReadDeviceButtons(in, active, in.keys, false);
        in.escape_held = in.keys[scan::kEscape];
        in.escape_pressed = (in.escape_held && !e.escape) ? 1 : 0;
        e.escape = in.escape_held;
        in.buttons = in.device_buttons;
        const auto& d = in.direction_held;
        const auto& b = in.buttons;
        if (!replay)
            LiveInputRecorder().RecordInputFrame({d[0], d[1], d[2], d[3], b[0], b[1], b[2], b[3]});
    } else {
        ReadDeviceButtons(in, active, device_keys, true);
        std::array<uint8_t, 8> flags{};
        LiveInputRecorder().PlayInputFrame(flags, InputReplayFlags().Finished);
        for (int i = 0; i < 4; ++i) {
            in.direction_held[i] = flags[i] ? 1 : 0;
            in.buttons[i] = flags[4 + i] ? 1 : 0;
        }
    }

    for (int i = 0; i < 4; ++i) {
        in.buttons_pressed[i] = (in.buttons[i] && !e.buttons[i]) ? 1 : 0;
        e.buttons[i] = in.buttons[i];
    }
    in.decide_frames = in.buttons[kButtonDecide] ? in.decide_frames + 1 : 0;
    in.cancel_frames = in.buttons[kButtonCancel] ? in.cancel_frames + 1 : 0;

    for (int d = 0; d < 4; ++d) {
        in.direction_pressed[d] = (in.direction_held[d] && !e.directions[d]) ? 1 : 0;
        e.directions[d] = in.direction_held[d];
    }
    UpdateLatches(in);
    UpdateDirectionCodes(in);

    const int32_t ticks = std::max(1, game.globals.TicksPerFrame);
    const int32_t first = std::max(1, game.state.KeyRepeatDelay / ticks);
    const int32_t interval = std::max(1, game.state.KeyRepeatInterval / ticks);
    in.decide_repeat = RepeatPulse(in.decide_frames, first, interval) ? 1 : 0;
    in.cancel_repeat = RepeatPulse(in.cancel_frames, first, interval) ? 1 : 0;
    if (RepeatPulse(e.eight_way_frames, first, interval)) {
        in.four_way_repeat = in.four_way_held;
        in.eight_way_repeat = in.eight_way_held;
        in.vertical_repeat = in.vertical_held;
        in.horizontal_repeat = in.horizontal_held;
    }

    for (int n = 2; n <= 12; ++n) {
        const uint8_t held = active ? in.keys[FunctionKeyScanCode(n)] : 0;
        in.function_held[n] = held;
        in.function_pressed[n] = (held && !e.function_keys[n]) ? 1 : 0;
        if (n == 10) in.f10_released = (!held && e.function_keys[n]) ? 1 : 0;
        e.function_keys[n] = held;
    }

    // Everything of this update is read: a tap since the last update has counted once.
    kit::ClearInputLatches();
    ClearSimulatedInput();
}

void SaveInputFlags() {
    const InputState& in = Input();
    InputEnableFlags& out = Game().state.InputFlags;
    static constexpr int kOrder[7] = {kEnableDecide, kEnableCancel, kEnableSub, kEnableDown,
                                      kEnableLeft,   kEnableRight,  kEnableUp};
    for (int i = 0; i < 7; ++i) {
        out.ButtonPairs[2 * i] = in.ButtonEnableFlags[kOrder[i]];
        out.ButtonPairs[2 * i + 1] = in.PlayerButtonFlags[kOrder[i]];
    }
    out.Keys = in.KeyEnableFlags;
    out.MouseAndPad = {in.mouse_enabled, in.pad_enabled};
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
    in.mouse_enabled = src.MouseAndPad[0];
    in.pad_enabled = src.MouseAndPad[1];
}
