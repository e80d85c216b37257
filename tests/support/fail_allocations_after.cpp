// Loaded into the real player by its tests (LD_PRELOAD): memory runs out for good. Once the
// requests made so far add up to more than PELTA_FAIL_ALLOCATIONS_AFTER bytes, every request
// fails, the small ones too, and memory given back does not count: a request fails as it does
// on a machine whose memory is gone. Nothing here exhausts the machine's memory.
//
// Only the requests of the process's first thread (the game's) count and fail, unless
// PELTA_FAIL_ALLOCATIONS_EVERY_THREAD is 1: then every thread's do (the movie's, the sound
// font's, the mixer's, a download's). The font configuration library, read on a thread of its
// own at the start, crashes on a refused request inside its parser (about one start in forty at
// a limit of 2 to 5 MB): that is the library's fault, out of the player's reach, so limits that
// refuse every thread lie past what the start takes.

#include <dlfcn.h>
#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<size_t> requested{0};

size_t Limit() {
    // getenv allocates nothing, so it may be asked from inside the allocator.
    static const size_t limit = [] {
        const char* text = std::getenv("PELTA_FAIL_ALLOCATIONS_AFTER");
        return text == nullptr ? size_t(0) : size_t(std::strtoull(text, nullptr, 10));
    }();
    return limit;
}

bool EveryThread() {
    static const bool every = [] {
        const char* text = std::getenv("PELTA_FAIL_ALLOCATIONS_EVERY_THREAD");
        return text != nullptr && text[0] == '1';
    }();
    return every;
}

const char* FromLibrary() {
    static const char* const library = std::getenv("PELTA_FAIL_ALLOCATIONS_FROM");
    return library;
}

std::atomic<bool> main_begun{false};
using MainFunction = int (*)(int, char**, char**);
MainFunction program_main = nullptr;

int MainBegins(int argc, char** argv, char** environment) {
    main_begun.store(true);
    return program_main(argc, argv, environment);
}

// Whether `caller` lies in the library that PELTA_FAIL_ALLOCATIONS_FROM names, once main has
// begun (true when it names none). dladdr asks for no memory.
bool FromChosenLibrary(void* caller) {
    const char* library = FromLibrary();
    if (library == nullptr) return true;
    if (!main_begun.load()) return false;
    Dl_info info;
    return dladdr(caller, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, library) != nullptr;
}

// 0 until asked, then 1 on the process's first thread and 2 on any other. A plain thread-local
// integer: reading it allocates nothing.
__thread int thread_kind = 0;

bool OnFirstThread() {
    if (thread_kind == 0) thread_kind = syscall(SYS_gettid) == getpid() ? 1 : 2;
    return thread_kind == 1;
}

// Whether a request of `size` bytes, made from `caller`, may be had.
bool Grant(size_t size, void* caller) {
    const size_t limit = Limit();
    if (limit == 0 || !(EveryThread() || OnFirstThread()) || !FromChosenLibrary(caller))
        return true;
    const size_t before = requested.fetch_add(size, std::memory_order_relaxed);
    if (before <= limit && size <= limit - before) return true;
    // Past the limit the count stays past it, however much is given back.
    requested.store(limit + 1, std::memory_order_relaxed);
    errno = ENOMEM;
    return false;
}

void* Memalign(size_t alignment, size_t size, void* caller) {
    return Grant(size, caller) ? __libc_memalign(alignment, size) : nullptr;
}

}  // namespace

extern "C" {

// The C library's start of the program, which calls main: main is marked as it begins.
int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*loader_fini)(), void* stack_end) {
    using Start = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);
    const auto start = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
    program_main = main;
    return start(MainBegins, argc, argv, init, fini, loader_fini, stack_end);
}

void* malloc(size_t size) {
    return Grant(size, __builtin_return_address(0)) ? __libc_malloc(size) : nullptr;
}

void* calloc(size_t count, size_t size) {
    if (size != 0 && count > size_t(-1) / size) return nullptr;
    return Grant(count * size, __builtin_return_address(0)) ? __libc_calloc(count, size) : nullptr;
}

void* realloc(void* block, size_t size) {
    return Grant(size, __builtin_return_address(0)) ? __libc_realloc(block, size) : nullptr;
}

void* memalign(size_t alignment, size_t size) {
    return Memalign(alignment, size, __builtin_return_address(0));
}

void* aligned_alloc(size_t alignment, size_t size) {
    return Memalign(alignment, size, __builtin_return_address(0));
}

int posix_memalign(void** block, size_t alignment, size_t size) {
    if (!Grant(size, __builtin_return_address(0))) return ENOMEM;
    void* got = __libc_memalign(alignment, size);
    if (got == nullptr) return ENOMEM;
    *block = got;
    return 0;
}

void* valloc(size_t size) {
    return Memalign(4096, size, __builtin_return_address(0));
}

}  // extern "C"
