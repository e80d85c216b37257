// The temporary file a download writes before it renames it over its target: players killed
// while they downloaded leave theirs behind, and a later download of the same target takes away
// those whose writers are gone, however many there are, and no other file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/download/atomic_file.h"
#include "support/old_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::MakeOld;

void Leave(const fs::path& path) {
    std::ofstream(path) << "left behind";
    MakeOld(path);
}

bool Exists(const fs::path& path) {
    return fs::exists(fs::symlink_status(path));
}

std::vector<std::string> EveryTemporaryName(const std::string& target_name) {
    std::vector<std::string> names = {target_name + "_tmp"};
    for (int n = 1; n < 100; ++n) names.push_back(target_name + "_tmp" + std::to_string(n));
    return names;
}

// Every name the download tries is taken by a killed player's file: they go, and the download
// writes under the first.
TEST(DownloadTemporaries, TheTemporariesOfKilledWritersGoWhenTheyTakeTheFirstName) {
    test_support::TempDir dir;
    const fs::path target = dir.path() / "got.txt";
    for (const std::string& name : EveryTemporaryName("got.txt")) Leave(dir.path() / name);
    const fs::path outside = dir.Write("outside.txt", "outside");
    struct Case {
        const char* name;
        bool removed;
    } cases[] = {
        {"got.txt_tmp100", false},     // a name never tried
        {"got.txt_tmp01", false},      // a number written otherwise
        {"got.txt_tmp0", false},       //
        {"got.txt_tmpx", false},       // no number
        {"got.txt_tmp-1", false},      //
        {"got.txt.tmpAbC123", false},  // the atomic replace's own kind, not a download's
        {"Got.txt_tmp", false},        // another name on a case-sensitive disk
        {"other.txt_tmp", false},      // another target's
        {"got.txt", false},            // the target itself
    };
    for (const Case& c : cases) Leave(dir.path() / c.name);
    // Of a tried name, but a FIFO, a folder, a link (to a file outside), written since this
    // process started, or locked by a living writer.
    const std::vector<std::string> kept = {"got.txt_tmp95", "got.txt_tmp96", "got.txt_tmp97",
                                           "got.txt_tmp98", "got.txt_tmp99"};
    for (const std::string& name : kept) fs::remove(dir.path() / name);
    ASSERT_EQ(::mkfifo((dir.path() / "got.txt_tmp95").c_str(), 0644), 0);
    fs::create_directory(dir.path() / "got.txt_tmp96");
    fs::create_symlink(outside, dir.path() / "got.txt_tmp97");
    for (const char* name : {"got.txt_tmp95", "got.txt_tmp96", "got.txt_tmp97"})
        MakeOld(dir.path() / name);
    std::ofstream(dir.path() / "got.txt_tmp98") << "new";
    Leave(dir.path() / "got.txt_tmp99");
    const int lock = ::open((dir.path() / "got.txt_tmp99").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    AtomicFile file;
    ASSERT_TRUE(file.Create(target.string()));
    EXPECT_EQ(file.temp_path(), target.string() + "_tmp");
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit());
    ::close(lock);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    for (const std::string& name : EveryTemporaryName("got.txt")) {
        const bool stays = std::find(kept.begin(), kept.end(), name) != kept.end();
        EXPECT_EQ(Exists(dir.path() / name), stays) << name;
    }
    for (const Case& c : cases) EXPECT_EQ(Exists(dir.path() / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(outside));
}

// The temporaries are looked for only when the first name is taken: a download whose first name
// is free leaves the others (of a player killed while another one's download ran) for later.
TEST(DownloadTemporaries, AFreeFirstNameIsTakenWithoutLookingFurther) {
    test_support::TempDir dir;
    Leave(dir.path() / "got.txt_tmp1");
    AtomicFile file;
    ASSERT_TRUE(file.Create((dir.path() / "got.txt").string()));
    EXPECT_EQ(file.temp_path(), (dir.path() / "got.txt_tmp").string());
    EXPECT_TRUE(fs::exists(dir.path() / "got.txt_tmp1"));
}

// A download's temporary is locked while it is written, so that the clean-up of another player
// downloading the same target leaves it; once it is closed, it is no longer.
TEST(DownloadTemporaries, ATemporaryIsLockedWhileItIsWritten) {
    test_support::TempDir dir;
    AtomicFile file;
    ASSERT_TRUE(file.Create((dir.path() / "got.txt").string()));
    ASSERT_TRUE(file.Write("part", 4));
    const int other = ::open(file.temp_path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    errno = 0;
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

}  // namespace
