#include "kit/system/background_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kit {

namespace {

// How far below its own priority the thread goes: far enough below the game thread that it
// rarely waits for the work, not so far that the work starves while the game keeps its core
// busy (about a thirtieth of the core is left).
constexpr int kBackgroundStep = 15;
// The lowest priority there is.
constexpr int kLowestPriority = 19;

}  // namespace

void GiveWayToTheGameThread() {
    // On Linux a thread's own id names that thread alone to getpriority and setpriority; failing
    // leaves the thread as it was, which costs only time. The niceness is raised from the
    // thread's own (a player started under nice keeps its work below its game thread, and a
    // thread already at the lowest stays there) and is never lowered, which would put the work
    // ahead of the game.
    const id_t thread = static_cast<id_t>(gettid());
    errno = 0;
    const int own = getpriority(PRIO_PROCESS, thread);
    if (own == -1 && errno != 0) return;
    const int lowered = std::min(own + kBackgroundStep, kLowestPriority);
    if (lowered > own) setpriority(PRIO_PROCESS, thread, lowered);
}

}  // namespace kit
