/*
 * Builds test sound data and measures rendered audio. Sine makes one channel of a tone, and Wav
 * hands its work to the shared WAV writer. SilentMp3 repeats one fixed frame header with zeroed
 * bodies. MidiNotes and MidiSections build a single-track MIDI file, encoding the track body first
 * so its length can go into the chunk header. The measuring functions read only the even indices
 * of interleaved stereo, which is the left channel, and End clamps their end frame so the default
 * SIZE_MAX means the last frame; RightSide swaps the channels so the same functions measure the
 * right.
 */
#include "support/sound_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound_file_writers.h"

namespace test_sounds {

namespace {

void PutText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Writes `v` as a MIDI variable-length quantity: 7-bit groups, most significant first, with the
// top bit set on every byte but the last. The groups are gathered low first into `bytes` and
// emitted backwards; 96 gives the single byte 0x60, and 200 gives 0x81 0x48. The callers here pass
// only 0 and 96.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = uint8_t(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 0) {
        --n;
        out.push_back(uint8_t(bytes[n] | (n > 0 ? 0x80 : 0)));
    }
}

// The number of whole stereo frames, or `to` if that is smaller, so a caller passing SIZE_MAX
// measures to the end.
size_t End(const std::vector<float>& stereo, size_t to) {
    return std::min(to, stereo.size() / 2);
}

}  // namespace

// Sample i is amplitude·sin(2π·hz·i/rate); for example, rate 44100 with hz 441 repeats every 100
// samples.
std::vector<float> Sine(int rate, double hz, size_t frames, double amplitude) {
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = float(amplitude * std::sin(2.0 * M_PI * hz * double(i) / rate));
    return out;
}

std::vector<uint8_t> Wav(const std::vector<float>& samples, int rate, int channels, int bits,
                         const std::string& extra_chunk) {
    return sound_files::Wav(samples, rate, channels, bits, extra_chunk);
}

std::vector<uint8_t> SilentMp3(int count) {
    // 128 kbit/s at 44.1 kHz: 417 bytes a frame without padding. Zero side information and
    // no main data decode to silence.
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x00};
        out.insert(out.end(), header, header + 4);
        // 413 zero bytes complete the 417-byte frame after its 4-byte header.
        out.resize(out.size() + 413, 0);
    }
    return out;
}

// A single section, using the given tempo, key and program.
std::vector<uint8_t> MidiNotes(int key, int notes, int tempo_us, int program) {
    return MidiSections({{tempo_us, key, notes}}, program);
}

