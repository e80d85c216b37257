#pragma once

// The debug watches: the variable and picture numbers that command 106 (commands/
// debug_text_commands.h) starts and stops watching, and the lines of the debug window's log
// written for them. While a variable is watched, every store into it through an interpreter
// writes a line into the log; the picture and effect commands and the pictures' delayed
// commands write a line for each watched picture number they change.
//
// The watch sets last for the whole run: a return to the title, a reset, a data reload or a
// load keeps them, and no save holds them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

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

// Appends one line (UTF-8) to the debug log in the game's code page, then a line break.
void AppendDebugLogLine(std::string_view line);

// " -->[MapEv3/ｺﾓﾝ40/12行]": where the running command is (the map event and common event parts
// only when one runs).
std::string FormatOriginSuffix();

// The log's line for a watched picture number: "# PictureWatch=> n <kind>" and, below it, where
// the running command is.
std::string PictureWatchLine(int32_t number, const std::string& kind);
// Appends PictureWatchLine(n, kind) for every watched picture number n from first to last; true
// when it wrote any. Its callers write only while the debug window is open.
bool WritePictureWatchLines(int32_t first, int32_t last, const std::string& kind);

// The lines written for a store into a watched variable (nothing unless the window is open and
// the variable is watched). `id` is absolute.
void WatchNumberStore(Game_EventInterpreter& interpreter, int32_t id, int32_t value);
void WatchTextStore(Game_EventInterpreter& interpreter, int32_t id, const std::string& text);
