#pragma once

// Threads started for work beside the game's (the font configuration, the sound font, a movie's
// decoding, a download). The system may be unable to make one (memory, or the process's share of
// threads, ran out), which std::thread reports by an exception that no frame handles. Each caller
// does without the thread instead: the work runs on the calling thread, or the feature that
// needed it fails as it fails otherwise, and a line on standard error says which.

#include <system_error>
#include <utility>

#include "kit/system/notice.h"

namespace kit {

// Starts `work` on a new thread held by `thread` (a std::thread or a std::jthread). False when
// no thread could be made; `thread` is then left as it was and `work` is not run.
template <class Thread, class Work>
bool StartThread(Thread& thread, Work&& work) {
    try {
        thread = Thread(std::forward<Work>(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Says on standard error that no thread could be made, and `instead`: what the player does
// without it (a Notice, kit/system/notice.h, which the player words).
void ReportNoThread(WithoutThread instead);

}  // namespace kit
