#pragma once

// The demo's music and sound effects, made from sine tones, noise and envelopes: the title
// song as MIDI notes, the town's looping tune and the house's fire as samples, and the short
// effects. Everything is computed, nothing is read.

#include <cstdint>
#include <vector>

#include "sound_files.h"

namespace demo_sounds {

inline constexpr int kMusicRate = 48000;   // the town tune: the mixer's own rate, no resampling
inline constexpr int kEffectRate = 22050;  // effects and the house's fire

// The title song: a format-0 MIDI file (piano melody, strings, bass), eight bars.
std::vector<uint8_t> TitleSong();

// The town tune, interleaved stereo at kMusicRate: an introduction, then the loop area from
// `loop_start` for `loop_length` samples, then the loop's first half second again, so that a
// player that reads a little past the loop end still hears the same music.
struct LoopedTune {
    std::vector<float> stereo;
    int64_t loop_start;
    int64_t loop_length;
};
LoopedTune TownTune();

// The house's fire (mono, kEffectRate), whose end runs into its start: it loops whole.
std::vector<float> FireCrackle();

// Sound effects, mono at kEffectRate.
std::vector<float> CursorBlip();
std::vector<float> DecideChime();
std::vector<float> CancelChime();
std::vector<float> TalkBloop();
std::vector<float> DoorThud();
std::vector<float> Thunder();
std::vector<float> SaveChime();

}  // namespace demo_sounds
