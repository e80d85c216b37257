#pragma once

// What is left of the table through which the lower libraries once reached the subsystems above
// them: the calls that code below a subsystem (the interpreter's commands, the map and the saves)
// still makes upward. The start-up, the frame loop and the shut-down call the subsystems directly
// (src/runtime/). The player's wiring fills every entry (runtime/wiring/runtime_wiring), and the
// hook census checks that it did; each entry starts as a no-op. An entry goes once its last caller
// calls the subsystem itself or reports through a named report of its own header.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile/data_file.h"

struct GameSettingsView;

struct SubsystemHooks {
    // --- Game data files -------------------------------------------------------------------
    // Rebuilds the system and user databases and, unless `mode` is non-zero, the variable
    // database, from their files.

    // --- Screen presentation -----------------------------------------------------------------
    std::function<void(int mode)> SetMaskEnabled = [](int) {};

    // --- Input --------------------------------------------------------------------------------
    std::function<void()> UpdateInput = [] {};
};

SubsystemHooks& Hooks();
// Puts every hook back to its default.
void ResetHooks();
