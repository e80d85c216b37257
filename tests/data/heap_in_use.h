#pragma once

// What loaded records keep on the heap, counted by the allocator itself rather than by the pages
// the process holds, so that the figure does not depend on what the heap held before.

#include <malloc.h>

#include <cstddef>

namespace data_test {

// Bytes the allocator hands out now, blocks it maps on their own included.
inline size_t HeapBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace data_test
