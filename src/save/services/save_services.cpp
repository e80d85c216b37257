#include "save/services/save_services.h"

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/random/game_random.h"
#include "save/replay/input_recorder.h"

namespace {

// The live recorder, kept with the rest of the game state. The replay's flags are kept with the
// input, whose update they steer (InputReplayFlags).
struct ReplayState {
    InputRecorder recorder;
};

ReplayState& Replay() {
    return Game().Part<ReplayState>();
}

}  // namespace

InputRecorder& LiveInputRecorder() {
    return Replay().recorder;
}

void ResetInputRecorder() {
    ReplayState& replay = Replay();
    if (!InputReplayFlags().mode) {
        replay.recorder = InputRecorder();
        return;
    }
    // A replay starts the game from the recorded random state.
    if (!replay.recorder.EntryValues.empty())
        GameRandom(kGameRandomSet, replay.recorder.EntryValues.front());
}

bool ReplayMode() {
    return InputReplayFlags().mode;
}
bool ReplayFinished() {
    return InputReplayFlags().finished;
}
void SetReplayMode(bool on) {
    InputReplayFlags().mode = on;
}
void SetReplayFinished(bool finished) {
    InputReplayFlags().finished = finished;
}

void RecordInputFrame(const std::array<uint8_t, 8>& flags) {
    Replay().recorder.RecordInputFrame(flags);
}

void PlayInputFrame(std::array<uint8_t, 8>& flags) {
    Replay().recorder.PlayInputFrame(flags, InputReplayFlags().finished);
}

int32_t PlayedReplayFrames() {
    return Replay().recorder.FramesPlayed;
}
