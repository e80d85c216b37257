// The heap's reserve in huge pages: after the call, a large block of the main heap lies in memory
// marked for transparent huge pages, so a big load faults once per 2 MiB instead of per 4 KiB.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/system/heap_pages.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PELTA_TEST_HAS_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PELTA_TEST_HAS_SANITIZER_ALLOCATOR 1
#endif

bool HugePagesOnRequest() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string setting;
    std::getline(in, setting);
    return setting.find("[madvise]") != std::string::npos ||
           setting.find("[always]") != std::string::npos;
}

// The flags of the mapping that holds `address` ("" when none does).
std::string MappingFlags(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> begin >> dash >> end && dash == '-' &&
            line.find(' ') != std::string::npos && line.find(':') > line.find(' ')) {
            inside = begin <= at && at < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return "";
}

TEST(HeapPages, LargeBlocksOfTheHeapLieInHugePages) {
#ifdef PELTA_TEST_HAS_SANITIZER_ALLOCATOR
    GTEST_SKIP() << "the sanitizers bring allocators of their own";
#endif
    if (!HugePagesOnRequest()) GTEST_SKIP() << "transparent huge pages are off";
    kit::BackHeapWithHugePages(size_t(64) << 20);
    // Larger than the allocator's usual limit for heap blocks (128 KiB), smaller than the
    // reserve.
    std::vector<char> block(size_t(8) << 20);
    const std::string flags = MappingFlags(block.data() + block.size() / 2);
    ASSERT_FALSE(flags.empty());
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
}

}  // namespace
