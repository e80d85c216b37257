#pragma once

// Memory for the bytes of a data file read whole (ReadDataFileBytes): the ordinary heap, but the
// bytes are not zeroed first. The read writes every byte the vector keeps (it is cut to the
// bytes read), so a fill would only touch fresh pages twice, and the first touch of a fresh page
// is dear on some machines. During the start the heap lies in memory advised for huge pages
// (kit::StartHeap), and after it a buffer freed is taken again by the next file read.
//
// The memory is never a mapping of the file itself: bytes read stay as they were read, whatever
// happens to the file afterwards. Memory that cannot be had throws std::bad_alloc, as new does.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
struct FileBufferAllocator {
    using value_type = T;
    FileBufferAllocator() = default;
    template <class U>
    FileBufferAllocator(const FileBufferAllocator<U>&) noexcept {}
    T* allocate(size_t count) {
        if (count > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* memory, size_t) noexcept { ::operator delete(memory); }
    // Elements grown without a value are left as the memory holds them (not zeroed).
    template <class U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const FileBufferAllocator&, const FileBufferAllocator&) noexcept {
        return true;
    }
};

// The bytes of a data file. Growing it (resize) leaves the new bytes unset: only cut it.
using FileBuffer = std::vector<uint8_t, FileBufferAllocator<uint8_t>>;
