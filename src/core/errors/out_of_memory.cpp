#include "core/errors/out_of_memory.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string_view>
#include <thread>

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

// Whether the message went to standard error (and the log) without the error screen.
enum NoticeState : int { kUnsaid, kBeingSaid, kSaid };

struct OutOfMemoryMark {
    bool RanOut = false;
    // Any thread may end the process for want of memory, the game's and others at once.
    std::atomic<int> Notice{kUnsaid};

    OutOfMemoryMark() = default;
    // Reset by assignment, as every part of the game is.
    OutOfMemoryMark& operator=(const OutOfMemoryMark& other) {
        RanOut = other.RanOut;
        Notice.store(other.Notice.load());
        return *this;
    }
};

// Built by PrepareOutOfMemoryExit: once a part exists, asking for it allocates nothing.
OutOfMemoryMark& Mark() {
    return Game().Part<OutOfMemoryMark>();
}

// The message and where the game was, to standard error and (as the error screen logs its
// errors) to the error log, from buffers on the stack.
void WriteNoticeWithoutMemory() {
    OutOfMemoryMark& mark = Mark();
    int unsaid = kUnsaid;
    if (!mark.Notice.compare_exchange_strong(unsaid, kBeingSaid)) {
        // Said, or being said by another thread that ran out too: the process, which ends after
        // this, must not end before that thread has said it. A few writes that ask for nothing
        // take far less than the bound, which only keeps a writer stuck on a full pipe from
        // holding the end back for ever.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (mark.Notice.load() != kSaid && std::chrono::steady_clock::now() < bound)
            std::this_thread::yield();
        return;
    }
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
    mark.Notice.store(kSaid);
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
