/*
 * Writes one line to standard error at the first game frame shown, once per process and only when
 * the measurement variable is set. The line carries the monotonic clock, the process's processor
 * time and the game thread's processor time, each in microseconds.
 */
#include "core/frame/first_frame_stamp.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

long long Micros(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    // For example, 2 s and 3,500,000 ns give 2,003,500 µs.
    return static_cast<long long>(now.tv_sec) * 1'000'000 +
           static_cast<long long>(now.tv_nsec / 1000);
}

}  // namespace

void NoteGameFrameShown() {
    // Process-wide and written once: a measurement of the process, not game state.
    static bool written = false;
    if (written) return;
    // The flag is set before the variable is checked, so later frames return at once without
    // reading the environment.
    written = true;
    if (std::getenv(kFirstFrameStampVariable) == nullptr) return;
    std::fprintf(stderr, "pelta: first frame %lld cpu %lld thread %lld\n", Micros(CLOCK_MONOTONIC),
                 Micros(CLOCK_PROCESS_CPUTIME_ID), Micros(CLOCK_THREAD_CPUTIME_ID));
    std::fflush(stderr);
}
