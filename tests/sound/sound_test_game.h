#pragma once

// A game for the sound manager's tests: the system database's three sound lists in memory,
// their files in a temporary data folder, sound switched on, the headless output at 48 kHz.

#include <string>
#include <vector>

#include "kit/audio/audio.h"
#include "support/error_screen_recorder.h"
#include "support/temp_dir.h"

namespace sound_test {

constexpr int kRate = 48000;

struct SoundEntry {
    std::string file;
    int volume = 0;
    int pitch = 0;
    int loop_ms_or_key_shift = 0;
};

class SoundTestGame {
  public:
    // Lists of BGM, BGS and SE entries (each gets 10 by-name slots after it).
    SoundTestGame(const std::vector<SoundEntry>& bgm, const std::vector<SoundEntry>& bgs,
                  const std::vector<SoundEntry>& se);
    ~SoundTestGame();
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // One frame's sound step.
    void Step(int frames = 1) const;

    test_support::TempDir dir;
    test_support::ErrorScreenRecorder errors;
};

// A mono WAV of a sine tone at kRate; `tags` goes into a text chunk before the samples.
std::vector<uint8_t> ToneWav(double hz, double seconds, double amplitude = 0.5,
                             const std::string& tags = "");

}  // namespace sound_test
