// Loaded into the real player by the tests that start it (LD_PRELOAD): the program's allocator is
// the system's, except that it refuses one request of the size that PELTA_REFUSE_ALLOCATION_SIZE
// names, as the system does when memory is gone. With PELTA_REFUSE_ALLOCATION_OFF_FIRST_THREAD=1
// the refused request is the first of that size made on a thread other than the process's first
// (the game's): memory gone for a thread beside the game's alone. Nothing here exhausts the
// machine's memory.

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::size_t SizeToRefuse() {
    const char* text = std::getenv("PELTA_REFUSE_ALLOCATION_SIZE");
    return text == nullptr ? 0 : std::strtoull(text, nullptr, 10);
}

bool OffFirstThreadOnly() {
    const char* text = std::getenv("PELTA_REFUSE_ALLOCATION_OFF_FIRST_THREAD");
    return text != nullptr && text[0] == '1';
}

std::atomic<bool> refused{false};

}  // namespace

void* operator new(std::size_t size) {
    static const std::size_t refused_size = SizeToRefuse();
    static const bool off_first_thread = OffFirstThreadOnly();
    if (refused_size != 0 && size == refused_size &&
        !(off_first_thread && syscall(SYS_gettid) == getpid()) && !refused.exchange(true)) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
