#include "core/errors/message_box.h"

#include <string>

#include "core/errors/error_log.h"
#include "core/game_state.h"
#include "kit/backend/backend.h"
#include "kit/system/stop_signal.h"

namespace {

// A box met after a signal asked the player to stop is shown to no one (the kit copies it to
// standard error and answers it at once): the error log keeps it too, caption first, one log
// line per line of the text.
void KeepInErrorLog(std::string_view caption, std::string_view text) {
    // Before the program folder is known there is no error log.
    if (Game().globals.ProgramFolder.empty()) return;
    WriteErrorLog(std::string(caption));
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        WriteErrorLog(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    WriteErrorLog(kErrorLogSeparator);
}

}  // namespace

MessageBoxAnswer ShowMessageBox(std::string_view caption, std::string_view text,
                                MessageBoxButtons buttons) {
    if (kit::StopSignal() != 0) KeepInErrorLog(caption, text);
    const kit::MessageBoxAnswer answer = kit::CurrentBackend().ShowMessageBox(
        std::string(caption), std::string(text),
        buttons == MessageBoxButtons::OkCancel ? kit::MessageBoxButtons::kOkCancel
                                               : kit::MessageBoxButtons::kOk);
    return answer == kit::MessageBoxAnswer::kCancel || answer == kit::MessageBoxAnswer::kNo
               ? MessageBoxAnswer::Cancel
               : MessageBoxAnswer::Ok;
}
