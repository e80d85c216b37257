#include "core/frame/first_frame_stamp.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

void NoteGameFrameShown() {
    // Process-wide and written once: a measurement of the process, not game state.
    static bool written = false;
    if (written) return;
    written = true;
    if (std::getenv(kFirstFrameStampVariable) == nullptr) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long micros =
        static_cast<long long>(now.tv_sec) * 1'000'000 + static_cast<long long>(now.tv_nsec / 1000);
    std::fprintf(stderr, "pelta: first frame %lld\n", micros);
    std::fflush(stderr);
}
