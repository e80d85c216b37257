#pragma once

// The hot keys, handled after every frame: window size (F4) and full screen (F11), frame skip
// (F5), the title's information line (F8), mouse confinement (F9), the clipboard copy (F2), the
// reset to the title (F12), the screenshot (PrintScreen, Scroll Lock or Pause), and in test play
// the debug window (F3), the test-play views (F7, F9) and the data reload (F11 without Shift).
// Each works only when the game's settings and "Game.ini" allow it. They run on top of the
// subsystems they reach (the pictures, fonts, downloads, the debug window and its views).

#include <cstdint>
#include <string>

// What the hot keys keep between frames.
struct HotKeyState {
    int32_t RestoreAfterWindowsKey = 0;
    bool InScreenshotWait = false;
};

void HandleHotKeys();
// F2: copies the chosen entry of the last choice, or the pointed text picture, to the clipboard.
void CopySelectedTextToClipboard();
// The screenshot's file name for a local time.
std::string ScreenshotFileName(int year, int month, int day, int hour, int minute, int second);
