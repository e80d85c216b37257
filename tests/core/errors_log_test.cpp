// The error log grows line by line at its end: what was logged before is never written again,
// and the lines the out-of-memory exit writes without memory look like every other entry.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/errors/error_log.h"
#include "core/game_state.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class ErrorLog : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        Game().globals.ProgramFolder = dir.path().string() + "/";
    }
    void TearDown() override { Game().ResetAll(); }
    fs::path LogPath() const { return dir.path() / kErrorLogName; }

    test_support::TempDir dir;
};

ino_t InodeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The log held open after its first line sees every later line: they went into the log's own
// file, which was never replaced.
TEST_F(ErrorLog, LinesGoIntoTheSameFileAndEarlierOnesStay) {
    ASSERT_TRUE(DeleteErrorLog());
    ASSERT_TRUE(WriteErrorLog("first"));
    const int held = ::open(LogPath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const fs::path witness = "/proc/self/fd/" + std::to_string(held);
    const ino_t inode = InodeOf(LogPath());
    std::string expected = "first\r\r\n";
    for (int i = 0; i < 517; ++i) {
        const std::string line = "depth warning " + std::to_string(i * 7 % 13);
        ASSERT_TRUE(WriteErrorLog(line));
        expected += line + "\r\r\n";
    }
    EXPECT_EQ(dir.Read(kErrorLogName), expected);
    EXPECT_EQ(test_support::ReadIfThere(witness), expected);
    EXPECT_EQ(InodeOf(LogPath()), inode);
    ::close(held);
}

TEST_F(ErrorLog, LinesWrittenWithoutMemoryGoWhereTheStartDeletedTheLog) {
    ASSERT_TRUE(WriteErrorLog("before the start"));
    ASSERT_TRUE(DeleteErrorLog());
    EXPECT_FALSE(fs::exists(LogPath()));
    ASSERT_TRUE(WriteErrorLog("one"));
    const std::string_view lines[] = {"out of memory", "where", "", kErrorLogSeparator};
    EXPECT_TRUE(WriteErrorLogWithoutMemory(lines));
    EXPECT_EQ(dir.Read(kErrorLogName),
              "one\r\r\nout of memory\r\r\nwhere\r\r\n\r\r\n--------------------\r\r\n");
    const std::string_view five[] = {"1", "2", "3", "4", "5"};
    EXPECT_FALSE(WriteErrorLogWithoutMemory(five));
    // A link put in the log's place is not written through.
    fs::remove(LogPath());
    const fs::path outside = dir.Write("outside.txt", "keep");
    fs::create_symlink(outside, LogPath());
    EXPECT_FALSE(WriteErrorLogWithoutMemory(lines));
    EXPECT_EQ(dir.Read("outside.txt"), "keep");
}

}  // namespace
