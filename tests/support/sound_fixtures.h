#pragma once

// Sound files written by the tests' own code (not by the libraries the runtime reads them
// with): PCM WAV files with optional loop tags, MPEG audio frames of silence, small MIDI files,
// and the measurements the tests make on rendered audio.

#include <cstdint>
#include <string>
#include <vector>

namespace test_sounds {

// One channel of a sine tone: `frames` samples at `rate`, `hz`, peak `amplitude` (0..1).
std::vector<float> Sine(int rate, double hz, size_t frames, double amplitude = 0.5);

// A WAV file of `samples` (interleaved, -1..1) as 8-, 16- or 24-bit integer PCM, or as 32-bit
// float (bits 32). `extra_chunk`, when not empty, goes into a "note" chunk before the data,
// where the loop tags of a game's music live.
std::vector<uint8_t> Wav(const std::vector<float>& samples, int rate, int channels, int bits = 16,
                         const std::string& extra_chunk = "");

// `count` MPEG-1 layer III frames of silence at 44.1 kHz stereo (1152 samples each).
std::vector<uint8_t> SilentMp3(int count);

// A format-0 MIDI file: program `program` on channel 0, then `notes` quarter notes of `key`
// one after another (division 96 ticks, tempo `tempo_us` per quarter).
std::vector<uint8_t> MidiNotes(int key, int notes, int tempo_us = 500000, int program = 0);

// The same with sections of their own tempo and key, one after another.
struct MidiSection {
    int tempo_us;
    int key;
    int notes;
};
std::vector<uint8_t> MidiSections(const std::vector<MidiSection>& sections, int program = 0);

// Measurements over interleaved stereo: the left channel's sign changes, its peak and RMS.
int ZeroCrossings(const std::vector<float>& stereo, size_t from = 0, size_t to = SIZE_MAX);
double Peak(const std::vector<float>& stereo, size_t from = 0, size_t to = SIZE_MAX);
double Rms(const std::vector<float>& stereo, size_t from = 0, size_t to = SIZE_MAX);
// The fundamental frequency of the left channel by autocorrelation (40 Hz .. rate / 8).
double FundamentalHz(const std::vector<float>& stereo, int rate, size_t from = 0,
                     size_t to = SIZE_MAX);
// The largest step between neighbouring left samples.
// The tone of one side (0 left, 1 right) of interleaved stereo between two times in seconds, by
// its zero crossings (a pure tone's: twice its frequency a second), which tell tones up to the
// top of the rate apart.
double SideHz(const std::vector<float>& stereo, int side, int rate, double from_s, double to_s);
// The right channel of interleaved stereo in the left's place, for the measures of the left.
std::vector<float> RightSide(const std::vector<float>& stereo);
double LargestStep(const std::vector<float>& stereo, size_t from = 0, size_t to = SIZE_MAX);

}  // namespace test_sounds

namespace test_sounds {

// Ogg Vorbis (quality 0.4) and Ogg Opus files of interleaved samples, encoded here with the
// reference encoders; Opus takes 48 kHz input.
std::vector<uint8_t> OggVorbis(const std::vector<float>& samples, int rate, int channels,
                               const std::string& comment = "");
std::vector<uint8_t> OggOpus(const std::vector<float>& samples, int channels, int serial = 2);

// `links` Ogg Opus files of `frames_per_link` frames of a quiet mono tone joined end to end,
// each with a serial number of its own (1, 2, ...), as a chain of many tiny links.
std::vector<uint8_t> ChainedOggOpus(int links, int frames_per_link);
// The same of Ogg Vorbis files at 48 kHz.
std::vector<uint8_t> ChainedOggVorbis(int links, int frames_per_link);

// An Ogg page of 29 bytes that begins stream `serial` with a packet of one byte, `byte` (no
// codec's header).
std::vector<uint8_t> OggPageBeginningStream(uint32_t serial, uint8_t byte);
// The same page, beginning the stream or not (then it is its second page).
std::vector<uint8_t> OggPageOfStream(uint32_t serial, uint8_t byte, bool begins);
// Where each page of a well-formed Ogg file starts.
std::vector<size_t> OggPageStarts(const std::vector<uint8_t>& ogg);
// `ogg` with `count` such pages (serial numbers from 0x40000000 up) after its first page, in the
// header group of its first link: a stream each that no decoder plays.
std::vector<uint8_t> WithJunkStreams(const std::vector<uint8_t>& ogg, int count);

}  // namespace test_sounds
