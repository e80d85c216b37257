#include "kit/system/heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PELTA_HAS_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PELTA_HAS_SANITIZER_ALLOCATOR 1
#endif

namespace kit {

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// The largest block the allocator may be told to keep on the heap.
constexpr int kLargestHeapBlock = 32 << 20;

}  // namespace

void BackHeapWithHugePages(size_t reserve_bytes) {
#ifdef PELTA_HAS_SANITIZER_ALLOCATOR
    // The sanitizers bring allocators of their own.
    (void)reserve_bytes;
#else
    // Large blocks come from the heap, and a freed heap keeps its top: memory given back to
    // the system would be fresh again the next time.
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, int(reserve_bytes * 2));
    // The heap's next growth takes the reserve with it: a block too big for the heap's top makes
    // it grow by the block and the pad.
    mallopt(M_TOP_PAD, int(reserve_bytes));
    void* probe = std::malloc(kHugePage);
    mallopt(M_TOP_PAD, kLargestHeapBlock);
    if (probe == nullptr) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(probe) + kHugePage - 1) & ~(kHugePage - 1);
    std::free(probe);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace kit
