#pragma once

// What the save subsystem asks of subsystems that it does not reach through a service of
// their own. Each entry starts as a game without that subsystem would behave, and the runtime's
// wiring fills it in.

#include <functional>

struct SaveLinkTable {
    // Empties the sound manager's queue of delayed sound effects (a load starts without the
    // effects the previous game had queued).
    std::function<void()> ClearSeQueue = [] {};
};

SaveLinkTable& SaveLinks();
// Puts every link back to its default.
void ResetSaveLinks();
