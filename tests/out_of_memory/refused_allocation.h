#pragma once

// The knobs of this test program's allocator (out_of_memory_test.cpp), which is the system's
// except for the requests these refuse.

#include <atomic>
#include <cstddef>

namespace refused_allocation {

// The size of the next request refused; 0 refuses none.
extern std::atomic<std::size_t> refused_size;
// While set, every request is refused, as when memory is gone for good.
extern std::atomic<bool> refuse_all;

}  // namespace refused_allocation
