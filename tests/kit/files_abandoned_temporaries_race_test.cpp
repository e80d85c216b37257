// A temporary's name can change hands while the clean-up looks at it: another writer may rename
// its fresh file over the name after the abandoned one was opened and before it is locked. The
// clean-up then removes nothing: the name is checked again under the lock.
//
// The moment between the open and the lock cannot be met from outside, so this test program
// takes the C library's flock: a call on the armed file renames the fresh file over its name
// first, then locks as the system does. Every other call only locks.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kit/files/atomic_file.h"
#include "support/old_file.h"
#include "support/temp_dir.h"

namespace {

struct RenameBeforeLock {
    bool armed = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string fresh;
    std::string name;
    bool renamed = false;
};

RenameBeforeLock race;

}  // namespace

int flock(int fd, int operation) noexcept {
    struct stat locked {};
    if (race.armed && ::fstat(fd, &locked) == 0 && locked.st_dev == race.device &&
        locked.st_ino == race.inode) {
        race.armed = false;
        race.renamed = std::rename(race.fresh.c_str(), race.name.c_str()) == 0;
    }
    return int(::syscall(SYS_flock, fd, operation));
}

namespace {

namespace fs = std::filesystem;

TEST(AbandonedTemporaries, AFreshFileRenamedOverTheNameBeforeTheLockStays) {
    test_support::TempDir dir;
    const fs::path slot = dir.Write("Save/SaveData01.sav", "slot");
    const fs::path abandoned = dir.Write("Save/SaveData01.sav.tmpOld123", "old");
    test_support::MakeOld(abandoned);
    const fs::path fresh = dir.Write("Save/fresh.part", "fresh");
    struct stat old {};
    ASSERT_EQ(::stat(abandoned.c_str(), &old), 0);
    race = {true, old.st_dev, old.st_ino, fresh.string(), abandoned.string(), false};

    EXPECT_EQ(kit::RemoveAbandonedTemporaries(slot.string()), 0);
    EXPECT_TRUE(race.renamed) << "the abandoned temporary was never locked";
    EXPECT_EQ(dir.Read("Save/SaveData01.sav.tmpOld123"), "fresh");
    race = {};
    // With nothing renamed in between, the same clean-up removes an abandoned temporary.
    const fs::path other = dir.Write("Save/SaveData01.sav.tmpOld456", "old");
    test_support::MakeOld(other);
    EXPECT_EQ(kit::RemoveAbandonedTemporaries(slot.string()), 1);
    EXPECT_FALSE(fs::exists(other));
}

}  // namespace
