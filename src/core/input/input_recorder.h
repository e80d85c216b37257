#pragma once

// The input of every frame as a run-length list, starting with a checkpoint of the game's random
// state, and its playback. A replay restarts the game with the recorded random state and feeds
// the recorded flags in frame by frame, so the game runs the same way again. The input update
// records into the live recorder, or plays from it while a replay plays (InputReplayFlags); the
// saves keep a recorder in each save snapshot besides the live one, and a save file's last
// section holds a recording.

#include <array>
#include <cstdint>
#include <vector>

class SaveStream;

// Entry codes: 1..249 a run of that many frames of one flag mask (playback counts it down to 0),
// 250 the random seed checkpoint, 251 a seed check, 252..255 skipped.
inline constexpr uint8_t kLongestInputRun = 240;
inline constexpr uint8_t kSeedCheckpoint = 250;
inline constexpr uint8_t kSeedCheck = 251;

class InputRecorder {
  public:
    // Empty lists and a first entry: the seed checkpoint of the game's random state, read without
    // advancing the generator.
    InputRecorder();

    void AddSeedCheckpoint(int32_t state);
    // Appends the run being counted, if any.
    void FlushInputRun();

    // Flags in the order up, down, left, right, decide, cancel, sub, fourth; flag i is bit i.
    void RecordInputFrame(const std::array<uint8_t, 8>& flags);
    // Gives the next recorded frame; when the recording is used up, reports its end on the
    // error screen and sets ReplayFinished (`finished`), giving released flags.
    void PlayInputFrame(std::array<uint8_t, 8>& flags, bool& finished);

    // The recording section of a save file. The runtime's own saves hold no recording.
    static bool WriteInputRecording(SaveStream& stream);
    // Reads a recording into this recorder; a section without one leaves it as it was. False,
    // with the stream's overrun flag set, when the entries run past the data.
    bool ReadInputRecording(SaveStream& stream);

    uint8_t LastMask = 0;
    int32_t RunCount = 0;
    std::vector<uint8_t> EntryCodes;
    std::vector<int32_t> EntryValues;
    uint32_t PlaybackIndex = 0;
    int32_t FramesPlayed = 0;
};

// The live recorder, kept with the rest of the game state.
InputRecorder& LiveInputRecorder();
