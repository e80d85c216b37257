#pragma once

// The first pad as the game reads it, built from the kit's controller model: a button mask
// (buttons 1, 2, ... at 0x10, 0x20, ...), a classic joystick record and a modern controller
// record. Every connected controller is presented as a modern controller with ten buttons
// (A, B, X, Y, LB, RB, Back, Start, left stick, right stick); its D-pad is the joystick's hat.

#include <cstdint>

#include "core/input/input_state.h"
#include "kit/backend/backend.h"

struct PadReading {
    uint32_t mask = 0;
    JoystickRecord joystick;
    ControllerRecord controller;
    bool controller_read = false;  // false without a pad
};

// Sticks inside `dead_zone` (a share of the full throw) read 0; beyond it the rest of the throw
// is spread over 0..1000.
PadReading ReadPadRecords(const kit::PadState& pad, float dead_zone);

// A stick value of the kit (-32768..32767) as -1000..1000 through the dead zone.
int32_t StickValue(int16_t raw, float dead_zone);

// The pad type numbers the game knows: 0 unknown, 1 Xbox 360, 2 Xbox One, 3 PS3, 4 PS4, 5 PS5,
// 6 Joy-Con L, 7 Joy-Con R, 8 Switch Pro, 9 Switch HORI pad; from the kit's controller type.
int32_t GamePadType(const kit::PadState& pad);

// The mask bit of pad button n (1-based).
constexpr uint32_t PadButtonBit(int n) {
    return 0x10u << (n - 1);
}
