// A line said without memory reaches standard error whole, once, however long it is: the write is
// repeated for what the system did not take yet, and ends when everything is out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "kit/system/say_without_memory.h"

namespace {

// Standard error sent into a pipe for one scope, then put back; what came through is kept, at
// most `limit` bytes of it (a write that never ends fills no disk and no memory).
class StderrToPipe {
  public:
    explicit StderrToPipe(size_t limit) : saved_(::dup(STDERR_FILENO)) {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        reader_ = std::thread([this, read_end = ends[0], limit] {
            char chunk[4096];
            ssize_t got;
            while ((got = ::read(read_end, chunk, sizeof chunk)) > 0)
                said_.append(chunk, std::min(size_t(got), limit - std::min(limit, said_.size())));
            ::close(read_end);
        });
        std::fflush(stderr);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[1]);
    }
    // Puts standard error back and hands over what came through.
    std::string End() {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        reader_.join();
        return said_;
    }

  private:
    int saved_;
    std::thread reader_;
    std::string said_;
};

TEST(SayWithoutMemory, TheLineReachesStandardErrorWholeAndOnce) {
    // A write that never moves on writes for ever: the program's bound on each test ends it.
    const std::string lines[] = {
        "",
        "pelta: memory ran out\n",
        // Far past what one write into a pipe takes at a time.
        std::string(300'000, 'm') + "\n",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.size());
        StderrToPipe redirected(line.size() + 1);
        kit::SayWithoutMemory(line);
        EXPECT_EQ(redirected.End(), line);
    }
}

}  // namespace
