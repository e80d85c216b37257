#include "kit/system/exit_off_game_thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

namespace kit {

namespace {

void EndAtOnceOffTheGameThread() {
    // The process's first thread has the process's id as its own.
    if (syscall(SYS_gettid) != getpid()) std::_Exit(1);
}

}  // namespace

void CheckExitsOffTheGameThread() {
    std::atexit(EndAtOnceOffTheGameThread);
}

}  // namespace kit
