// A module load that the dynamic linker gives up for want of memory: the C library may keep its
// loader's lock for good (it takes the half-loaded module back, runs out of memory again there,
// and leaves without letting the lock go), and every later load or symbol look-up on another
// thread then waits forever. The loader must say so (LinkerRanOutOfMemory) whenever that may be:
// the real module is loaded on a thread whose memory runs out after each count of requests in
// turn, each in a process of its own, and after any load that left the lock held unsaid, a
// look-up on the first thread would never return.
//
// The program's allocator is replaced here, so this is a program of its own.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <optional>
#include <thread>

#include "kit/audio/midi_module_api.h"
#include "kit/system/module_loader.h"
#include "support/sanitizer_build.h"

#ifndef PELTA_ANY_SANITIZER

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}

namespace {

// Requests left to grant on this thread; negative: no limit.
__thread long requests_left = -1;

bool Grant() {
    if (requests_left < 0) return true;
    if (requests_left == 0) return false;
    --requests_left;
    return true;
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
    return Grant() ? __libc_malloc(size) : nullptr;
}
void* calloc(size_t count, size_t size) {
    return Grant() ? __libc_calloc(count, size) : nullptr;
}
void* realloc(void* block, size_t size) {
    return Grant() ? __libc_realloc(block, size) : nullptr;
}
}

namespace {

// How one process's load ended.
enum Ending { kLoaded = 10, kRefused = 11, kLinkerOutOfMemorySaid = 12, kLockLeftUnsaid = 13 };

void LockLeftUnsaid(int) {
    _exit(kLockLeftUnsaid);
}

// In a process of its own: the module loaded on a thread whose memory runs out after `granted`
// requests; how that ended.
[[noreturn]] void LoadWithRequests(long granted) {
    // A library's abort leaves no core behind to write.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    bool loaded = false;
    std::thread loader([&] {
        requests_left = granted;
        try {
            kit::ModuleFailure failure;
            loaded = kit::OpenModuleEntry(PELTA_MIDI_MODULE_FILE, PELTA_MIDI_MODULE_ENTRY,
                                          &failure) != nullptr;
        } catch (const std::bad_alloc&) {
        }
        requests_left = -1;
    });
    loader.join();
    if (kit::LinkerRanOutOfMemory()) _exit(kLinkerOutOfMemorySaid);
    // Ends the process only when the look-up waits on a lock no thread will let go: a look-up
    // takes microseconds, and a process waiting for a core on a busy machine gets one far sooner.
    signal(SIGALRM, LockLeftUnsaid);
    alarm(30);
    (void)dlsym(RTLD_DEFAULT, "malloc");
    _exit(loaded ? kLoaded : kRefused);
}

// The status of the process `child`, or nothing when it has not ended by `deadline`: a load that
// never ends (a wait on the lock inside the loader) then fails the test at once instead of at the
// suite's bound, which is long for the hundreds of loads on a busy machine.
std::optional<int> WaitUntil(pid_t child, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return status;
        if (ended < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(LinkerMemoryTest, ALoadThatMayLeaveTheLinkersLockHeldIsSaid) {
    // Several counts at once: each load maps the synthesizer's dozens of libraries.
    constexpr long kAtOnce = 4;
    // A few loads take well under a second, a few seconds on a busy machine; past the look-up's
    // own bound (30 s), a process that has not ended is stuck.
    constexpr auto kHang = std::chrono::seconds(120);
    int said = 0;
    bool loaded = false;
    for (long first = 0; !loaded; first += kAtOnce) {
        ASSERT_LT(first, 100000) << "the module never loaded";
        pid_t children[kAtOnce];
        for (long i = 0; i < kAtOnce; ++i) {
            children[i] = fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) LoadWithRequests(first + i);
        }
        const auto deadline = std::chrono::steady_clock::now() + kHang;
        for (long i = 0; i < kAtOnce; ++i) {
            SCOPED_TRACE(first + i);
            const std::optional<int> ended = WaitUntil(children[i], deadline);
            if (!ended) {
                for (long j = i; j < kAtOnce; ++j) kill(children[j], SIGKILL);
                for (long j = i; j < kAtOnce; ++j) waitpid(children[j], nullptr, 0);
                FAIL() << "the load never ended";
            }
            const int status = *ended;
            // The synthesizer's own libraries abort when memory runs out as they start: their
            // fault, out of the loader's reach.
            if (WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) continue;
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            const int ending = WEXITSTATUS(status);
            EXPECT_NE(ending, kLockLeftUnsaid);
            if (ending == kLinkerOutOfMemorySaid) ++said;
            if (ending == kLoaded) loaded = true;
        }
    }
    // The linker ran out of memory somewhere on the way, or the test showed nothing.
    EXPECT_GT(said, 0);
}

}  // namespace

#else

TEST(LinkerMemoryTest, ALoadThatMayLeaveTheLinkersLockHeldIsSaid) {
    GTEST_SKIP() << "a sanitizer's allocator cannot be replaced";
}

#endif
