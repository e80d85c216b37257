#include "core/errors/out_of_memory.h"

#include <cstdlib>
#include <new>
#include <string_view>

#include "core/errors/error_log.h"
#include "core/errors/error_screen.h"
#include "core/errors/fixed_text.h"
#include "core/errors/pending_saves.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "kit/system/say_without_memory.h"
#include "messages/message_dictionary.h"

namespace {

constexpr std::string_view kOutOfMemoryKey = "メモリが不足したため、ゲームを続けられません";

struct OutOfMemoryMark {
    bool RanOut = false;
    // The message went to standard error (and the log) without the error screen.
    bool NoticeWritten = false;
};

// Built by PrepareOutOfMemoryExit: once a part exists, asking for it allocates nothing.
OutOfMemoryMark& Mark() {
    return Game().Part<OutOfMemoryMark>();
}

// The message and where the game was, to standard error and (as the error screen logs its
// errors) to the error log, from buffers on the stack.
void WriteNoticeWithoutMemory() {
    OutOfMemoryMark& mark = Mark();
    if (mark.NoticeWritten) return;
    mark.NoticeWritten = true;
    const std::string_view message = LookupMessageView(kOutOfMemoryKey);
    char location_bytes[1024];
    FixedText location(location_bytes);
    AppendProcessingLocation(location);
    char line_bytes[1536];
    FixedText line(line_bytes);
    line.Append("pelta: ");
    line.Append(message);
    line.Append(" ");
    line.Append(location.View());
    line.Append("\n");
    kit::SayWithoutMemory(line.View());
    const SystemControl& control = Game().control;
    if (control.ResetFlag == 0 && control.RunState > 0) {
        const std::string_view lines[] = {message, location.View(), "", kErrorLogSeparator};
        WriteErrorLogWithoutMemory(lines);
    }
}

}  // namespace

void PrepareOutOfMemoryExit() {
    Mark();
    // The dictionary is built at its first lookup.
    LookupMessageView(kOutOfMemoryKey);
}

void EndGameOutOfMemory() {
    GameState& game = Game();
    Mark().RanOut = true;
    try {
        ShowErrorScreen(true, LookupMessageText(kOutOfMemoryKey), FormatProcessingLocation(), "");
        ShowUnshownErrors();
    } catch (const std::bad_alloc&) {
        WriteNoticeWithoutMemory();
    }
    try {
        // Written here too: the error screen writes them only when it shows.
        PendingSaves().Write();
    } catch (const std::bad_alloc&) {
        // The slots' files keep what they held before.
    }
    game.control.RunState = -1;
    game.control.CommandCounter = kCommandLimitPerFrame;
}

bool GameRanOutOfMemory() {
    return Mark().RanOut;
}

void EndProcessOutOfMemory() {
    WriteNoticeWithoutMemory();
    std::_Exit(1);
}
