#include "save/services/save_services.h"

#include "core/game_state.h"

namespace {
// The replay flags, kept with the rest of the game state.
struct ReplayFlags {
    bool mode = false;
    bool finished = false;
};
ReplayFlags& Flags() {
    return Game().Part<ReplayFlags>();
}
}  // namespace

void ResetSaveManager() {}
void FlushSaveSlots() {}
void SaveToSlot(int32_t, const std::string&) {}
bool LoadSlot(int32_t, bool, bool, const std::string&) {
    return false;
}
void ForgetSlot(const std::string&) {}

bool ReplayMode() {
    return Flags().mode;
}
bool ReplayFinished() {
    return Flags().finished;
}
void SetReplayMode(bool on) {
    Flags().mode = on;
}
void SetReplayFinished(bool finished) {
    Flags().finished = finished;
}
