#include "core/errors/pending_saves.h"

PendingSavesReport& PendingSaves() {
    // Wiring between the libraries: it holds no game state.
    static PendingSavesReport report;
    return report;
}

void ResetPendingSaves() {
    PendingSaves() = PendingSavesReport{};
}
