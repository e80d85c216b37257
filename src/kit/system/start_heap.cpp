#include "kit/system/start_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace kit {
namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// How much the heap grows at a time during the start, and keeps at its top when it trims.
constexpr int kStartPad = 64 << 20;
constexpr int kMappedFrom = 32 << 20;
// glibc's own pad, which the heap has again after the start.
constexpr int kOrdinaryPad = 128 << 10;

uintptr_t Down(uintptr_t at) {
    return at & ~(kHugePage - 1);
}
uintptr_t Up(uintptr_t at) {
    return Down(at + kHugePage - 1);
}

}  // namespace

StartHeap::StartHeap() {
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
    mallopt(M_TOP_PAD, kStartPad);
    // One step now, so that all of it is advised before anything touches it: a request just
    // larger than the free top makes the heap grow by it and the pad, and once it is given back
    // all of that is free at the top (the pad keeps a trim from taking it back).
    void* const before = sbrk(0);
    if (void* probe = std::malloc(mallinfo2().keepcost + 4096)) std::free(probe);
    void* const after = sbrk(0);
    if (before == reinterpret_cast<void*>(-1) || after <= before) return;
    const uintptr_t first = Up(reinterpret_cast<uintptr_t>(before));
    const uintptr_t end = Down(reinterpret_cast<uintptr_t>(after));
    // Only advice: where huge pages cannot be had the heap has ordinary pages.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

StartHeap::~StartHeap() {
    mallopt(M_TOP_PAD, kOrdinaryPad);
}

}  // namespace kit
