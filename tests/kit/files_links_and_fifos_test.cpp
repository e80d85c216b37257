// The files the player writes and reads beside the game, when something other than a regular
// file has the name: a link leading out of the folder is replaced and never written through, a
// FIFO or a device is refused at once and never waited on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/files/atomic_file.h"
#include "kit/files/host_files.h"
#include "kit/files/regular_file.h"
#include "kit/gfx/image_codec.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::vector<uint32_t> kPixels = {0xFF102030u, 0xFF405060u};

struct Writer {
    const char* name;
    std::function<bool(const std::string& path)> write;
    // False: the writer adds to what is there, and refuses a name that is no regular file.
    bool replaces;
};

const std::vector<Writer>& Writers() {
    static const std::vector<Writer> writers = {
        {"whole file", [](const std::string& p) { return kit::WriteWholeFile(p, "new"); }, true},
        {"atomic replace",
         [](const std::string& p) {
             const uint8_t bytes[] = {'n', 'e', 'w'};
             return kit::ReplaceFileAtomically(p, bytes);
         },
         true},
        {"png",
         [](const std::string& p) {
             return kit::WritePngFile(p, kit::PixelRows{kPixels.data(), 2, 1, 8, false});
         },
         true},
        {"jpeg",
         [](const std::string& p) {
             return kit::WriteJpegFile(p, kit::PixelRows{kPixels.data(), 2, 1, 8, false}, 90);
         },
         true},
        {"append", [](const std::string& p) { return kit::AppendToFile(p, "new"); }, false},
    };
    return writers;
}

bool IsRegularFileItself(const fs::path& path) {
    return fs::is_regular_file(fs::symlink_status(path));
}

TEST(PlayerFilesThroughLinks, ALinkLeadingOutIsReplacedAndWhatItLeadsToIsKept) {
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        test_support::TempDir dir;
        const fs::path outside = dir.Write("outside.txt", "keep");
        fs::create_directories(dir.path() / "Game");
        const fs::path name = dir.path() / "Game" / "file.out";
        fs::create_symlink(outside, name);
        EXPECT_EQ(writer.write(name.string()), writer.replaces);
        EXPECT_EQ(dir.Read("outside.txt"), "keep");
        if (writer.replaces) {
            EXPECT_TRUE(IsRegularFileItself(name));
            EXPECT_GT(fs::file_size(name), 0u);
        } else {
            EXPECT_TRUE(fs::is_symlink(name));
        }
    }
}

// The test holds the FIFO's reading end, so a writer that opened the name as a file would not
// wait but write into the FIFO: what arrives there shows it.
TEST(PlayerFilesThroughLinks, AFifoInPlaceIsNeverWrittenInto) {
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        test_support::TempDir dir;
        const fs::path name = dir.path() / "file.out";
        ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
        const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        EXPECT_EQ(writer.write(name.string()), writer.replaces);
        char byte = 0;
        EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes went into the FIFO";
        ::close(reader);
        if (writer.replaces) {
            EXPECT_TRUE(IsRegularFileItself(name));
        } else {
            EXPECT_TRUE(fs::is_fifo(name));
        }
    }
}

TEST(RegularFileRead, OnlyARegularFileIsReadAndNoneWaitsForAWriter) {
    test_support::TempDir dir;
    dir.Write("ten.txt", "0123456789");
    fs::create_directories(dir.path() / "folder");
    // No writer ever opens this FIFO: an open that waited for one would never return.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
    fs::create_symlink(dir.path() / "ten.txt", dir.path() / "link.txt");
    struct Case {
        std::string path;
        uint64_t max_bytes;
        kit::OverLimit over;
        kit::RegularFileRead result;
        std::string bytes;
    };
    const std::string d = dir.path().string() + "/";
    const Case cases[] = {
        {d + "ten.txt", 10, kit::OverLimit::kRefuse, kit::RegularFileRead::kRead, "0123456789"},
        {d + "ten.txt", 9, kit::OverLimit::kRefuse, kit::RegularFileRead::kTooLarge, ""},
        {d + "ten.txt", 4, kit::OverLimit::kReadHead, kit::RegularFileRead::kRead, "0123"},
        // Reading through a link is harmless: only writes must not follow one.
        {d + "link.txt", 10, kit::OverLimit::kRefuse, kit::RegularFileRead::kRead, "0123456789"},
        {d + "missing.txt", 10, kit::OverLimit::kRefuse, kit::RegularFileRead::kMissing, ""},
        {d + "folder", 10, kit::OverLimit::kRefuse, kit::RegularFileRead::kNotAFile, ""},
        {d + "fifo", 10, kit::OverLimit::kRefuse, kit::RegularFileRead::kNotAFile, ""},
        {"/dev/zero", 10, kit::OverLimit::kReadHead, kit::RegularFileRead::kNotAFile, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<uint8_t> bytes = {'o', 'l', 'd'};
        EXPECT_EQ(kit::ReadRegularFile(c.path, c.max_bytes, c.over, bytes), c.result);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
    }
}

}  // namespace
