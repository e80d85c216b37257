// A line said without memory reaches standard error whole, once, however long it is: the write is
// repeated for what the system did not take yet, and ends when everything is out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kit/system/say_without_memory.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

namespace {

// Standard error sent to a file for one scope, then put back.
class StderrToFile {
  public:
    explicit StderrToFile(const std::string& path) : saved_(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        file_ = std::fopen(path.c_str(), "wb");
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~StderrToFile() {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::fclose(file_);
    }
    StderrToFile(const StderrToFile&) = delete;
    StderrToFile& operator=(const StderrToFile&) = delete;

  private:
    int saved_;
    std::FILE* file_ = nullptr;
};

TEST(SayWithoutMemory, TheLineReachesStandardErrorWholeAndOnce) {
    // A write that never moves on would fill the disk: the test ends at once instead.
    const test_support::Watchdog watchdog(20, "a line said without memory");
    const std::string lines[] = {
        "",
        "pelta: memory ran out\n",
        // Far past what one write into a pipe or a terminal takes at a time.
        std::string(300'000, 'm') + "\n",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.size());
        test_support::TempDir dir;
        const std::string path = (dir.path() / "stderr.txt").string();
        {
            const StderrToFile redirected(path);
            kit::SayWithoutMemory(line);
        }
        EXPECT_EQ(dir.Read("stderr.txt"), line);
    }
}

}  // namespace
