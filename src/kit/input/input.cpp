/*
 * Forwards every keyboard, mouse and pad query to the current backend, so each call reads that
 * backend's state as of its last event pump. These functions keep no state of their own; they
 * check key, button and axis indexes before using them.
 */
#include "kit/input/input.h"

namespace kit {

bool IsKeyDown(int scan_code) {
    // The index is checked before use because the down array holds kScanCodeCount entries. For
    // example, -1 or kScanCodeCount returns false without reading the array.
    if (scan_code < 0 || scan_code >= kScanCodeCount) return false;
    return CurrentBackend().Keyboard().down[scan_code] != 0;
}

const KeyboardState& KeyboardSnapshot() {
    return CurrentBackend().Keyboard();
}

MouseState ReadMouse() {
    return CurrentBackend().Mouse();
}

int TakeMouseWheel() {
    return CurrentBackend().TakeWheel();
}

void SetMousePosition(int x, int y) {
    CurrentBackend().WarpMouse(x, y);
}

void SetMouseCursorShown(bool shown) {
    CurrentBackend().ShowCursor(shown);
}

bool IsMouseCursorShown() {
    return CurrentBackend().IsCursorShown();
}

void EndInputRead() {
    CurrentBackend().EndInputRead();
}

PadState ReadPad(int index) {
    return CurrentBackend().Pad(index);
}

int ConnectedPadCount() {
    int count = 0;
    for (int i = 0; i < kMaxPads; ++i) {
        if (CurrentBackend().Pad(i).connected) ++count;
    }
    return count;
}

bool IsPadButtonDown(int index, int button) {
    if (button < 0 || button >= kPadButtonCount) return false;
    PadState pad = CurrentBackend().Pad(index);
    // Both connected and the button are checked, so a pad slot reports a press only while it is
    // connected.
    return pad.connected && pad.buttons[button] != 0;
}

int PadAxisValue(int index, int axis) {
    if (axis < 0 || axis >= kPadAxisCount) return 0;
    PadState pad = CurrentBackend().Pad(index);
    return pad.connected ? pad.axes[axis] : 0;
}

}  // namespace kit
