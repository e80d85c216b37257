#pragma once

// The core's report upward that the game is about to end on an error the frame loop will not
// get past (memory ran out): the saves the game wrote to slots in memory must reach their files
// first. The saves sit above the core, so the runtime connects their flush here when it wires
// the game; the hook census checks that it did.

#include <functional>

struct PendingSavesReport {
    // Writes the save slots kept in memory to their files.
    std::function<void()> Write = [] {};
};

PendingSavesReport& PendingSaves();
// Puts the report back to its default, which writes nothing (the core keeps no saves).
void ResetPendingSaves();