// Every event has delta time 0 except each note-off, which comes 96 ticks after its note-on. That
// is one quarter note at the division of 96 written into the header.
std::vector<uint8_t> MidiSections(const std::vector<MidiSection>& sections, int program) {
    std::vector<uint8_t> track;
    PutVarLen(track, 0);
    // Program change on channel 0 at time zero, before any tempo event.
    track.insert(track.end(), {0xC0, uint8_t(program)});
    for (const MidiSection& section : sections) {
        const int tempo = section.tempo_us;
        PutVarLen(track, 0);
        // Tempo meta event with three big-endian bytes of microseconds per quarter; only the low
        // 24 bits of tempo_us survive.
        track.insert(track.end(),
                     {0xFF, 0x51, 0x03, uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)});
        for (int i = 0; i < section.notes; ++i) {
            PutVarLen(track, 0);
            // Note-on at velocity 100, then note-off of the same key at velocity 0 after 96 ticks.
            track.insert(track.end(), {0x90, uint8_t(section.key), 100});
            PutVarLen(track, 96);
            track.insert(track.end(), {0x80, uint8_t(section.key), 0});
        }
    }
    PutVarLen(track, 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> out;
    PutText(out, "MThd");
    // Header chunk length 6, format 0, one track, division 96 ticks per quarter.
    out.insert(out.end(), {0, 0, 0, 6, 0, 0, 0, 1, 0, 96});
    PutText(out, "MTrk");
    const uint32_t n = uint32_t(track.size());
    // The track length is big-endian, as MIDI chunk lengths are.
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

// Zero counts as non-negative, so a step from 0 to a positive sample is not a crossing; a range of
// under two frames gives 0.
int ZeroCrossings(const std::vector<float>& stereo, size_t from, size_t to) {
    int count = 0;
    const size_t end = End(stereo, to);
    for (size_t i = from + 1; i < end; ++i) {
        if ((stereo[(i - 1) * 2] < 0) != (stereo[i * 2] < 0)) ++count;
    }
    return count;
}

double Peak(const std::vector<float>& stereo, size_t from, size_t to) {
    double peak = 0;
    for (size_t i = from; i < End(stereo, to); ++i)
        peak = std::max(peak, std::fabs(double(stereo[i * 2])));
    return peak;
}

// An empty or reversed range gives 0 rather than dividing by zero.
double Rms(const std::vector<float>& stereo, size_t from, size_t to) {
    double sum = 0;
    const size_t end = End(stereo, to);
    for (size_t i = from; i < end; ++i) sum += double(stereo[i * 2]) * stereo[i * 2];
    return end > from ? std::sqrt(sum / double(end - from)) : 0.0;
}

// Lags run from 8 to rate/40 samples, which is rate/8 Hz down to 40 Hz. Each lag's sum is divided
// by its number of overlapping pairs, so long lags are not penalised for having fewer terms.
double FundamentalHz(const std::vector<float>& stereo, int rate, size_t from, size_t to) {
    const size_t end = End(stereo, to);
    const size_t min_lag = 8;
    const size_t max_lag = size_t(rate / 40);
    std::vector<double> corr(max_lag + 1, 0.0);
    for (size_t lag = min_lag; lag <= max_lag; ++lag) {
        double sum = 0;
        for (size_t i = from; i + lag < end; ++i)
            sum += double(stereo[i * 2]) * stereo[(i + lag) * 2];
        // end - from - min(end - from, lag) is the overlap count, floored at 1 so a range shorter
        // than the lag divides by 1.
        corr[lag] = sum / double(std::max<size_t>(1, end - from - std::min(end - from, lag)));
    }
    // The first lag past the first dip whose correlation comes near the best one.
    size_t lag = min_lag;
    while (lag < max_lag && corr[lag + 1] < corr[lag]) ++lag;
    // The best correlation from the end of the first dip onward.
    double best = 0;
    for (size_t l = lag; l <= max_lag; ++l) best = std::max(best, corr[l]);
    // Takes the first lag reaching 90% of that best, then climbs to the local peak so the period
    // is the top and not the rising edge. For example, at 48000 Hz a 440 Hz tone peaks near lag
    // 109, giving about 440.4 Hz.
    for (size_t l = lag; l <= max_lag; ++l) {
        if (corr[l] >= 0.9 * best) {
            while (l < max_lag && corr[l + 1] > corr[l]) ++l;
            return double(rate) / double(l);
        }
    }
    // Reached only when every correlation from the dip on is negative.
    return 0.0;
}

// Converts seconds to frames and halves the crossing rate. Side 0 is left and any other value is
// right. A 1000 Hz tone over 0.5 s crosses about 1000 times, so 1000 / (2·0.5) gives 1000 Hz.
double SideHz(const std::vector<float>& stereo, int side, int rate, double from_s, double to_s) {
    const size_t from = size_t(from_s * rate), to = size_t(to_s * rate);
    const int crossings = ZeroCrossings(side == 0 ? stereo : RightSide(stereo), from, to);
    return crossings / (2 * (to_s - from_s));
}

// An odd trailing sample is not copied and stays 0.
std::vector<float> RightSide(const std::vector<float>& stereo) {
    std::vector<float> swapped(stereo.size());
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        swapped[i] = stereo[i + 1];
        swapped[i + 1] = stereo[i];
    }
    return swapped;
}

// The largest absolute difference between neighbouring left samples; a range of under two frames
// gives 0.
double LargestStep(const std::vector<float>& stereo, size_t from, size_t to) {
    double step = 0;
    for (size_t i = from + 1; i < End(stereo, to); ++i)
        step = std::max(step, std::fabs(double(stereo[i * 2]) - stereo[(i - 1) * 2]));
    return step;
}

}  // namespace test_sounds
