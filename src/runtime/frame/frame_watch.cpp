#include "runtime/frame/frame_watch.h"

FrameWatch& FrameWatchers() {
    // Not game state: a test sets its watchers before the start-up and clears them afterwards.
    static FrameWatch watch;
    return watch;
}
