#include "support/per_test_watchdog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "support/sanitizer_build.h"

namespace test_support {

namespace {

// What the signal's handler says, written at each test's start: the handler may only call what
// is safe in a signal.
char said[512];
size_t said_length = 0;
// The bound of the test running, 0 between tests: a step a test reports starts it again.
std::atomic<unsigned> running_bound{0};
// When the bound was started, and how long the test's thread had waited for the processor by
// then (nanoseconds; -1 when the system does not say).
std::atomic<int64_t> started_ns{0};
std::atomic<int64_t> delay_at_start_ns{-1};

int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// How long the program's main thread, which runs the tests, has waited for the processor while
// it was ready to run; -1 when unknown.
int64_t MainThreadRunDelayNs() {
    return RunDelayNsIn("/proc/self/schedstat");
}

void StartTheBound(unsigned seconds) {
    started_ns = NowNs();
    delay_at_start_ns = MainThreadRunDelayNs();
    alarm(seconds);
}

// The bound counts the test's own time: what passed since it started, without the time the
// test's thread stood ready while the machine ran other processes. A busy machine stretches a
// test many times over; a test that hangs, blocked or spinning alone, does not wait for the
// processor, so its time runs as the clock's. The time left is waited for again.
void EndTheHungTest(int) {
    const unsigned bound = running_bound;
    const int64_t delay_then = delay_at_start_ns;
    const int64_t delay_now = delay_then < 0 ? -1 : MainThreadRunDelayNs();
    if (bound > 0 && delay_now >= delay_then && delay_then >= 0) {
        const int64_t own_ns = NowNs() - started_ns - (delay_now - delay_then);
        const int64_t left_ns = int64_t(bound) * 1'000'000'000 - own_ns;
        if (left_ns > 0) {
            alarm(unsigned(std::max<int64_t>(1, (left_ns + 999'999'999) / 1'000'000'000)));
            return;
        }
    }
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, said, said_length);
    _exit(1);
}

class PerTestWatchdog : public testing::EmptyTestEventListener {
  public:
    explicit PerTestWatchdog(unsigned seconds) : seconds_(seconds) {}

    void OnTestStart(const testing::TestInfo& test) override {
        const int length = std::snprintf(said, sizeof said,
                                         "\n%s.%s did not end within %u s of its own time (from "
                                         "its start or its last step)\n",
                                         test.test_suite_name(), test.name(), seconds_);
        said_length = length < 0 ? 0 : std::min(size_t(length), sizeof said - 1);
        running_bound = seconds_;
        StartTheBound(seconds_);
    }
    void OnTestEnd(const testing::TestInfo&) override {
        running_bound = 0;
        alarm(0);
    }

  private:
    const unsigned seconds_;
};

}  // namespace

int64_t RunDelayNsIn(const char* schedstat) {
    const int file = open(schedstat, O_RDONLY | O_CLOEXEC);
    if (file < 0) return -1;
    char text[128];
    const ssize_t size = read(file, text, sizeof text - 1);
    close(file);
    if (size <= 0) return -1;
    ssize_t at = 0;
    while (at < size && text[at] != ' ') ++at;  // the time it ran
    if (at >= size) return -1;
    ++at;
    int64_t delay = 0;
    bool digits = false;
    for (; at < size && text[at] >= '0' && text[at] <= '9'; ++at) {
        delay = delay * 10 + (text[at] - '0');
        digits = true;
    }
    return digits ? delay : -1;
}

bool WatchEveryTest(unsigned seconds) {
#ifdef PELTA_ANY_SANITIZER
    seconds *= 2;
#endif
    struct sigaction action {};
    action.sa_handler = EndTheHungTest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &action, nullptr);
    // Owned by gtest's list of listeners from here on.
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestWatchdog(seconds));
    return true;
}

void TestGoesOn() {
    const unsigned bound = running_bound;
    if (bound > 0) StartTheBound(bound);
}

}  // namespace test_support
