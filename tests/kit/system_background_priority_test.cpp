// A thread that gives way to the game's thread: its own scheduling priority is lowered, that of
// the thread that made it is not.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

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
    EXPECT_GT(after, before);
    EXPECT_EQ(NicenessOf(game_thread), game_niceness);
    EXPECT_EQ(NicenessOf(getpid()), game_niceness) << "the process keeps its priority";
}

}  // namespace
