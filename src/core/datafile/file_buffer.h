#pragma once

// Memory for the bytes of a data file read whole (ReadDataFileBytes).
//
// A fresh page is dear to touch the first time, and a start reads megabytes of data files into
// fresh memory: a buffer of kHugeFileBufferBytes or more is therefore a mapping of its own,
// whole 2 MiB blocks aligned on 2 MiB and advised for huge pages, so that the read touches one
// page per 2 MiB instead of one per 4 KiB where the system allows it; a smaller one comes from
// the ordinary heap. The bytes are not zeroed first: the read writes every byte the vector
// keeps (it is cut to the bytes read), so a fill would only touch the pages twice.
//
// The memory is never a mapping of the file itself: bytes read stay as they were read, whatever
// happens to the file afterwards. Memory that cannot be had throws std::bad_alloc, as new does.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

inline constexpr size_t kHugeFileBufferBytes = size_t(2) << 20;

// `bytes` of memory as above; throws std::bad_alloc when none can be had.
void* TakeFileBufferMemory(size_t bytes);
// Gives back what TakeFileBufferMemory(bytes) gave.
void GiveBackFileBufferMemory(void* memory, size_t bytes) noexcept;

template <class T>
struct FileBufferAllocator {
    using value_type = T;
    FileBufferAllocator() = default;
    template <class U>
    FileBufferAllocator(const FileBufferAllocator<U>&) noexcept {}
    T* allocate(size_t count) {
        if (count > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(TakeFileBufferMemory(count * sizeof(T)));
    }
    void deallocate(T* memory, size_t count) noexcept {
        GiveBackFileBufferMemory(memory, count * sizeof(T));
    }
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
