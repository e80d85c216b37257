// The temporary files that an atomic replace leaves when its process dies before the rename:
// removed beside the file they were made for, and no other file ever.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/files/atomic_file.h"
#include "support/old_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::MakeOld;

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

// Only a name that lstat showed to be a regular file is opened: opening a device or a FIFO can
// act on it (a FIFO's writer is woken, a device's driver runs), and none of them is a writer's
// temporary anyway. The opens in the folder are watched while the temporaries are removed; a
// FIFO, a folder and a link of a temporary's name stay, and only the regular files are opened.
TEST(AbandonedTemporaries, NothingButRegularFilesIsOpenedAndTheOthersStay) {
    test_support::TempDir dir;
    const fs::path folder = dir.path() / "Save";
    const fs::path slot = dir.Write("Save/SaveData01.sav", "slot");
    const fs::path outside = dir.Write("outside.sav", "outside");
    dir.Write("Save/SaveData01.sav.tmpFile12", "x");
    ASSERT_EQ(::mkfifo((folder / "SaveData01.sav.tmpFifo12").c_str(), 0644), 0);
    fs::create_directory(folder / "SaveData01.sav.tmpDir123");
    fs::create_symlink(outside, folder / "SaveData01.sav.tmpLink12");
    for (const char* name : {"SaveData01.sav.tmpFile12", "SaveData01.sav.tmpFifo12",
                             "SaveData01.sav.tmpDir123", "SaveData01.sav.tmpLink12"})
        MakeOld(folder / name);

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_OPEN), 0);
    EXPECT_EQ(kit::RemoveAbandonedTemporaries(slot.string()), 1);
    std::vector<std::string> opened;
    alignas(inotify_event) char events[8192];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0) opened.emplace_back(event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    EXPECT_EQ(opened, std::vector<std::string>{"SaveData01.sav.tmpFile12"});
    EXPECT_FALSE(fs::exists(folder / "SaveData01.sav.tmpFile12"));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder / "SaveData01.sav.tmpFifo12")));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder / "SaveData01.sav.tmpDir123")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "SaveData01.sav.tmpLink12")));
    EXPECT_TRUE(fs::exists(outside));
}

// The atomic replace holds the lock on its temporary while it writes the bytes, which is what
// keeps another process's clean-up away from it. A child process writes a body of many pieces;
// once part of it is in the temporary, the child is stopped there and the lock is tried.
TEST(AbandonedTemporaries, TheAtomicReplaceLocksItsTemporaryWhileItWrites) {
    test_support::TempDir dir;
    const fs::path target = dir.path() / "slot.sav";
    const std::vector<uint8_t> body(size_t(64) << 20, 7);
    bool caught_writing = false;
    for (int attempt = 0; attempt < 20 && !caught_writing; ++attempt) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) _exit(kit::ReplaceFileAtomically(target.string(), body) ? 0 : 1);
        fs::path temporary;
        int status = 0;
        bool ended = false;
        while (!caught_writing) {
            if (::waitpid(writer, &status, WNOHANG) == writer) {
                ended = true;
                break;
            }
            for (const auto& entry : fs::directory_iterator(dir.path())) {
                if (entry.path().filename().string().starts_with("slot.sav.tmp"))
                    temporary = entry.path();
            }
            struct stat seen {};
            if (temporary.empty() || ::stat(temporary.c_str(), &seen) != 0 || seen.st_size == 0 ||
                size_t(seen.st_size) >= body.size())
                continue;
            ::kill(writer, SIGSTOP);
            // Stopped with part of the body written: the writer is still inside its writes.
            if (::stat(temporary.c_str(), &seen) != 0 || size_t(seen.st_size) >= body.size()) {
                ::kill(writer, SIGCONT);
                continue;
            }
            caught_writing = true;
            const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            errno = 0;
            EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the temporary is not locked";
            EXPECT_EQ(errno, EWOULDBLOCK);
            ::close(fd);
            ::kill(writer, SIGCONT);
        }
        if (!ended) ::waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(caught_writing) << "the writer was never seen in the middle of its writes";
    EXPECT_EQ(fs::file_size(target), body.size());
}

}  // namespace
