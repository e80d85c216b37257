// Appending to a file the player keeps (its error log): the bytes go at the end of the file
// itself, in one write, and the bytes already there are never written again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kit/files/host_files.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

ino_t InodeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The file held open before the appends sees them only when they went into the file itself: a
// file written anew and renamed over the name would leave it the old bytes. (A second name would
// see them too, but a file with a second name is refused.)
TEST(AppendToFile, GoesIntoTheFileItselfAndLeavesItsBytesAsTheyWere) {
    test_support::TempDir dir;
    const fs::path log = dir.Write("Game/Log.txt", "first\r\r\n");
    const int held = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const fs::path witness = "/proc/self/fd/" + std::to_string(held);
    const ino_t inode = InodeOf(log);
    std::string expected = "first\r\r\n";
    const std::string lines[] = {"", "é", std::string(300, 'w'), std::string("nul\0byte", 8),
                                 "last"};
    for (const std::string& line : lines) {
        ASSERT_TRUE(kit::AppendToFile((dir.path() / "game/LOG.txt").string(), line + "\n"));
        expected += line + "\n";
    }
    EXPECT_EQ(dir.Read("Game/Log.txt"), expected);
    EXPECT_EQ(test_support::ReadIfThere(witness), expected);
    EXPECT_EQ(InodeOf(log), inode);
    ::close(held);
}

// A missing file is made, and the name lookup, which had already found the folder without it,
// finds it at once under any case.
TEST(AppendToFile, MakesAMissingFileThatLookupsThenFind) {
    test_support::TempDir dir;
    dir.Write("Game/Other.txt", "x");
    const std::string folder = (dir.path() / "Game").string();
    EXPECT_FALSE(kit::PathExists(folder + "/New.txt"));
    ASSERT_TRUE(kit::AppendToFile(folder + "/New.txt", "made"));
    EXPECT_TRUE(kit::PathExists(folder + "/NEW.TXT"));
    EXPECT_EQ(dir.Read("Game/New.txt"), "made");
    EXPECT_FALSE(kit::AppendToFile(folder + "/Missing/New.txt", "x"));
}

TEST(AppendToHostFile, WritesItsPiecesInOrderAndRefusesMoreThanItTakes) {
    test_support::TempDir dir;
    const fs::path file = dir.Write("log.txt", "0");
    const std::string_view pieces[] = {"a", "", "bc", "\r\r\n"};
    ASSERT_TRUE(kit::AppendToHostFile(file.c_str(), pieces));
    EXPECT_EQ(dir.Read("log.txt"), "0abc\r\r\n");
    std::vector<std::string_view> too_many(kit::kAppendPiecesMax + 1, "z");
    EXPECT_FALSE(kit::AppendToHostFile(file.c_str(), too_many));
    too_many.pop_back();
    EXPECT_TRUE(kit::AppendToHostFile(file.c_str(), too_many));
    EXPECT_EQ(dir.Read("log.txt"), "0abc\r\r\n" + std::string(kit::kAppendPiecesMax, 'z'));
    // A link in its place is not followed, and a second name of another file (a hard link) is
    // not written through either.
    const fs::path outside = dir.Write("outside.txt", "keep");
    fs::create_symlink(outside, dir.path() / "link.txt");
    EXPECT_FALSE(kit::AppendToHostFile((dir.path() / "link.txt").c_str(), pieces));
    fs::create_hard_link(outside, dir.path() / "hard.txt");
    EXPECT_FALSE(kit::AppendToHostFile((dir.path() / "hard.txt").c_str(), pieces));
    EXPECT_EQ(dir.Read("outside.txt"), "keep");
}

// Two writers adding lines at once: each line, its pieces included, arrives whole, since it goes
// in one write at the file's end.
TEST(AppendToHostFile, LinesOfWritersAtOnceNeverMix) {
    test_support::TempDir dir;
    const fs::path file = dir.path() / "log.txt";
    constexpr int kLines = 3000;
    auto writer = [&](char letter, size_t length) {
        const std::string line(length, letter);
        const std::string_view body(line);
        const std::string_view pieces[] = {body.substr(0, length / 3), body.substr(length / 3),
                                           "\r\r\n"};
        for (int i = 0; i < kLines; ++i) kit::AppendToHostFile(file.c_str(), pieces);
    };
    std::thread a(writer, 'a', 37);
    std::thread b(writer, 'b', 101);
    a.join();
    b.join();
    const std::string all = dir.Read("log.txt");
    int a_lines = 0, b_lines = 0;
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find("\r\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = all.substr(start, end - start);
        if (line == std::string(37, 'a'))
            ++a_lines;
        else if (line == std::string(101, 'b'))
            ++b_lines;
        else
            FAIL() << "a mixed line at byte " << start << ": " << line;
        start = end + 3;
    }
    EXPECT_EQ(a_lines, kLines);
    EXPECT_EQ(b_lines, kLines);
}

}  // namespace
