#pragma once

// Storage for the pixels of an image: a vector whose first pixel starts a cache line.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace kit {

// Allocates on 64-byte boundaries. The wide row routines store eight pixels (32 bytes) at a
// time on 32-byte boundaries of the target; with the rows of an image starting on a cache line
// (its width a multiple of eight pixels) a draw at a whole group's x needs no unaligned first
// group, and a source drawn there is read on the same boundaries. An ordinary allocation of a
// screen's size starts 16 bytes past a page, so that every other group straddled two lines.
template <class T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};

    CacheLineAllocator() = default;
    template <class U>
    CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}

    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
    void deallocate(T* p, size_t) noexcept { ::operator delete(p, kAlignment); }

    friend bool operator==(const CacheLineAllocator&, const CacheLineAllocator&) { return true; }
};

using PixelVector = std::vector<uint32_t, CacheLineAllocator<uint32_t>>;

}  // namespace kit
