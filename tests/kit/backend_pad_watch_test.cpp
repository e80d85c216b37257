#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "kit/backend/pad_watch.h"
#include "support/no_new_threads.h"
#include "support/temp_dir.h"

namespace {

using kit::DeviceFolderWatch;
using kit::PadLookSchedule;

// Waits for the watch to report a change, for at most ten seconds (a loaded machine delays the
// watching thread, never by that much).
bool ChangeSeen(DeviceFolderWatch& watch) {
    for (int i = 0; i < 1000; ++i) {
        if (watch.TakeChange()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The reads of events that look at the pads, out of `reads` made with `pad_open` and no change.
int LooksOutOf(PadLookSchedule& schedule, int reads, bool pad_open) {
    int looks = 0;
    for (int i = 0; i < reads; ++i) looks += schedule.Due(pad_open, false) ? 1 : 0;
    return looks;
}

TEST(PadLookSchedule, LooksForAWhileAfterTheStartAndAfterEachChangeOnly) {
    constexpr int kWindow = PadLookSchedule::kLooksAfterChange;
    PadLookSchedule schedule(true);
    // The pads present at the start are found in the first reads.
    EXPECT_EQ(LooksOutOf(schedule, kWindow + 500, false), kWindow);
    // A change in the device folders (a pad plugged in) opens the window again, counted from it.
    EXPECT_TRUE(schedule.Due(false, true));
    EXPECT_EQ(LooksOutOf(schedule, kWindow + 500, false), kWindow - 1);
    // A change in the middle of the window starts it again.
    EXPECT_EQ(LooksOutOf(schedule, 10, false), 0);
    EXPECT_TRUE(schedule.Due(false, true));
    EXPECT_EQ(LooksOutOf(schedule, 100, false), 100);
    EXPECT_TRUE(schedule.Due(false, true));
    EXPECT_EQ(LooksOutOf(schedule, kWindow + 500, false), kWindow - 1);
}

TEST(PadLookSchedule, LooksAtEveryReadWhileAPadIsOpenOrTheFoldersAreUnwatched) {
    struct Case {
        bool watching;
        bool pad_open;
        int looks;  // out of 1,000 reads after the first window
    };
    for (const Case& c : {Case{true, true, 1000}, Case{false, false, 1000}, Case{false, true, 1000},
                          Case{true, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "watching " << c.watching << ", pad " << c.pad_open);
        PadLookSchedule schedule(c.watching);
        LooksOutOf(schedule, PadLookSchedule::kLooksAfterChange, false);
        EXPECT_EQ(LooksOutOf(schedule, 1000, c.pad_open), c.looks);
    }
    // A pad's reads do not use up the window after a change: once it is gone, the window
    // that was left still runs.
    PadLookSchedule schedule(true);
    LooksOutOf(schedule, PadLookSchedule::kLooksAfterChange - 5, false);
    LooksOutOf(schedule, 1000, true);
    EXPECT_EQ(LooksOutOf(schedule, 100, false), 5);
}

TEST(DeviceFolderWatch, SeesEntriesMadeChangedAndRemoved) {
    test_support::TempDir folder;
    DeviceFolderWatch watch({folder.path().string()});
    ASSERT_TRUE(watch.Watching());
    EXPECT_FALSE(watch.TakeChange());
    const std::filesystem::path device = folder.Write("event3", "");
    EXPECT_TRUE(ChangeSeen(watch)) << "made";
    std::filesystem::permissions(device, std::filesystem::perms::owner_read);
    EXPECT_TRUE(ChangeSeen(watch)) << "rights changed";
    std::filesystem::remove(device);
    EXPECT_TRUE(ChangeSeen(watch)) << "removed";
}

// The input folder comes with the first input device: a folder missing at the start is watched
// once another watched folder saw it made.
TEST(DeviceFolderWatch, WatchesAFolderMadeAfterTheStart) {
    test_support::TempDir folder;
    const std::filesystem::path input = folder.path() / "input";
    DeviceFolderWatch watch({folder.path().string(), input.string()});
    ASSERT_TRUE(watch.Watching());
    std::filesystem::create_directory(input);
    EXPECT_TRUE(ChangeSeen(watch)) << "the folder made";
    folder.Write("input/event0", "");
    EXPECT_TRUE(ChangeSeen(watch)) << "an entry made in it";
}

// Without its thread the watch would never report a change, and a pad plugged in would go
// unseen: it reports that it is not watching (so SDL looks at every read) and says why.
TEST(DeviceFolderWatch, WithoutAThreadWatchesNothingAndSaysSo) {
    test_support::TempDir folder;
    testing::internal::CaptureStderr();
    bool watching = true;
    {
        test_support::NoNewThreads refused;
        DeviceFolderWatch watch({folder.path().string()});
        watching = watch.Watching();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(watching);
    EXPECT_NE(said.find("pelta: no thread could be made; game pads are looked for at every frame"),
              std::string::npos)
        << said;
}

// Entries of a folder of /proc/self: the process's open descriptors, or its threads.
int EntriesOf(const char* folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

// A backend made and dropped again (tests, a restart of the window system) leaves no thread
// and no descriptor of its watch behind.
TEST(DeviceFolderWatch, EndsItsThreadAndClosesItsDescriptors) {
    test_support::TempDir folder;
    const int descriptors = EntriesOf("/proc/self/fd");
    const int threads = EntriesOf("/proc/self/task");
    {
        DeviceFolderWatch watch({folder.path().string()});
        ASSERT_TRUE(watch.Watching());
        EXPECT_EQ(EntriesOf("/proc/self/task"), threads + 1);
    }
    EXPECT_EQ(EntriesOf("/proc/self/fd"), descriptors);
    // A joined thread leaves the process's list a moment after the join returns.
    for (int i = 0; i < 1000 && EntriesOf("/proc/self/task") > threads; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(EntriesOf("/proc/self/task"), threads);
}

TEST(DeviceFolderWatch, WatchesNothingWhereNoFolderIs) {
    test_support::TempDir folder;
    DeviceFolderWatch watch({(folder.path() / "none").string()});
    EXPECT_FALSE(watch.Watching());
    EXPECT_FALSE(watch.TakeChange());
}

}  // namespace
