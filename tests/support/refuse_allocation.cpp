// Loaded into the real player by the tests that start it (LD_PRELOAD): the program's allocator is
// the system's, except that it refuses one request of the size that PELTA_REFUSE_ALLOCATION_SIZE
// names, as the system does when memory is gone. Nothing here exhausts the machine's memory.

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::size_t SizeToRefuse() {
    const char* text = std::getenv("PELTA_REFUSE_ALLOCATION_SIZE");
    return text == nullptr ? 0 : std::strtoull(text, nullptr, 10);
}

std::atomic<bool> refused{false};

}  // namespace

void* operator new(std::size_t size) {
    static const std::size_t refused_size = SizeToRefuse();
    if (refused_size != 0 && size == refused_size && !refused.exchange(true)) {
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
