#include <vector>

#include "core/game_state.h"
#include "save/services/save_services.h"

namespace {

// The recording kept with the rest of the game state: one byte per frame, flag i as bit i.
struct InputRecording {
    std::vector<uint8_t> frames;
    size_t played = 0;
};

InputRecording& Recording() {
    return Game().Part<InputRecording>();
}

}  // namespace

void ResetInputRecorder() {
    // A replay keeps the recording it plays; it starts again from its first frame.
    if (ReplayMode())
        Recording().played = 0;
    else
        Recording() = InputRecording{};
}

void RecordInputFrame(const std::array<uint8_t, 8>& flags) {
    uint8_t bits = 0;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i] != 0) bits |= static_cast<uint8_t>(1u << i);
    Recording().frames.push_back(bits);
}

void PlayInputFrame(std::array<uint8_t, 8>& flags) {
    InputRecording& recording = Recording();
    if (recording.played >= recording.frames.size()) {
        flags.fill(0);
        SetReplayFinished(true);
        return;
    }
    const uint8_t bits = recording.frames[recording.played++];
    for (size_t i = 0; i < flags.size(); ++i) flags[i] = (bits >> i) & 1u;
}

int32_t PlayedReplayFrames() {
    return static_cast<int32_t>(Recording().played);
}
