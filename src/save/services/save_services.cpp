/*
 * Answers replay questions from the input replay flags and resets the live input recorder: outside
 * a replay it is cleared, and in a replay the game's random generator is set from the first
 * recorded entry value.
 */
#include "save/services/save_services.h"

#include "core/game_state.h"
#include "core/input/input_recorder.h"
#include "core/input/input_state.h"
#include "core/random/game_random.h"

void ResetInputRecorder() {
    InputRecorder& recorder = LiveInputRecorder();
    if (!InputReplayFlags().Mode) {
        recorder = InputRecorder();
        return;
    }
    // A replay starts the game from the recorded random state.
    if (!recorder.EntryValues.empty()) GameRandom(kGameRandomSet, recorder.EntryValues.front());
}

bool ReplayMode() {
    return InputReplayFlags().Mode;
}
bool ReplayFinished() {
    return InputReplayFlags().Finished;
}
void SetReplayMode(bool on) {
    InputReplayFlags().Mode = on;
}
void SetReplayFinished(bool finished) {
    InputReplayFlags().Finished = finished;
}

int32_t PlayedReplayFrames() {
    return LiveInputRecorder().FramesPlayed;
}
