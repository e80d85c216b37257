// Suites that skip, pass and fail on purpose, for check_outcomes.cmake: it writes their CTest
// entries as every test executable's are written and runs them. Not part of the test suite.

#include <gtest/gtest.h>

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

}  // namespace
