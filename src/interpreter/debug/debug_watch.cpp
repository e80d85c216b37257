/*
 * Writes the debug window's log lines for watched variables and pictures. Each line is built from
 * a looked-up message text, followed by a suffix that tells where the running command is, taken
 * from the game's run state. The line is then appended to the global log text in the game's code
 * page. Variable stores return at once unless a variable is watched and the window is open, and
 * after writing they ask the window to refresh.
 */
#include "interpreter/debug/debug_watch.h"

#include <string_view>

#include "core/datafile/message_format.h"
#include "core/game_state.h"
#include "core/text/text_encoding.h"
#include "messages/message_dictionary.h"

namespace {

// Asked at every store of an interpreter: the empty set, the usual case, answers first.
bool IsWatched(int32_t id) {
    // The checks go from cheapest to dearest, so with nothing watched a store costs one emptiness
    // test.
    if (!AnyVariableWatched() || !DebugWindowIsOpen()) return false;
    return DebugWatches().ValWatchSet.count(id) != 0;
}

}  // namespace

void AppendDebugLogLine(std::string_view line) {
    std::string& log = Game().globals.DebugLogText;
    // The log holds code-page text, so every UTF-8 line is converted for the current locale before
    // it is appended.
    log += Utf8ToCodePage(CurrentLocaleName(), line);
    log += "\r\n";
}

std::string FormatOriginSuffix() {
    const RunControl& run = Game().run;
    std::string suffix = " -->[";
    // A running id of -1 leaves its part out, so a common event run alone gives only its own part
    // and the line.
    if (run.RunningMapEventId != -1)
        suffix += "MapEv" + std::to_string(run.RunningMapEventId) + "/";
    if (run.RunningCommonEventId != -1) {
        suffix += FormatMessageText(LookupMessageText("ｺﾓﾝ%d/"), {run.RunningCommonEventId});
    }
    suffix += FormatMessageText(LookupMessageText("%d行]"), {run.RunningLine});
    return suffix;
}

std::string PictureWatchLine(int32_t number, const std::string& kind) {
    return FormatMessageText(LookupMessageText("# PictureWatch=> %d <%s>"), {number, kind}) +
           "\r\n    " + FormatOriginSuffix();
}

bool WritePictureWatchLines(int32_t first, int32_t last, const std::string& kind) {
    const std::map<int32_t, int32_t>& watched = DebugWatches().PictureWatchSet;
    bool wrote = false;
    // lower_bound starts at the first watched number at or above `first`, and the walk stops past
    // `last`, so watched 3 and 9 with range 4 to 8 write nothing, and first greater than last
    // never writes.
    for (auto it = watched.lower_bound(first); it != watched.end() && it->first <= last; ++it) {
        AppendDebugLogLine(PictureWatchLine(it->first, kind));
        wrote = true;
    }
    return wrote;
}

void WatchNumberStore(Game_EventInterpreter&, int32_t id, int32_t value) {
    if (!IsWatched(id)) return;
    std::string line =
        FormatMessageText(LookupMessageText("# ValWatch=>  %d = %s"), {id, IntToText(value)});
    line += "\r\n    ";
    line += FormatOriginSuffix();
    AppendDebugLogLine(line);
    RequestDebugWindowRefresh();
}

void WatchTextStore(Game_EventInterpreter&, int32_t id, const std::string& text) {
    if (!IsWatched(id)) return;
    // The message's "%d = %s" part is cut out and the id and text are appended as they are, so the
    // stored text never passes through the formatter.
    std::string line = ReplaceAll(LookupMessageText("# ValWatch=>  %d = %s"), "%d = %s", "");
    line += std::to_string(id) + " = " + text + "\r\n    " + FormatOriginSuffix();
    AppendDebugLogLine(line);
    RequestDebugWindowRefresh();
}
