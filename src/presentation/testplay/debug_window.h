#pragma once

// The debug window of test play: a small window of our own beside the game's that shows the end
// of the debug log (the errors the error screen showed, the lines of the debug texts and of the
// variable and picture watches), the F3 line and a button that saves the whole log to
// "DebugLog.txt" and opens it with the desktop's program for text files.
//
// It opens at start-up with "Use_Debug_Window" and with F3 in test play, never while the game
// runs in full screen; it closes with F3, its close box, a restart and the shut-down. Opening it
// empties the log; lines logged while it is closed (errors) stay until then. The window is drawn
// by the kit's renderer and shown through the backend's tool window, so a headless run keeps its
// picture for tests.
//
// Everything runs on the game thread: the window's clicks are handled once per frame, where the
// frame asks whether the window wants a refresh.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Whether the window is open and the log's refresh request (DebugWindowIsOpen,
// RequestDebugWindowRefresh) are kept beside the log, where its writers reach them.
#include "core/errors/debug_log_window.h"

// What the window shows (a part of the game state). Owner: this module.
struct DebugWindowRecord {
    // The text shown: the end of the log, one entry per line, UTF-8.
    std::vector<std::string> Lines;
    int FirstLine = 0;  // the top line shown
    int ScrollX = 0;    // pixels the text is scrolled to the left
    int TextWidth = 0;  // the widest line's width in pixels
};
DebugWindowRecord& DebugWindowState();

// Opens the window (see above); does nothing while it is open or in full screen.
void CreateDebugWindow();
void DestroyDebugWindow();
// Handles what the user did in the window since the last frame (clicks on the button and the
// scroll bars, the wheel, the close box), then tells whether the log changed since the last
// refresh.
bool DebugWindowWantsRefresh();
// Shows the end of the log again, scrolled to its last line; clears the refresh request.
void RefreshDebugWindow();
// The button: writes the whole log to "DebugLog.txt" in the program folder, opens it and says
// so on the error screen.
void SaveDebugLog();

// --- Pieces with no state, for tests ----------------------------------------------------------
// How many bytes of the log's end the window shows.
inline constexpr size_t kDebugLogShownBytes = 2000;
// The end of the log the window shows, backslash tokens turned back into "\".
std::string DebugLogTail(std::string_view log);
// The text "DebugLog.txt" receives: CR LF pairs as single line feeds (the file writer makes CR LF
// of them again), backslash tokens turned back.
std::string DebugLogFileText(std::string_view log);

struct DebugWindowPlace {
    int x = 0;
    int y = 0;
};
// Right of the main window with a small gap, but not past the monitor's right edge less 200
// (a monitor with no width sets no limit); level with the main window's top.
DebugWindowPlace PlaceDebugWindow(int main_x, int main_y, int main_width, int monitor_right);

// Draws the window from its record and shows the picture in the backend's tool window.
void PresentDebugWindow();
