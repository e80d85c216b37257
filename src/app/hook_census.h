#pragma once

// The wiring census. A library reports upward, to the subsystems above it, only through a few
// named reports (the error box, the pending saves, the device events); their entries start as
// harmless defaults, and one the player's wiring forgets would quietly do nothing. The census
// walks every entry of every report and names those still at their default. The wiring test runs
// it after the player's real wiring; a debug build of the player runs it at every start.
//
// Hooks are named by the function that returns their table and the entry's name, as code
// reaches them: "PendingSaves.Write" is PendingSaves().Write, "ErrorBox.Draw" is
// ErrorBox().Draw.

#include <cstdio>
#include <string>
#include <vector>

// Every hook of every table, in table order.
std::vector<std::string> AllHookNames();
// The hooks that are still at their table's default (or empty) now.
std::vector<std::string> HooksAtDefault();
// Puts every hook of every table back to its default.
void ResetAllHookTables();

struct WiringReport {
    // Hooks still at their default: a forgotten wiring.
    std::vector<std::string> unwired;
    bool Clean() const { return unwired.empty(); }
};

// Reads the tables as they are now.
WiringReport CheckWiring();
// One line per finding, for the player's debug start; nothing when the report is clean.
void PrintWiringReport(const WiringReport& report, std::FILE* out);
