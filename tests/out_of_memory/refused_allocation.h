#pragma once

// The knobs of this test program's allocator (out_of_memory_test.cpp), which is the system's
// except for the requests these refuse, and which counts the requests of a size asked.

#include <atomic>
#include <cstddef>

namespace refused_allocation {

// The size of the next request refused; 0 refuses none.
extern std::atomic<std::size_t> refused_size;
// While set, every request is refused, as when memory is gone for good.
extern std::atomic<bool> refuse_all;
// While `counted_from` is not 0, the requests of `counted_from` to `counted_below` - 1 bytes
// are counted in `counted` (and granted).
extern std::atomic<std::size_t> counted_from;
extern std::atomic<std::size_t> counted_below;
extern std::atomic<int> counted;

}  // namespace refused_allocation
