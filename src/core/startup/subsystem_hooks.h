#pragma once

// What is left of the table through which the lower libraries once reached the subsystems above
// them: the calls that code below a subsystem (the interpreter's commands and system values, the
// map and the saves) still makes upward. The start-
// up, the frame loop and the shut-down call the subsystems directly (src/runtime/). The player's
// wiring fills every entry (runtime/wiring/runtime_wiring), and the hook census checks that it
// did; each entry starts as a no-op. An entry goes once its last caller calls the subsystem
// itself or reports through a named report of its own header.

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

    // --- Sound ------------------------------------------------------------------------------
    // Releases every sound of the manager and resets its fields, keeping the output as it is
    // (the test-play data reload).
    std::function<void()> ResetSoundManager = [] {};
    // System values 95 to 98, 100 and 101: the write's effect on the playing music (`live`: the
    // value is written to the live SystemState), and the read of 96 and 98 (pitch percents).
    std::function<void(int32_t x, int32_t value, bool live)> WriteSoundValue = [](int32_t, int32_t,
                                                                                  bool) {};
    std::function<int32_t(int32_t x)> ReadSoundValue = [](int32_t) { return 100; };

    // --- Downloads --------------------------------------------------------------------------
    std::function<void()> CancelDownload = [] {};

    // --- Input --------------------------------------------------------------------------------
    std::function<void()> UpdateInput = [] {};
};

SubsystemHooks& Hooks();
// Puts every hook back to its default.
void ResetHooks();
