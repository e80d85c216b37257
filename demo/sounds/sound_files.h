#pragma once

// The file forms the demo's sounds are written in: 16-bit PCM WAV, Standard MIDI Files
// (format 0) and Ogg Vorbis with the loop tags that the game's music reader looks for.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace demo_sounds {

// Mono samples (-1..1) at `rate` as a 16-bit PCM WAV file image.
std::vector<uint8_t> WavFile(const std::vector<float>& samples, int rate);

// One MIDI event at an absolute tick.
struct MidiEvent {
    uint32_t tick;
    std::vector<uint8_t> bytes;  // status byte and data, or a meta event (0xFF, type, data)
};
// A format-0 file of one track: `events` in any order (sorted by tick, stable), the tempo in
// microseconds per quarter note, `division` ticks per quarter.
std::vector<uint8_t> MidiFile(std::vector<MidiEvent> events, int division, int tempo_us);

// Interleaved stereo samples at `rate` encoded as Ogg Vorbis (quality 0.3), with "LOOPSTART="
// and "LOOPLENGTH=" comments in samples when `loop_length` is above 0.
std::vector<uint8_t> OggVorbisFile(const std::vector<float>& stereo, int rate, int64_t loop_start,
                                   int64_t loop_length);

// Writes the bytes, making the folders; false when the file cannot be written.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace demo_sounds
