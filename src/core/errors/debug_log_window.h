#pragma once

// The debug log of test play (its text is RuntimeGlobals::DebugLogText) as its writers and the
// debug window that shows it share it: whether the window is open, and a request to show the log
// again at the end of the frame. The window (screen presentation) opens, closes and refreshes
// itself by these; the writers below it (the debug texts and watches, the picture commands) read
// and set them. Without a window the first answers false and the request is kept for a window
// opened later.

#include "core/game_state.h"

struct DebugLogWindow {
    bool Open = false;
    bool RefreshRequested = false;
};

inline DebugLogWindow& DebugLogWindowState() {
    return Game().Part<DebugLogWindow>();
}

inline bool DebugWindowIsOpen() {
    return DebugLogWindowState().Open;
}

inline void RequestDebugWindowRefresh() {
    DebugLogWindowState().RefreshRequested = true;
}
