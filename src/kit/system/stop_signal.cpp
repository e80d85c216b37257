#include "kit/system/stop_signal.h"

#include <atomic>
#include <csignal>

namespace kit {

namespace {

// Written by the handler, on whatever thread the signal arrives: a lock-free atomic is the one
// kind of shared state a handler may touch.
std::atomic<int> caught_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void NoteStopSignal(int signal) {
    caught_signal.store(signal, std::memory_order_relaxed);
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // A read or write the signal interrupts goes on instead of failing.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

int StopSignal() {
    return caught_signal.load(std::memory_order_relaxed);
}

void SetStopSignalForTest(int signal) {
    caught_signal.store(signal, std::memory_order_relaxed);
}

}  // namespace kit
