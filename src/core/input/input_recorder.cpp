#include "core/input/input_recorder.h"

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "core/random/game_random.h"
#include "core/stream/save_stream.h"
#include "messages/message_dictionary.h"

namespace {

// Seed checks near the start of a recording are not compared: the game may still be drawing
// numbers its start needs before the recorded play begins.
constexpr uint32_t kFirstComparedSeedCheck = 10;

struct LiveRecorder {
    InputRecorder Recorder;
};

}  // namespace

InputRecorder& LiveInputRecorder() {
    return Game().Part<LiveRecorder>().Recorder;
}

InputRecorder::InputRecorder() {
    AddSeedCheckpoint(GameRandom(kGameRandomGet));
}

void InputRecorder::AddSeedCheckpoint(int32_t state) {
    FlushInputRun();
    EntryCodes.push_back(kSeedCheckpoint);
    EntryValues.push_back(state);
}

void InputRecorder::FlushInputRun() {
    if (RunCount != 0) {
        EntryCodes.push_back(uint8_t(RunCount));
        EntryValues.push_back(LastMask);
    }
    RunCount = 0;
    LastMask = 0;
}

void InputRecorder::RecordInputFrame(const std::array<uint8_t, 8>& flags) {
    uint8_t mask = 0;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i] != 0) mask |= uint8_t(1u << i);
    if (mask == LastMask) {
        if (++RunCount == kLongestInputRun) {
            EntryCodes.push_back(kLongestInputRun);
            EntryValues.push_back(LastMask);
            RunCount = 0;
        }
        return;
    }
    if (RunCount != 0) {
        EntryCodes.push_back(uint8_t(RunCount));
        EntryValues.push_back(LastMask);
    }
    LastMask = mask;
    RunCount = 1;
}

void InputRecorder::PlayInputFrame(std::array<uint8_t, 8>& flags, bool& finished) {
    flags.fill(0);
    while (PlaybackIndex < EntryCodes.size()) {
        uint8_t& code = EntryCodes[PlaybackIndex];
        const int32_t value = EntryValues[PlaybackIndex];
        if (code >= kSeedCheckpoint) {
            const int32_t current = GameRandom(kGameRandomGet);
            const bool compared = code == kSeedCheck && PlaybackIndex >= kFirstComparedSeedCheck;
            // The error screen reads the input while it waits: the entry is passed first.
            ++PlaybackIndex;
            if (compared && value != current) {
                ShowErrorScreen(
                    true,
                    FormatMessageText(LookupMessageText("乱数シードが違います 保存=%d 現在=%d"),
                                      {value, current}),
                    "", "");
            }
            continue;
        }
        if (code == 0) {
            ++PlaybackIndex;
            continue;
        }
        for (size_t i = 0; i < flags.size(); ++i) flags[i] = uint8_t((value >> i) & 1);
        --code;
        ++FramesPlayed;
        return;
    }
    // Finished first: the error screen reads the input while it waits, which then stays still.
    finished = true;
    ++FramesPlayed;
    ShowErrorScreen(true, LookupMessageText("リプレイデータが終了しました"), "", "");
}

bool InputRecorder::WriteInputRecording(SaveStream& stream) {
    stream.WriteByte(0);
    return true;
}

bool InputRecorder::ReadInputRecording(SaveStream& s) {
    uint8_t flag = 0;
    if (!s.ReadByte(flag)) return false;
    if (flag != 1) return true;
    int32_t count = 0;
    if (!s.ReadInt32(count)) return false;
    // Every entry takes at least two bytes, so a count the data cannot hold is refused before
    // any room is made for it.
    const size_t left = s.position <= s.end ? s.end - s.position : 0;
    if (count < 0 || size_t(count) > left / 2) {
        s.overrun = true;
        return false;
    }
    EntryCodes.assign(size_t(count), 0);
    EntryValues.assign(size_t(count), 0);
    for (size_t i = 0; i < size_t(count); ++i) {
        if (!s.ReadByte(EntryCodes[i])) return false;
        if (EntryCodes[i] < kSeedCheckpoint) {
            uint8_t byte = 0;
            if (!s.ReadByte(byte)) return false;
            EntryValues[i] = byte;
        } else if (!s.ReadInt32(EntryValues[i])) {
            return false;
        }
    }
    return true;
}
