#pragma once

// Debug texts and watches: command 106 shows a text in a message box, writes a line into the
// debug log of the debug window, or starts and stops watching a variable or a picture number;
// command 107 empties the log. While a variable is watched, every store into it through an
// interpreter writes a line into the log; the picture commands write their own lines for
// watched picture numbers.
//
// The watch sets last for the whole run: a return to the title, a reset, a data reload or a
// load keeps them, and no save holds them.

#include <cstdint>
#include <map>
#include <string>

#include "core/game_state.h"
// The log writers' view of the window: DebugWindowIsOpen, RequestDebugWindowRefresh.
#include "core/errors/debug_log_window.h"

class Game_EventInterpreter;

struct DebugWatchRecords {
    // Watched variable numbers (absolute) and picture numbers; only the keys matter.
    std::map<int32_t, int32_t> ValWatchSet;
    std::map<int32_t, int32_t> PictureWatchSet;
};

// The watch sets of this run.
inline DebugWatchRecords& DebugWatches() {
    return KeptPart<DebugWatchRecords>();
}

// Whether any variable is watched (inline: the watch of every store asks it first).
inline bool AnyVariableWatched() {
    return !DebugWatches().ValWatchSet.empty();
}

bool DebugTextCommand(Game_EventInterpreter& interpreter);       // 106
bool ClearDebugTextCommand(Game_EventInterpreter& interpreter);  // 107

// " -->[MapEv3/ｺﾓﾝ40/12行]": where the running command is (the map event and common event parts
// only when one runs).
std::string FormatOriginSuffix();

// The lines written for a store into a watched variable (nothing unless the window is open and
// the variable is watched). `id` is absolute.
void WatchNumberStore(Game_EventInterpreter& interpreter, int32_t id, int32_t value);
void WatchTextStore(Game_EventInterpreter& interpreter, int32_t id, const std::string& text);
