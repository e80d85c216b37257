// A module is loaded once per process: the first caller loads it, or a thread begun ahead of need;
// a caller that comes while the load is under way waits for it and is handed what it gave; a
// failure is kept, reported upward once and never tried again; memory that runs out in the load
// gives the module up on whichever thread loads it.

#include "kit/system/module_once.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

using kit::ModuleFailure;
using kit::ModuleName;
using kit::ModuleOnce;
using kit::ModuleTrouble;

// What the report upward was told, in order.
struct Reports {
    std::mutex mutex;
    std::vector<std::pair<ModuleName, ModuleTrouble>> told;
};

class ModuleOnceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::ModuleEvents().Unloadable = [this](ModuleName module, const ModuleFailure& failure) {
            const std::lock_guard<std::mutex> hold(reports_.mutex);
            reports_.told.emplace_back(module, failure.trouble);
        };
    }
    void TearDown() override { kit::ResetModuleEvents(); }

    std::vector<std::pair<ModuleName, ModuleTrouble>> Told() {
        const std::lock_guard<std::mutex> hold(reports_.mutex);
        return reports_.told;
    }

  private:
    Reports reports_;
};

const int kTable = 7;

// A load held at its start until the test lets it go, so that a second caller comes while it
// runs; counts its runs.
struct HeldLoad {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    int runs = 0;
};
HeldLoad held;

const void* LoadWhenReleased(ModuleFailure*) {
    std::unique_lock<std::mutex> hold(held.mutex);
    ++held.runs;
    held.entered = true;
    held.changed.notify_all();
    held.changed.wait(hold, [] { return held.released; });
    return &kTable;
}

TEST_F(ModuleOnceTest, ACallerThatComesDuringTheLoadWaitsForItAndItRunsOnce) {
    static constinit ModuleOnce once(ModuleName::kMidi, LoadWhenReleased);
    once.BeginLoading();
    {
        std::unique_lock<std::mutex> hold(held.mutex);
        held.changed.wait(hold, [] { return held.entered; });
    }
    // The load runs on its own thread; a second user asks now.
    std::atomic<bool> returned{false};
    const void* seen = nullptr;
    std::thread second([&] {
        seen = once.Table();
        returned = true;
    });
    // Begun again while it runs: nothing more.
    once.BeginLoading();
    EXPECT_FALSE(returned.load()) << "handed a table before the load ended";
    {
        const std::lock_guard<std::mutex> hold(held.mutex);
        held.released = true;
    }
    held.changed.notify_all();
    second.join();
    EXPECT_EQ(seen, &kTable);
    EXPECT_EQ(once.Table(), &kTable);
    EXPECT_EQ(once.Failure().trouble, ModuleTrouble::kNone);
    EXPECT_EQ(held.runs, 1);
    EXPECT_TRUE(Told().empty()) << "a module that loaded is not reported";
}

std::atomic<int> failed_runs{0};

const void* LoadThatFails(ModuleFailure* failure) {
    ++failed_runs;
    failure->trouble = ModuleTrouble::kLibraryMissing;
    failure->library = "libfluidsynth.so.3";
    return nullptr;
}

TEST_F(ModuleOnceTest, AFailureIsKeptAndReportedOnceAndNeverTriedAgain) {
    static constinit ModuleOnce once(ModuleName::kMovie, LoadThatFails);
    EXPECT_EQ(once.Table(), nullptr);
    EXPECT_EQ(once.Table(), nullptr);
    once.BeginLoading();
    EXPECT_EQ(once.Failure().trouble, ModuleTrouble::kLibraryMissing);
    EXPECT_EQ(once.Failure().library, "libfluidsynth.so.3");
    EXPECT_EQ(failed_runs.load(), 1);
    const std::vector<std::pair<ModuleName, ModuleTrouble>> told = {
        {ModuleName::kMovie, ModuleTrouble::kLibraryMissing}};
    EXPECT_EQ(Told(), told);
}

const void* LoadThatFindsNoFile(ModuleFailure* failure) {
    failure->trouble = ModuleTrouble::kFileMissing;
    return nullptr;
}

