/*
 * Runs the debug-text commands. A text is first tested for the message-box prefix, then for the
 * picture-watch and variable-watch prefixes, which add or remove an id in the matching
 * DebugWatches set. A text without a watch prefix is expanded and appended to the game's debug
 * log, but only while the debug window is open. Watch changes and log writes request a window
 * refresh, and the clear command empties the same log string when the window is open.
 */
#include "commands/debug_text_commands.h"

#include <cstdlib>
#include <string_view>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/message_box.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "core/text/text_encoding.h"
#include "interpreter/debug/debug_watch.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"
#include "interpreter/variables/variable_ids.h"
#include "messages/message_dictionary.h"

namespace {

constexpr std::string_view kMessageBoxPrefix = "MessageBox:";
constexpr std::string_view kPictureWatchPrefix = "PictureWatch:";
constexpr std::string_view kValWatchPrefix = "ValWatch:";

std::string Expand(Game_EventInterpreter& in, std::string text) {
    return ExpandMessageText(GameVariables(), std::move(text), in.MapEventId(), in.CommonEventId(),
                             in.MapId);
}

// The C library's decimal reading: leading blanks and a sign, digits up to the first other
// character, 0 without digits.
int32_t ReadDecimal(const std::string& text) {
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// The watch change of a "ValWatch:" or "PictureWatch:" text whose prefix was `prefix`.
void ChangeWatch(Game_EventInterpreter& in, const std::string& text, std::string_view prefix,
                 bool variables) {
    // After the prefix, "ON=" starts a watch, and "OFF=" or no marker stops one. The rest is
    // expanded and read as a decimal, so "ValWatch:ON=12" watches 12 and "ValWatch:12" stops
    // watching it.
    std::string rest = text.substr(prefix.size());
    bool start = false;
    if (rest.starts_with("ON=")) {
        start = true;
        rest.erase(0, 3);
    } else if (rest.starts_with("OFF=")) {
        rest.erase(0, 4);
    }
    int32_t n = ReadDecimal(Expand(in, rest));
    if (variables) {
        using namespace variable_ids;
        // Relative variable ids become absolute ones for the running event. The common-self range
        // uses the common event id and the last two digits; the map-self and attribute ranges use
        // the map event id and the last digit. Picture numbers are taken as they are.
        if (n >= kRelativeCommonSelfBase && n < kRelativeCommonSelfBase + 100'000) {
            n = kCommonSelfBase + in.CommonEventId() * 100 + n % 100;
        } else if (n >= kRelativeMapSelfBase && n < kRelativeMapSelfBase + 100'000) {
            // Without a calling map event, a map-self id cannot be placed, so the watch sets are
            // left unchanged.
            if (in.MapEventId() == -1) {
                ShowErrorScreen(
                    true,
                    FormatMessageText(LookupMessageText("マップEvのセルフ変数に格納しようとしまし"
                                                        "たが、呼出元マップEvがありませんでした "
                                                        "=> %d"),
                                      {n}),
                    FormatProcessingLocation(), "");
                return;
            }
            n = kMapSelfBase + in.MapEventId() * 10 + n % 10;
        } else if (n >= kRelativeAttributeBase && n < kRelativeAttributeBase + 10'000) {
            n = kMapEventAttributeBase + in.MapEventId() * 10 + n % 10;
        }
    }
    DebugWatchRecords& watches = DebugWatches();
    std::map<int32_t, int32_t>& set = variables ? watches.ValWatchSet : watches.PictureWatchSet;
    if (start) {
        // emplace leaves an existing entry as it is, and erasing an id that is not watched does
        // nothing.
        set.emplace(n, 1);
    } else {
        set.erase(n);
    }
    std::string_view format;
    if (variables) {
        format = start ? "# 開始 変数監視=> %d" : "# 停止 変数監視=> %d";
    } else {
        format = start ? "# 開始 ﾋﾟｸﾁｬ番号監視 %d" : "# 終了 ﾋﾟｸﾁｬ番号監視 %d";
    }
    // The log line needs the window open; the refresh is requested either way.
    if (DebugWindowIsOpen()) AppendDebugLogLine(FormatMessageText(LookupMessageText(format), {n}));
    RequestDebugWindowRefresh();
}

void WriteDebugTextLine(Game_EventInterpreter& in, const std::string& text) {
    if (!DebugWindowIsOpen()) return;
    // Line breaks become CR LF before message codes are stripped. The line is converted from UTF-8
    // to the locale's code page before it joins the log, and the origin suffix follows as its own
    // log line.
    std::string line = ReplaceAll(Expand(in, text), "\n", "\r\n");
    line = StripMessageText(line);
    std::string& log = Game().globals.DebugLogText;
    log += Utf8ToCodePage(CurrentLocaleName(), line);
    AppendDebugLogLine(FormatOriginSuffix());
    RequestDebugWindowRefresh();
}

}  // namespace

bool DebugTextCommand(Game_EventInterpreter& in) {
    const std::string text(CommandText(*in.CurrentCommand, 0));
    // The checks below are separate from this one. A message-box text therefore also reaches the
    // final branch and is written to the log as a whole when the window is open.
    if (text.starts_with(kMessageBoxPrefix)) {
        const std::string shown = Expand(in, text.substr(kMessageBoxPrefix.size()));
        ShowMessageBox("Message", shown, MessageBoxButtons::Ok);
    }
    if (text.starts_with(kPictureWatchPrefix)) {
        ChangeWatch(in, text, kPictureWatchPrefix, false);
    } else if (text.starts_with(kValWatchPrefix)) {
        ChangeWatch(in, text, kValWatchPrefix, true);
    } else {
        WriteDebugTextLine(in, text);
    }
    return true;
}

bool ClearDebugTextCommand(Game_EventInterpreter&) {
    if (!DebugWindowIsOpen()) return true;
    Game().globals.DebugLogText.clear();
    RequestDebugWindowRefresh();
    return true;
}
