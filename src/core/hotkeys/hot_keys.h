#pragma once

// The hot keys, handled after every frame: window size (F4) and full screen (F11), frame skip
// (F5), the title's information line (F8), mouse confinement (F9), the clipboard copy (F2), the
// reset to the title (F12), the screenshot (PrintScreen, Scroll Lock or Pause), and in test play
// the debug window (F3), the test-play views (F7, F9) and the data reload (F11 without Shift).
// Each works only when the game's settings and "Game.ini" allow it.

#include <cstdint>
#include <functional>
#include <string>

#include "kit/gfx/pixel.h"

// What the hot keys reach outside the core. Every entry has a working default over the kit or
// does nothing, so the keys work before the subsystems above arrive.
struct HotKeyServices {
    // The window. Maximised means the frameless window that covers the display.
    std::function<bool()> IsMaximised;
    std::function<void()> Maximise;
    std::function<void()> Restore;
    // The display's usable area for a window, in pixels.
    std::function<void(int& width, int& height)> DisplayClientSize;
    // Applies the mouse confinement again with its current setting.
    std::function<void()> ApplyMouseConfinement = [] {};
    // Debug window (test play).
    std::function<bool()> DebugWindowOpen = [] { return false; };
    // Test-play views.
    std::function<void()> ShowPictureInspector = [] {};
    std::function<void()> ShowVariableViewer = [] {};
    // Reloads the map, tile sets, databases and common events from their files.
    std::function<void()> ReloadGameData = [] {};
    // The text of the highest copyable text picture under the mouse; empty when there is none.
    std::function<std::string()> PointedPictureText = [] { return std::string(); };
    // Removes the display codes from a text before it is copied.
    std::function<std::string(const std::string&)> StripMessageText = [](const std::string& s) {
        return s;
    };
    // Text in the default face at `size` pixels, and its width.
    std::function<void(int x, int y, const std::string& text, kit::Colour colour, int size)>
        DrawText;
    std::function<int(const std::string& text, int size)> TextWidth;
};
HotKeyServices& HotKeyLinks();
// Puts every service back to its default.
void ResetHotKeyLinks();

// What the hot keys keep between frames.
struct HotKeyState {
    int32_t restore_after_windows_key = 0;
    bool maximised = false;  // the default window services' own record
    bool in_screenshot_wait = false;
};

void HandleHotKeys();
// F2: copies the chosen entry of the last choice, or the pointed text picture, to the clipboard.
void CopySelectedTextToClipboard();
// The screenshot's file name for a local time.
std::string ScreenshotFileName(int year, int month, int day, int hour, int minute, int second);

// Installs HandleHotKeys and the frame-skip setter in the frame loop's hook table.
void InstallHotKeyHooks();
