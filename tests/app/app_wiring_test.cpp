// The player's wiring, made visible: after the same wiring that main() runs, every hook of every
// hook table is either wired or on the waiting list of hooks that wait for a subsystem not built
// yet (src/app/waiting_hooks.cpp).
//
// Taking a hook off the waiting list, when its subsystem is built:
//   1. wire it in the player's wiring (src/runtime/wiring/runtime_wiring.cpp, or the wiring
//   function of the
//      subsystem that runtime_wiring calls);
//   2. delete its line from src/app/waiting_hooks.cpp (one hook per line, grouped by the
//      subsystem it waits for; a group that empties goes too).
// WiringTest.EveryHookIsWiredOrWaits fails for a hook that is wired but still listed, and for
// one that is neither wired nor listed, naming each.
// A hook that stays a deliberate no-op is not left at its default: it is wired to a named
// function that says why it does nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/hook_census.h"
#include "core/errors/error_box.h"
#include "core/errors/pending_saves.h"
#include "kit/gfx/device_events.h"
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

TEST_F(WiringTest, EveryHookIsWiredOrWaits) {
    const WiringReport report = CheckWiring();
    EXPECT_TRUE(report.unexpected_defaults.empty())
        << "hooks left at their default that wait for nothing (wire them, or list them in "
           "src/app/waiting_hooks.cpp under the subsystem they wait for):\n"
        << Lines(report.unexpected_defaults);
    EXPECT_TRUE(report.wired_while_waiting.empty())
        << "hooks wired but still on the waiting list (delete their lines):\n"
        << Lines(report.wired_while_waiting);
    EXPECT_TRUE(report.unknown_waiting.empty()) << "names on the waiting list that are no hook:\n"
                                                << Lines(report.unknown_waiting);
}

// The list holds each hook once, and only for the subsystems that are not built yet.
TEST_F(WiringTest, WaitingListNamesEachHookOnceUnderAnUnbuiltSubsystem) {
    const std::set<std::string> unbuilt = {"pictures",
                                           "effects",
                                           "sound",
                                           "saves",
                                           "downloads",
                                           "debug window",
                                           "string and key input",
                                           "being mended"};
    std::set<std::string> seen;
    for (const WaitingHook& hook : WaitingHooks()) {
        EXPECT_TRUE(seen.insert(hook.name).second) << hook.name << " is listed twice";
        EXPECT_TRUE(unbuilt.count(hook.subsystem)) << hook.name << " waits for " << hook.subsystem;
    }
}

// Every table is walked, and every name is unique (a table prefix keeps the entries of two tables
// with one name apart).
TEST_F(WiringTest, CensusNamesEveryEntryOfEveryTableOnce) {
    const std::vector<std::string> names = AllHookNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const char* name : {"DeviceEvents.ReloadImages", "PendingSaves.Write", "ErrorBox.Wait"})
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
    report.unexpected_defaults = {"Hooks.A", "Hooks.B"};
    report.wired_while_waiting = {"Links.C"};
    report.unknown_waiting = {"Nowhere.D"};
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    PrintWiringReport(report, out);
    std::fclose(out);
    const std::string printed(text, size);
    std::free(text);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 4);
    for (const char* name : {"Hooks.A", "Hooks.B", "Links.C", "Nowhere.D"})
        EXPECT_NE(printed.find(name), std::string::npos) << name;
    EXPECT_FALSE(report.Clean());
    EXPECT_TRUE(WiringReport{}.Clean());
}

}  // namespace
