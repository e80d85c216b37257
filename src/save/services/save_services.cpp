#include "save/services/save_services.h"

#include "core/game_state.h"
#include "core/random/game_random.h"
#include "save/replay/input_recorder.h"
#include "save/services/save_links.h"

namespace {

// The live recorder and the replay flags, kept with the rest of the game state.
struct ReplayState {
    InputRecorder recorder;
    bool mode = false;
    bool finished = false;
};

ReplayState& Replay() {
    return Game().Part<ReplayState>();
}

}  // namespace

SaveLinkTable& SaveLinks() {
    // Wiring between the libraries, like the frame loop's hooks: it holds no game state.
    static SaveLinkTable links;
    return links;
}

void ResetSaveLinks() {
    SaveLinks() = SaveLinkTable{};
}

InputRecorder& LiveInputRecorder() {
    return Replay().recorder;
}

void ResetInputRecorder() {
    ReplayState& replay = Replay();
    if (!replay.mode) {
        replay.recorder = InputRecorder();
        return;
    }
    // A replay starts the game from the recorded random state.
    if (!replay.recorder.EntryValues.empty())
        GameRandom(kGameRandomSet, replay.recorder.EntryValues.front());
}

bool ReplayMode() {
    return Replay().mode;
}
bool ReplayFinished() {
    return Replay().finished;
}
void SetReplayMode(bool on) {
    Replay().mode = on;
}
void SetReplayFinished(bool finished) {
    Replay().finished = finished;
}

void RecordInputFrame(const std::array<uint8_t, 8>& flags) {
    Replay().recorder.RecordInputFrame(flags);
}

void PlayInputFrame(std::array<uint8_t, 8>& flags) {
    ReplayState& replay = Replay();
    replay.recorder.PlayInputFrame(flags, replay.finished);
}

int32_t PlayedReplayFrames() {
    return Replay().recorder.FramesPlayed;
}
