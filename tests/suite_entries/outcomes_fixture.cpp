// Suites that skip, pass, fail and hang on purpose, for check_outcomes.cmake: it writes their CTest
// entries as every test executable's are written and runs them. Not part of the test suite.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(AllSkipped, First) {
    GTEST_SKIP() << "skipped on purpose";
}
TEST(AllSkipped, Second) {
    GTEST_SKIP() << "skipped on purpose";
}

TEST(SomeSkipped, Passes) {
    SUCCEED();
}
TEST(SomeSkipped, PassesToo) {
    SUCCEED();
}
TEST(SomeSkipped, Skips) {
    GTEST_SKIP() << "skipped on purpose";
}

TEST(SkippedAndFailed, Skips) {
    GTEST_SKIP() << "skipped on purpose";
}
TEST(SkippedAndFailed, Fails) {
    ADD_FAILURE() << "failed on purpose";
}

TEST(AllPassed, Passes) {
    SUCCEED();
}

// A test that never ends, as a loop that makes no progress does: its entry's timeout fails it.
TEST(Hangs, Forever) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace
