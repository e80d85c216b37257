#include "kit/system/background_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace kit {

namespace {

// Far enough below the game thread that it rarely waits for the work, not so far that the
// work starves while the game keeps its core busy (about a thirtieth of the core is left).
constexpr int kBackgroundNiceness = 15;

}  // namespace

void GiveWayToTheGameThread() {
    // On Linux a thread's own id names that thread alone to setpriority; failing leaves the
    // thread as it was, which costs only time.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNiceness);
}

}  // namespace kit