// Why a module is missing may be asked before its table: that asking loads it as the table does.
TEST_F(ModuleOnceTest, TheFailureAskedFirstLoadsTheModule) {
    static constinit ModuleOnce once(ModuleName::kTiff, LoadThatFindsNoFile);
    EXPECT_EQ(once.Failure().trouble, ModuleTrouble::kFileMissing);
    EXPECT_EQ(once.Table(), nullptr);
    const std::vector<std::pair<ModuleName, ModuleTrouble>> told = {
        {ModuleName::kTiff, ModuleTrouble::kFileMissing}};
    EXPECT_EQ(Told(), told);
}

const void* LoadThatRunsOutOfMemory(ModuleFailure* failure) {
    failure->reason = "half written";
    throw std::bad_alloc();
}

// On the thread begun for it (an exception leaving that thread would end the process) and on the
// caller's alike: the module counts as missing, for want of memory, and that is reported.
TEST_F(ModuleOnceTest, MemoryThatRunsOutInTheLoadGivesTheModuleUp) {
    static constinit ModuleOnce on_its_thread(ModuleName::kTiff, LoadThatRunsOutOfMemory);
    static constinit ModuleOnce on_the_callers(ModuleName::kHttp, LoadThatRunsOutOfMemory);
    on_its_thread.BeginLoading();
    for (ModuleOnce* once : {&on_its_thread, &on_the_callers}) {
        EXPECT_EQ(once->Table(), nullptr);
        EXPECT_EQ(once->Failure().trouble, ModuleTrouble::kOutOfMemory);
        EXPECT_EQ(once->Failure().reason, "") << "nothing of the broken load is kept";
    }
    const std::vector<std::pair<ModuleName, ModuleTrouble>> told = {
        {ModuleName::kTiff, ModuleTrouble::kOutOfMemory},
        {ModuleName::kHttp, ModuleTrouble::kOutOfMemory}};
    EXPECT_EQ(Told(), told);
}

const void* LoadThatTheLinkerRefusesForMemory(ModuleFailure* failure) {
    kit::LinkerRanOutOfMemory() = true;
    failure->trouble = ModuleTrouble::kNotLoaded;
    return nullptr;
}

const void* LoadThatTheLinkerRefusesThenRunsOutOfMemory(ModuleFailure*) {
    kit::LinkerRanOutOfMemory() = true;
    throw std::bad_alloc();
}

// The dynamic linker ran out of memory in the load: whether the load ends plainly or runs out of
// memory itself after, the report says so, and so does the failure kept. A load that runs out of
// memory in the player's own code alone does not.
TEST_F(ModuleOnceTest, TheLinkerRunningOutOfMemoryIsReported) {
    static constinit ModuleOnce plain(ModuleName::kMidi, LoadThatTheLinkerRefusesForMemory);
    static constinit ModuleOnce thrown(ModuleName::kMovie,
                                       LoadThatTheLinkerRefusesThenRunsOutOfMemory);
    static constinit ModuleOnce own(ModuleName::kTiff, LoadThatRunsOutOfMemory);
    const struct {
        const char* what;
        ModuleOnce* once;
        bool in_linker;
    } cases[] = {{"the player's own code", &own, false},
                 {"the linker, the load ending plainly", &plain, true},
                 {"the linker, the load running out of memory after", &thrown, true}};
    std::vector<bool> told;
    kit::ModuleEvents().Unloadable = [&told](ModuleName, const ModuleFailure& failure) {
        told.push_back(failure.linker_out_of_memory);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        EXPECT_EQ(c.once->Table(), nullptr);
        EXPECT_EQ(c.once->Failure().trouble, ModuleTrouble::kOutOfMemory);
        EXPECT_EQ(c.once->Failure().linker_out_of_memory, c.in_linker);
        EXPECT_EQ(told, std::vector<bool>{c.in_linker});
    }
    kit::LinkerRanOutOfMemory() = false;
}

const void* LoadThatFailsPlainly(ModuleFailure* failure) {
    failure->trouble = ModuleTrouble::kFileMissing;
    return nullptr;
}

// The report runs out of memory too: the thread goes on, and the module stays missing.
TEST_F(ModuleOnceTest, AReportThatRunsOutOfMemoryEndsNoThread) {
    static constinit ModuleOnce once(ModuleName::kMidi, LoadThatFailsPlainly);
    kit::ModuleEvents().Unloadable = [](ModuleName, const ModuleFailure&) {
        throw std::bad_alloc();
    };
    once.BeginLoading();
    EXPECT_EQ(once.Table(), nullptr);
    EXPECT_EQ(once.Failure().trouble, ModuleTrouble::kFileMissing);
}

}  // namespace
