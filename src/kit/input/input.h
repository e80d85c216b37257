#pragma once

// Raw input as of the last event pump (kit::CurrentBackend().PumpEvents()): keys by SDL scan
// code, the mouse in drawing-screen pixels, the wheel, and pads in SDL's game-controller model.
// Read through the backend, so a headless script drives it in tests. The game's own key codes are
// built on top of this elsewhere.

#include <cstdint>

#include "kit/backend/backend.h"

namespace kit {

// Whether the key with this SDL scan code is held; false for codes out of range.
bool IsKeyDown(int scan_code);
const KeyboardState& KeyboardSnapshot();

MouseState ReadMouse();
// Wheel notches since the last call (positive = away from the user); reading resets the count.
int TakeMouseWheel();
// Moves the pointer to a drawing-screen position.
void SetMousePosition(int x, int y);
void SetMouseCursorShown(bool shown);
bool IsMouseCursorShown();

// Ends one read of the input: the next read shows the next change of each key and button
// (Backend::EndInputRead).
void EndInputRead();

// Pad `index` (0-based, below kMaxPads); disconnected pads read as all zero.
PadState ReadPad(int index);
// Number of connected pads.
int ConnectedPadCount();
bool IsPadButtonDown(int index, int button);
// Stick or trigger value; 0 for a missing pad or axis.
int PadAxisValue(int index, int axis);

}  // namespace kit
