#pragma once

// The wiring census. A library reports upward, to the subsystems above it, only through a few
// named reports (the error box, the pending saves, the device events); their entries start as
// harmless defaults, and one the player's wiring forgets would quietly do nothing. The census
// walks every entry of every report and names those still at their default, and the check compares
// them with the one list of hooks that wait for a subsystem not built yet (waiting_hooks.cpp). The
// wiring test runs it after the player's real wiring; a debug build of the player runs it at every
// start.
//
// Hooks are named by the function that returns their table and the entry's name, as code
// reaches them: "PendingSaves.Write" is PendingSaves().Write, "ErrorBox.Draw" is
// ErrorBox().Draw.

#include <cstdio>
#include <span>
#include <string>
#include <vector>

// A hook allowed to stay at its default until the subsystem it waits for is built.
struct WaitingHook {
    const char* subsystem;
    const char* name;
};

// The waiting list.
std::span<const WaitingHook> WaitingHooks();

// Every hook of every table, in table order.
std::vector<std::string> AllHookNames();
// The hooks that are still at their table's default (or empty) now.
std::vector<std::string> HooksAtDefault();
// Puts every hook of every table back to its default.
void ResetAllHookTables();

struct WiringReport {
    // At their default, and not on the waiting list: a forgotten wiring.
    std::vector<std::string> unexpected_defaults;
    // On the waiting list, yet wired: the line should leave the list.
    std::vector<std::string> wired_while_waiting;
    // On the waiting list, but no table has such a hook (a typo or a renamed hook).
    std::vector<std::string> unknown_waiting;
    bool Clean() const {
        return unexpected_defaults.empty() && wired_while_waiting.empty() &&
               unknown_waiting.empty();
    }
};

// Compares the tables as they are now with the waiting list.
WiringReport CheckWiring();
// One line per finding, for the player's debug start; nothing when the report is clean.
void PrintWiringReport(const WiringReport& report, std::FILE* out);
