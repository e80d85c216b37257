#pragma once

// What the process's error output is given while a piece of a test runs, taken from the
// descriptor it writes to: the C library's stream, direct writes and other threads' writes alike.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace test_support {

// Runs `run` with standard error sent into a pipe, puts it back, and gives what came through.
// The pipe is read once `run` is over, so nothing is asked of memory while it runs (a test may
// refuse memory meanwhile): at most what a pipe holds (64 KB) may be said.
inline std::string StandardErrorDuring(const std::function<void()>& run) {
    std::fflush(stderr);
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    const int kept = dup(STDERR_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    run();
    std::fflush(stderr);
    dup2(kept, STDERR_FILENO);
    close(kept);
    std::string said;
    char chunk[512];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, size_t(got));
    close(ends[0]);
    return said;
}

}  // namespace test_support
