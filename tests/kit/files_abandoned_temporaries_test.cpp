// The temporary files that an atomic replace leaves when its process dies before the rename:
// removed beside the file they were made for, and no other file ever.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kit/files/atomic_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Sets the file's (or the link's own) times an hour back: a file left by a process that died
// before this one started.
void MakeOld(const fs::path& path) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(AbandonedTemporaries, OnlyTheDeadWritersTemporariesOfTheFileGo) {
    test_support::TempDir dir;
    const fs::path slot = dir.Write("Save/SaveData01.sav", "slot");
    const fs::path outside = dir.Write("outside.sav", "outside");
    MakeOld(slot);
    MakeOld(outside);
    struct Case {
        const char* name;
        bool removed;
    } cases[] = {
        {"SaveData01.sav.tmpAbC123", true},
        {"SaveData01.sav.tmp000000", true},
        {"SaveData01.sav.tmpAbC12", false},     // five characters
        {"SaveData01.sav.tmpAbC1234", false},   // seven
        {"SaveData01.sav.tmpAb-123", false},    // not a letter or digit
        {"SaveData01.sav.TMPAbC123", false},    // another mark
        {"SaveData01.sav.copy-AbC123", false},  // another writer's pattern
        {"SaveData02.sav.tmpAbC123", false},    // another slot's
        {"savedata01.sav.tmpAbC123", false},    // another name on a case-sensitive disk
        {"SaveData01.sav", false},              // the slot itself
    };
    for (const Case& c : cases) {
        if (std::string(c.name) != "SaveData01.sav") dir.Write("Save/" + std::string(c.name), "x");
        MakeOld(dir.path() / "Save" / c.name);
    }
    // Of the right pattern, but: written since this process started, locked by a living writer,
    // a link (to a file outside), a folder.
    dir.Write("Save/SaveData01.sav.tmpNew123", "x");
    const fs::path locked = dir.Write("Save/SaveData01.sav.tmpLock12", "x");
    MakeOld(locked);
    const int lock = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    fs::create_symlink(outside, dir.path() / "Save/SaveData01.sav.tmpLink12");
    MakeOld(dir.path() / "Save/SaveData01.sav.tmpLink12");
    fs::create_directory(dir.path() / "Save/SaveData01.sav.tmpDir123");
    MakeOld(dir.path() / "Save/SaveData01.sav.tmpDir123");

    EXPECT_EQ(kit::RemoveAbandonedTemporaries(slot.string()), 2);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(dir.path() / "Save" / c.name)), !c.removed)
            << c.name;
    for (const char* kept : {"SaveData01.sav.tmpNew123", "SaveData01.sav.tmpLock12",
                             "SaveData01.sav.tmpLink12", "SaveData01.sav.tmpDir123"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir.path() / "Save" / kept))) << kept;
    EXPECT_TRUE(fs::exists(outside));
    ::close(lock);
    // Once its writer is gone, the locked one goes too; the slot is named in another case.
    EXPECT_EQ(kit::RemoveAbandonedTemporaries((dir.path() / "save/savedata01.SAV").string()), 1);
    EXPECT_FALSE(fs::exists(locked));
}

}  // namespace
