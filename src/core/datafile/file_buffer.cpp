#include "core/datafile/file_buffer.h"

#include <sys/mman.h>

namespace {

size_t WholeBlocks(size_t bytes) {
    return (bytes + kHugeFileBufferBytes - 1) & ~(kHugeFileBufferBytes - 1);
}

}  // namespace

void* TakeFileBufferMemory(size_t bytes) {
    if (bytes < kHugeFileBufferBytes) return ::operator new(bytes);
    const size_t length = WholeBlocks(bytes);
    if (length < bytes || length > size_t(-1) - kHugeFileBufferBytes) throw std::bad_alloc();
    // One block more than needed, so that an aligned run of `length` lies inside; the rest is
    // given back at once.
    const size_t mapped = length + kHugeFileBufferBytes;
    void* const base =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    auto* const first = static_cast<uint8_t*>(base);
    auto* const aligned =
        reinterpret_cast<uint8_t*>(WholeBlocks(reinterpret_cast<uintptr_t>(first)));
    if (aligned > first) munmap(first, size_t(aligned - first));
    const size_t after = mapped - size_t(aligned - first) - length;
    if (after > 0) munmap(aligned + length, after);
    // Only advice: where huge pages cannot be had the pages are ordinary ones.
    madvise(aligned, length, MADV_HUGEPAGE);
    return aligned;
}

void GiveBackFileBufferMemory(void* memory, size_t bytes) noexcept {
    if (memory == nullptr) return;
    if (bytes < kHugeFileBufferBytes) {
        ::operator delete(memory);
        return;
    }
    munmap(memory, WholeBlocks(bytes));
}
