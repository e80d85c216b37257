#include "support/per_test_watchdog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "support/sanitizer_build.h"

namespace test_support {

namespace {

// What the signal's handler says, written at each test's start: the handler may only call what
// is safe in a signal.
char said[512];
size_t said_length = 0;

void EndTheHungTest(int) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, said, said_length);
    _exit(1);
}

class PerTestWatchdog : public testing::EmptyTestEventListener {
  public:
    explicit PerTestWatchdog(unsigned seconds) : seconds_(seconds) {}

    void OnTestStart(const testing::TestInfo& test) override {
        const int length = std::snprintf(said, sizeof said, "\n%s.%s did not end within %u s\n",
                                         test.test_suite_name(), test.name(), seconds_);
        said_length = length < 0 ? 0 : std::min(size_t(length), sizeof said - 1);
        alarm(seconds_);
    }
    void OnTestEnd(const testing::TestInfo&) override { alarm(0); }

  private:
    const unsigned seconds_;
};

}  // namespace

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

}  // namespace test_support
