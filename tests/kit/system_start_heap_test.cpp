#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/system/start_heap.h"
#include "support/sanitizer_build.h"

namespace {

// The flags of the mapping that holds `at` ("VmFlags" in /proc/self/smaps), or empty.
std::string FlagsOfMappingAt(const void* at) {
    std::ifstream smaps("/proc/self/smaps");
    const auto address = reinterpret_cast<uintptr_t>(at);
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long long first = 0, end = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &first, &end) == 2 &&
            line.find(':') > line.find('-') && line.find(' ') > line.find('-')) {
            inside = address >= first && address < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line.substr(8) + " ";
        }
    }
    return {};
}

bool HugePagesAdvisable() {
    return std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled");
}

// Records made while the start's heap lives lie in memory advised for huge pages, past the
// free top the heap had before (a few hundred kilobytes at most).
TEST(StartHeap, RecordsMadeDuringTheStartLieInMemoryAdvisedForHugePages) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator has no heap to advise";
#endif
    if (!HugePagesAdvisable()) GTEST_SKIP() << "this system has no huge pages to advise";
    std::vector<std::unique_ptr<char[]>> records;
    {
        const kit::StartHeap heap;
        for (int i = 0; i < 8000; ++i) records.push_back(std::make_unique<char[]>(1000));
    }
    EXPECT_NE(FlagsOfMappingAt(records.back().get()).find(" hg "), std::string::npos)
        << FlagsOfMappingAt(records.back().get());
}

// Once the start is over, memory freed at the top of the heap is given back as before it, not
// kept as the start's step of 64 MiB. (One request larger than any hole the heap may have.)
TEST(StartHeap, TheHeapTrimsAsBeforeOnceTheStartIsOver) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator has no heap to trim";
#endif
    { const kit::StartHeap heap; }
    const auto top_before = reinterpret_cast<uintptr_t>(sbrk(0));
    auto record = std::make_unique<char[]>(size_t(24) << 20);
    record.reset();
    const auto top_after = reinterpret_cast<uintptr_t>(sbrk(0));
    EXPECT_LT(top_after + (uintptr_t(32) << 20), top_before)
        << "the heap's top went from " << top_before << " to " << top_after;
}

}  // namespace
