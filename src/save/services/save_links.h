#pragma once

// What the save subsystem asks of subsystems that it does not reach through a service of
// their own. Each entry starts as a game without that subsystem would behave, and the runtime's
// wiring fills it in.

#include <cstdint>
#include <functional>

#include "core/stream/save_stream.h"

struct SaveLinkTable {
    // Empties the sound manager's queue of delayed sound effects (a load starts without the
    // effects the previous game had queued).
    std::function<void()> ClearSeQueue = [] {};
    // The pictures section of a save file. Without pictures a save holds an empty section, and
    // a section that holds pictures cannot be read: the file counts as damaged.
    std::function<bool(SaveStream& stream)> SavePicturesSection = [](SaveStream& stream) {
        stream.WriteInt16(0);
        return true;
    };
    std::function<bool(SaveStream& stream, bool into_live_game)> LoadPicturesSection =
        [](SaveStream& stream, bool) {
            int16_t count = 0;
            if (!stream.ReadInt16(count) || count < 0) return false;
            if (count > 0) stream.overrun = true;
            return count == 0;
        };
};

SaveLinkTable& SaveLinks();
// Puts every link back to its default.
void ResetSaveLinks();
