// A thread that gives way to the game's thread: its own scheduling priority is lowered from
// where it was, never raised, and that of the thread that made it is not touched. The cases hold
// whatever niceness the suite runs under (nice -n 19 among them).

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "kit/system/background_priority.h"

namespace {

int NicenessOf(pid_t thread) {
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

TEST(BackgroundPriority, LowersTheCallingThreadAlone) {
    const pid_t game_thread = gettid();
    const int game_niceness = NicenessOf(game_thread);
    int before = 0;
    int after = 0;
    std::thread worker([&] {
        before = NicenessOf(gettid());
        kit::GiveWayToTheGameThread();
        after = NicenessOf(gettid());
    });
    worker.join();
    EXPECT_EQ(before, game_niceness) << "a new thread starts at its maker's priority";
    EXPECT_EQ(after, std::min(before + 15, 19));
    EXPECT_EQ(NicenessOf(game_thread), game_niceness);
    EXPECT_EQ(NicenessOf(getpid()), game_niceness) << "the process keeps its priority";
}

// A thread's niceness goes fifteen steps up from its own, to 19 at most: a thread already nicer
// than the game's (a player started under nice) is not raised back towards it. Each thread sets
// its own starting niceness first, never below the suite's (which only a privileged process
// could do).
TEST(BackgroundPriority, GoesBelowTheThreadsOwnPriorityAndNeverAbove) {
    const int suite_niceness = NicenessOf(gettid());
    for (int start : {0, 3, 10, 16, 19}) {
        const int own = std::max(start, suite_niceness);
        SCOPED_TRACE(own);
        int after = 0;
        bool set = false;
        std::thread worker([&] {
            set = setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), own) == 0 &&
                  NicenessOf(gettid()) == own;
            kit::GiveWayToTheGameThread();
            after = NicenessOf(gettid());
        });
        worker.join();
        ASSERT_TRUE(set);
        EXPECT_EQ(after, std::min(own + 15, 19));
    }
}

}  // namespace
