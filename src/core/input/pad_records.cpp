/*
 * Converts one kit controller snapshot into the three views the game reads: a button mask, a
 * classic joystick record and a modern controller record, plus a game-specific pad type number.
 * Buttons 1..10 follow a fixed order of kit buttons. The D-pad becomes the joystick's hat in
 * hundredths of a degree, sticks pass through a dead zone onto -1000..1000, and triggers are
 * scaled to bytes.
 */
#include "core/input/pad_records.h"

#include <cmath>

namespace {

// Kit (SDL game-controller) button indexes.
enum KitButton {
    kA = 0,
    kB = 1,
    kX = 2,
    kY = 3,
    kBack = 4,
    kGuide = 5,
    kStart = 6,
    kLeftStick = 7,
    kRightStick = 8,
    kLeftShoulder = 9,
    kRightShoulder = 10,
    kDpadUp = 11,
    kDpadDown = 12,
    kDpadLeft = 13,
    kDpadRight = 14,
};

// Pad buttons 1..10 in order.
constexpr int kButtonOrder[10] = {
    kA, kB, kX, kY, kLeftShoulder, kRightShoulder, kBack, kStart, kLeftStick, kRightStick};

bool Down(const kit::PadState& pad, int button) {
    return pad.buttons[button] != 0;
}

int32_t HatOf(const kit::PadState& pad) {
    const bool up = Down(pad, kDpadUp), down = Down(pad, kDpadDown);
    const bool left = Down(pad, kDpadLeft), right = Down(pad, kDpadRight);
    // Opposite D-pad directions cancel out. The hat counts clockwise from up in hundredths of a
    // degree: up with right gives 4500, left alone gives 27000 and nothing held gives -1.
    const int v = up && !down ? -1 : (down && !up ? 1 : 0);
    const int h = left && !right ? -1 : (right && !left ? 1 : 0);
    if (v == -1) return h == 1 ? 4500 : (h == -1 ? 31500 : 0);
    if (v == 1) return h == 1 ? 13500 : (h == -1 ? 22500 : 18000);
    if (h == 1) return 9000;
    if (h == -1) return 27000;
    return -1;
}

uint8_t TriggerByte(int16_t raw) {
    if (raw <= 0) return 0;
    // Scales 0..32767 to 0..255 with truncation: 32767 gives 255 and 16384 gives 127. Negative
    // values read 0.
    return static_cast<uint8_t>(static_cast<int32_t>(raw) * 255 / 32767);
}

}  // namespace

int32_t StickValue(int16_t raw, float dead_zone) {
    double v = raw / 32767.0;
    // Only -32768 falls below -1 after division; clamping it makes the range symmetric.
    if (v < -1.0) v = -1.0;
    const double magnitude = std::fabs(v);
    if (magnitude <= dead_zone) return 0;
    // Example with dead zone 0.15: raw 16384 is 0.500015, and (0.500015 - 0.15) / 0.85 * 1000 is
    // 411.8, truncated to 411. The sign is restored afterwards.
    const double scaled = (magnitude - dead_zone) / (1.0 - dead_zone) * 1000.0;
    const int32_t out = static_cast<int32_t>(scaled);
    return v < 0 ? -out : out;
}

PadReading ReadPadRecords(const kit::PadState& pad, float dead_zone) {
    PadReading r;
    // A disconnected pad leaves every record at its defaults and controller_read false.
    if (!pad.connected) return r;
    r.controller_read = true;
    for (int i = 0; i < 10; ++i) {
        if (Down(pad, kButtonOrder[i])) {
            r.mask |= PadButtonBit(i + 1);
            // Joystick buttons read 128 when down and keep their default otherwise.
            r.joystick.buttons[i] = 128;
        }
    }
    r.joystick.x = StickValue(pad.axes[kit::kPadLeftX], dead_zone);
    r.joystick.y = StickValue(pad.axes[kit::kPadLeftY], dead_zone);
    r.joystick.rx = StickValue(pad.axes[kit::kPadRightX], dead_zone);
    r.joystick.ry = StickValue(pad.axes[kit::kPadRightY], dead_zone);
    r.joystick.pov[0] = HatOf(pad);

    ControllerRecord& c = r.controller;
    // Button order of the modern record. Entries 10 and 11 have no kit button and always read 0.
    const int order[16] = {kDpadUp,
                           kDpadDown,
                           kDpadLeft,
                           kDpadRight,
                           kStart,
                           kBack,
                           kLeftStick,
                           kRightStick,
                           kLeftShoulder,
                           kRightShoulder,
                           -1,
                           -1,
                           kA,
                           kB,
                           kX,
                           kY};
    for (int i = 0; i < 16; ++i) c.buttons[i] = order[i] >= 0 && Down(pad, order[i]) ? 1 : 0;
    c.left_trigger = TriggerByte(pad.axes[kit::kPadTriggerLeft]);
    c.right_trigger = TriggerByte(pad.axes[kit::kPadTriggerRight]);
    // The controller model counts y upward.
    auto up = [](int16_t v) { return static_cast<int16_t>(v == -32768 ? 32767 : -v); };
    c.thumb_lx = pad.axes[kit::kPadLeftX];
    c.thumb_ly = up(pad.axes[kit::kPadLeftY]);
    c.thumb_rx = pad.axes[kit::kPadRightX];
    c.thumb_ry = up(pad.axes[kit::kPadRightY]);
    (void)kGuide;
    return r;
}

int32_t GamePadType(const kit::PadState& pad) {
    // A disconnected pad, and any kit type number not listed below, gives 0 (unknown).
    if (!pad.connected) return 0;
    // SDL_GameControllerType values.
    switch (pad.type) {
        case 1:
            return 1;  // Xbox 360
        case 2:
            return 2;  // Xbox One
        case 3:
            return 3;  // PS3
        case 4:
            return 4;  // PS4
        case 5:
            return 8;  // Switch Pro
        case 7:
            return 5;  // PS5
        case 11:
            return 6;  // Joy-Con left
        case 12:
            return 7;  // Joy-Con right
        case 13:
            return 8;  // Joy-Con pair, held like a Pro controller
        default:
            return 0;
    }
}
