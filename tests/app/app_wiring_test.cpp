// The player's wiring, made visible: after the same wiring that main() runs, every named report
// upward is wired. A report that stays a deliberate no-op is not left at its default: it is wired
// to a named function that says why it does nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/hook_census.h"
#include "core/errors/error_box.h"
#include "core/errors/out_of_memory.h"
#include "core/errors/pending_saves.h"
#include "interpreter/interpreter/event_world.h"
#include "interpreter/variables/live_world.h"
#include "kit/gfx/device_events.h"
#include "kit/system/module_once.h"
#include "runtime/wiring/game_event_world.h"
#include "runtime/wiring/game_live_world.h"
#include "runtime/wiring/runtime_wiring.h"

namespace {

std::string Lines(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += "  " + name + "\n";
    return text;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class WiringTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetAllHookTables();
        WireSubsystems();
    }
    void TearDown() override { ResetAllHookTables(); }
};

TEST_F(WiringTest, EveryReportIsWired) {
    const WiringReport report = CheckWiring();
    EXPECT_TRUE(report.unwired.empty())
        << "reports left at their default (wire them in runtime/wiring/runtime_wiring.cpp):\n"
        << Lines(report.unwired);
}

// Without the game's world the interpreters would run as if no map were set up.
TEST_F(WiringTest, TheInterpretersActInTheGamesWorld) {
    ConnectEventWorld(nullptr);
    WireSubsystems();
    EXPECT_EQ(&TheEventWorld(), &GameEventWorld());
}

// Without it the system values and strings would read and move no map view, font or picture.
TEST_F(WiringTest, TheSystemValuesActInTheGamesWorld) {
    ConnectLiveWorld(nullptr);
    WireSubsystems();
    EXPECT_EQ(&TheLiveWorld(), &GameLiveWorld());
}

// Every table is walked, and every name is unique (a table prefix keeps the entries of two tables
// with one name apart).
TEST_F(WiringTest, CensusNamesEveryEntryOfEveryTableOnce) {
    const std::vector<std::string> names = AllHookNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const char* name : {"DeviceEvents.ReloadImages", "PendingSaves.Write", "ErrorBox.Wait",
                             "ModuleEvents.Unloadable", "NoticeEvents.Say"})
        EXPECT_TRUE(Contains(names, name)) << name;
}

void DoNothing() {}

// The census tells a default from a wiring: a hook put back to the no-op its table declares, or
// emptied, is found; a wrapped default, a plain function, or a working service that a table's
// own reset puts in (the error box drawn over the kit) is not.
TEST_F(WiringTest, CensusTellsDefaultsFromWiring) {
    struct Case {
        std::string hook;
        std::function<void()> change;
        bool at_default;
    };
    const std::vector<Case> cases = {
        {"DeviceEvents.ReloadImages",
         [] { kit::DeviceEvents().ReloadImages = kit::DeviceEventsReport{}.ReloadImages; }, true},
        {"DeviceEvents.ReloadImages", [] { kit::ResetDeviceEvents(); }, true},
        {"PendingSaves.Write", [] { PendingSaves().Write = nullptr; }, true},
        {"ErrorBox.Draw", [] { ResetErrorBox(); }, false},
        {"PendingSaves.Write", [] { PendingSaves().Write = [] {}; }, false},
        {"PendingSaves.Write", [] { ResetPendingSaves(); }, true},
        {"PendingSaves.Write",
         [] {
             ResetPendingSaves();
             PendingSaves().Write = [previous = PendingSaves().Write] { previous(); };
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        ResetAllHookTables();
        WireSubsystems();
        ASSERT_FALSE(Contains(HooksAtDefault(), c.hook)) << "wired by the player";
        c.change();
        EXPECT_EQ(Contains(HooksAtDefault(), c.hook), c.at_default);
    }
}

// A module the dynamic linker ran out of memory on may have left the linker's lock held for good:
// the player ends as for memory gone, rather than wait forever at its next library. A module that
// ran out of memory in the player's own code alone is said, and the game goes on.
TEST_F(WiringTest, AModuleTheLinkerRanOutOfMemoryOnEndsTheGame) {
    PrepareOutOfMemoryExit();
    kit::ModuleFailure failure;
    failure.trouble = kit::ModuleTrouble::kOutOfMemory;
    failure.file = "pelta-midi.so";
    EXPECT_EXIT(
        {
            kit::ModuleEvents().Unloadable(kit::ModuleName::kMidi, failure);
            std::_Exit(7);
        },
        testing::ExitedWithCode(7), "MIDI");
    failure.linker_out_of_memory = true;
    EXPECT_EXIT(kit::ModuleEvents().Unloadable(kit::ModuleName::kMidi, failure),
                testing::ExitedWithCode(1), "MIDI[^\n]*\n.+");
}

// The census only reads the tables.
TEST_F(WiringTest, CensusKeepsTheWiring) {
    PendingSaves().Write = DoNothing;
    (void)CheckWiring();
    ASSERT_NE(PendingSaves().Write.target<void (*)()>(), nullptr);
    EXPECT_EQ(*PendingSaves().Write.target<void (*)()>(), &DoNothing);
}

// A report names each finding on a line of its own.
TEST(WiringReportTest, PrintsOneLinePerFinding) {
    WiringReport report;
    report.unwired = {"ErrorBox.Draw", "PendingSaves.Write"};
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    PrintWiringReport(report, out);
    std::fclose(out);
    const std::string printed(text, size);
    std::free(text);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2);
    for (const char* name : {"ErrorBox.Draw", "PendingSaves.Write"})
        EXPECT_NE(printed.find(name), std::string::npos) << name;
    EXPECT_FALSE(report.Clean());
    EXPECT_TRUE(WiringReport{}.Clean());
}

// The reset puts back what the wiring set: every hook is at its table's default again, but for
// the error box's, whose reset puts in its working service over the kit.
TEST_F(WiringTest, TheResetPutsBackEveryWiredHook) {
    ResetAllHookTables();
    const std::vector<std::string> at_default = HooksAtDefault();
    for (const std::string& name : AllHookNames()) {
        if (name.rfind("ErrorBox.", 0) == 0) continue;
        EXPECT_TRUE(Contains(at_default, name)) << name << " kept its wiring";
    }
}

// A report the wiring forgets is named.
TEST_F(WiringTest, AForgottenReportIsNamed) {
    ResetPendingSaves();
    EXPECT_EQ(CheckWiring().unwired, std::vector<std::string>{"PendingSaves.Write"});
}

}  // namespace
