/*
 * Turns computed samples and MIDI events into file bytes and writes them to disk. WAV and Ogg
 * Vorbis bytes come from the sound_files writers, and the Ogg file gets loop tags only when a loop
 * length is given. The single-track MIDI file is put together here from big-endian chunk headers
 * and variable-length tick deltas.
 */
#include "sound_files.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>

#include "sound_file_writers.h"

namespace demo_sounds {

namespace {

void Put32BigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
void PutText(std::vector<uint8_t>& out, const char* text) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(text[i]));
}
void PutBytes(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) out.push_back(b);
}
// Writes seven bits per byte, the most significant group first, with the high bit set on every
// byte but the last; zero gives one zero byte. Example: 200 gives groups 0x48 and 0x01, which are
// written as 0x81 0x48.
void PutVariableLength(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n-- > 0) out.push_back(uint8_t(groups[n] | (n > 0 ? 0x80 : 0)));
}

}  // namespace

std::vector<uint8_t> WavFile(const std::vector<float>& samples, int rate) {
    return sound_files::Wav(samples, rate, 1, 16);
}

std::vector<uint8_t> MidiFile(std::vector<MidiEvent> events, int division, int tempo_us) {
    // Sorting keeps e.tick - at from going negative; a stable sort keeps same-tick events in the
    // order they were pushed, so program changes stay ahead of notes.
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    std::vector<uint8_t> track;
    // Tempo first, at tick 0.
    PutBytes(track, {0x00, 0xFF, 0x51, 0x03, uint8_t(tempo_us >> 16), uint8_t(tempo_us >> 8),
                     uint8_t(tempo_us)});
    uint32_t at = 0;
    for (const MidiEvent& e : events) {
        PutVariableLength(track, e.tick - at);
        at = e.tick;
        for (uint8_t b : e.bytes) track.push_back(b);
    }
    PutBytes(track, {0x00, 0xFF, 0x2F, 0x00});  // end of track
    std::vector<uint8_t> out;
    PutText(out, "MThd");
    Put32BigEndian(out, 6);
    // Format 0 with one track, then the division as ticks per quarter note in two big-endian
    // bytes.
    PutBytes(out, {0x00, 0x00, 0x00, 0x01, uint8_t(division >> 8), uint8_t(division)});
    PutText(out, "MTrk");
    Put32BigEndian(out, uint32_t(track.size()));
    for (uint8_t b : track) out.push_back(b);
    return out;
}

std::vector<uint8_t> OggVorbisFile(const std::vector<float>& stereo, int rate, int64_t loop_start,
                                   int64_t loop_length) {
    std::vector<std::string> tags;
    if (loop_length > 0) {
        tags.push_back("LOOPSTART=" + std::to_string(loop_start));
        tags.push_back("LOOPLENGTH=" + std::to_string(loop_length));
    }
    return sound_files::OggVorbis(stereo, rate, 2, 0.3f, tags);
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    // Any error here is not returned; only the stream's state after writing decides the result.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace demo_sounds
