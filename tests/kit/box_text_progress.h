#pragma once

// Checks for the message box's wrap and layout tests: that the loops cutting a text make
// progress, and that what they cut is whole UTF-8. A loop that stops advancing would spin until
// CTest's timeout; these make it fail at once where it measures text, and within seconds where it
// does not.

#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "kit/backend/wrap_box_text.h"

namespace box_text_progress {

// `face`, counting its measures: the loops measure each piece of a text a few times at most,
// so a measure past `limit` means a loop that no longer advances, and throws.
inline kit::TextWidth Bounded(kit::TextWidth face, size_t limit) {
    auto count = std::make_shared<size_t>(0);
    return [face = std::move(face), limit, count](std::string_view text) {
        if (++*count > limit)
            throw std::runtime_error("measured text " + std::to_string(limit) +
                                     " times: the wrap makes no progress");
        return face(text);
    };
}

// Measures allowed for a text of `bytes` bytes: a few per byte.
inline size_t MeasureLimit(size_t bytes) {
    return 8 * bytes + 64;
}

// Runs `work` on a thread of its own and returns its result. A loop that spins without
// measuring is caught by the processor time the thread takes: the work here takes microseconds,
// so two seconds of it (whatever the machine's load) mean it never ends. The test program then
// reports it and ends, as the thread cannot be stopped.
template <typename Work>
auto EndsSoon(Work work) -> decltype(work()) {
    using Result = decltype(work());
    Result result{};
    std::exception_ptr failure;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        try {
            result = work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    clockid_t clock{};
    const bool timed = pthread_getcpuclockid(worker.native_handle(), &clock) == 0;
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        timespec used{};
        if (timed && !done && clock_gettime(clock, &used) == 0 && used.tv_sec >= 2) {
            std::fprintf(stderr, "%s: the wrap took 2 s of processor time: it makes no progress\n",
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
    return result;
}

// Whether `text` is whole UTF-8: no character cut short, no byte left over from one.
inline bool IsWholeUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if ((lead & 0xC0) == 0x80 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace box_text_progress
