#include "demo_tunes.h"

#include <algorithm>
#include <cmath>

namespace demo_sounds {

namespace {

constexpr double kPi = 3.14159265358979323846;

double NoteHz(int midi_key) {
    return 440.0 * std::pow(2.0, (midi_key - 69) / 12.0);
}

// A small generator of its own, so that the noise is the same at every build.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return float(int32_t(state_ >> 8) - (1 << 23)) / float(1 << 23);
    }

  private:
    uint32_t state_;
};

// A plucked note: quick attack, exponential decay, and a short taper that ends it at zero, so
// that a note never leaves a step behind it.
double PluckEnvelope(double t, double length, double decay) {
    if (t < 0 || t >= length) return 0;
    const double attack = std::min(1.0, t / 0.008);
    const double taper = std::min(1.0, (length - t) / 0.03);
    return attack * std::exp(-t * decay) * taper;
}

// Adds a note to interleaved stereo at `rate`, panned (-1 left .. 1 right).
void AddNote(std::vector<float>& stereo, int rate, double start_s, double length_s, int key,
             double amplitude, double pan, double decay, double overtone) {
    const double hz = NoteHz(key);
    const size_t first = size_t(start_s * rate);
    const size_t count = size_t(length_s * rate);
    const double left = amplitude * std::sqrt((1 - pan) / 2);
    const double right = amplitude * std::sqrt((1 + pan) / 2);
    for (size_t i = 0; i < count && (first + i) * 2 + 1 < stereo.size(); ++i) {
        const double t = double(i) / rate;
        const double phase = 2 * kPi * hz * t;
        const double v = (std::sin(phase) + overtone * std::sin(2 * phase) +
                          overtone * 0.4 * std::sin(3 * phase)) *
                         PluckEnvelope(t, length_s, decay);
        stereo[(first + i) * 2] += float(v * left);
        stereo[(first + i) * 2 + 1] += float(v * right);
    }
}

// A mono tone that glides from `from_hz` to `to_hz` under a plucked envelope.
void AddGlide(std::vector<float>& mono, int rate, double start_s, double length_s, double from_hz,
              double to_hz, double amplitude, double decay) {
    const size_t first = size_t(start_s * rate);
    const size_t count = size_t(length_s * rate);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < mono.size(); ++i) {
        const double t = double(i) / rate;
        const double hz = from_hz + (to_hz - from_hz) * (t / length_s);
        phase += 2 * kPi * hz / rate;
        mono[first + i] += float(amplitude * std::sin(phase) * PluckEnvelope(t, length_s, decay));
    }
}

std::vector<float> Silence(int rate, double seconds) {
    return std::vector<float>(size_t(rate * seconds), 0.0f);
}

// --- the town tune ---------------------------------------------------------------------------

constexpr double kTownBeat = 0.5;  // 120 beats a minute
constexpr int kTownBeats = 16;     // four bars of four

struct TuneNote {
    double beat;
    double beats;
    int key;
};

// C, A minor, F, G: bass on each beat pair, an arpeggio in eighths, a melody over it.
void AddTownLoop(std::vector<float>& stereo, double offset_s) {
    const int roots[4] = {48, 45, 41, 43};
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        for (int half = 0; half < 2; ++half) {
            const double beat = bar * 4 + half * 2;
            AddNote(stereo, kMusicRate, offset_s + beat * kTownBeat, 2 * kTownBeat,
                    roots[bar] - 12 + (half == 1 ? 7 : 0), 0.22, 0.0, 2.0, 0.5);
        }
        for (int eighth = 0; eighth < 8; ++eighth) {
            const int key = chords[bar][eighth % 3] + (eighth >= 6 ? 12 : 0);
            AddNote(stereo, kMusicRate, offset_s + (bar * 4 + eighth * 0.5) * kTownBeat,
                    0.5 * kTownBeat, key, 0.07, 0.5, 6.0, 0.2);
        }
    }
    const TuneNote melody[] = {
        {0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72},   {3, 1, 74},     {4, 2, 76},
        {6, 1, 79},   {7, 1, 76},     {8, 1.5, 77}, {9.5, 0.5, 76}, {10, 1, 74},
        {11, 1, 72},  {12, 1, 74},    {13, 1, 71},  {14, 2, 67},
    };
    for (const TuneNote& n : melody) {
        AddNote(stereo, kMusicRate, offset_s + n.beat * kTownBeat, n.beats * kTownBeat, n.key, 0.16,
                -0.4, 2.5, 0.3);
    }
}

}  // namespace

std::vector<uint8_t> TitleSong() {
    constexpr int kDivision = 96;
    std::vector<MidiEvent> events;
    auto program = [&](int channel, int number) {
        events.push_back({0, {uint8_t(0xC0 | channel), uint8_t(number)}});
    };
    auto note = [&](int channel, double beat, double beats, int key, int velocity) {
        const uint32_t on = uint32_t(beat * kDivision);
        const uint32_t off = uint32_t((beat + beats) * kDivision) - 2;
        events.push_back({on, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)}});
        events.push_back({off, {uint8_t(0x80 | channel), uint8_t(key), 0}});
    };
    program(0, 0);                         // piano: the melody
    program(1, 48);                        // strings: the chords
    program(2, 32);                        // acoustic bass
    events.push_back({0, {0xB1, 7, 70}});  // the strings a little softer
    // A minor, F, C, G, twice, the melody answering itself the second time.
    const int roots[4] = {45, 41, 48, 43};
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    for (int bar = 0; bar < 8; ++bar) {
        const int c = bar % 4;
        for (int key : chords[c]) note(1, bar * 4, 4, key, 60);
        note(2, bar * 4, 2, roots[c] - 12, 90);
        note(2, bar * 4 + 2, 2, roots[c] - 5, 80);
    }
    const TuneNote melody[] = {
        {0, 1, 69},  {1, 1, 72},  {2, 2, 76},  {4, 1, 77},  {5, 1, 76},  {6, 2, 72},  {8, 1, 72},
        {9, 1, 74},  {10, 2, 76}, {12, 3, 74}, {15, 1, 71}, {16, 1, 69}, {17, 1, 72}, {18, 2, 76},
        {20, 1, 77}, {21, 1, 79}, {22, 2, 81}, {24, 1, 79}, {25, 1, 76}, {26, 2, 72}, {28, 4, 71},
    };
    for (const TuneNote& n : melody) note(0, n.beat, n.beats, n.key, 100);
    return MidiFile(std::move(events), kDivision, 600000);
}

LoopedTune TownTune() {
    const double intro_s = 2 * kTownBeat;
    const double loop_s = kTownBeats * kTownBeat;
    const double tail_s = 0.5;
    LoopedTune tune;
    tune.stereo.assign(size_t((intro_s + loop_s + tail_s) * kMusicRate) * 2, 0.0f);
    // The introduction: the first chord struck once, over by the time the loop starts.
    for (int key : {60, 64, 67, 72}) {
        AddNote(tune.stereo, kMusicRate, 0, intro_s, key, 0.08, 0.0, 3.0, 0.3);
    }
    // The loop, then its start again after its end: every note ends inside the loop, so the
    // sample after the loop's last is the loop's first.
    AddTownLoop(tune.stereo, intro_s);
    AddTownLoop(tune.stereo, intro_s + loop_s);
    // A soft pad under it all from the loop's start on, of tones that fit whole periods into
    // the loop (C, E and G a little off the tempered scale), so the seam falls inside sound.
    const size_t pad_from = size_t(intro_s * kMusicRate);
    for (size_t i = pad_from; i * 2 + 1 < tune.stereo.size(); ++i) {
        const double t = double(i - pad_from) / kMusicRate;
        const double swell = 0.75 + 0.25 * std::sin(2 * kPi * 0.5 * t);
        const double v = swell * 0.035 *
                         (std::sin(2 * kPi * 130.75 * t) + std::sin(2 * kPi * 164.75 * t) +
                          std::sin(2 * kPi * 196.0 * t));
        tune.stereo[i * 2] += float(v);
        tune.stereo[i * 2 + 1] += float(v);
    }
    tune.loop_start = int64_t(intro_s * kMusicRate);
    tune.loop_length = int64_t(loop_s * kMusicRate);
    return tune;
}

std::vector<float> FireCrackle() {
    constexpr double kSeconds = 3.0;
    constexpr double kOverlap = 0.25;
    const size_t total = size_t((kSeconds + kOverlap) * kEffectRate);
    std::vector<float> raw(total, 0.0f);
    Noise noise(7);
    // A low rumble (noise through a one-pole low-pass) with crackles scattered over it.
    float low = 0;
    for (size_t i = 0; i < total; ++i) {
        low += 0.02f * (noise.Next() - low);
        raw[i] = low * 1.2f;
    }
    for (int crack = 0; crack < 18; ++crack) {
        const size_t at = size_t((noise.Next() * 0.5f + 0.5f) * float(total - 400));
        const float strength = 0.15f + 0.15f * (noise.Next() * 0.5f + 0.5f);
        for (size_t i = 0; i < 300; ++i) {
            raw[at + i] += strength * noise.Next() * std::exp(-float(i) / 40.0f);
        }
    }
    // The end fades into the start: the last quarter second is laid over the first.
    const size_t length = size_t(kSeconds * kEffectRate);
    const size_t overlap = total - length;
    std::vector<float> out(raw.begin(), raw.begin() + long(length));
    for (size_t i = 0; i < overlap; ++i) {
        const float w = float(i) / float(overlap);
        out[i] = raw[i] * w + raw[length + i] * (1 - w);
    }
    return out;
}

std::vector<float> CursorBlip() {
    auto s = Silence(kEffectRate, 0.06);
    AddGlide(s, kEffectRate, 0, 0.06, 1400, 1500, 0.35, 40);
    return s;
}

std::vector<float> DecideChime() {
    auto s = Silence(kEffectRate, 0.2);
    AddGlide(s, kEffectRate, 0, 0.08, 880, 880, 0.35, 20);
    AddGlide(s, kEffectRate, 0.07, 0.13, 1320, 1320, 0.35, 18);
    return s;
}

std::vector<float> CancelChime() {
    auto s = Silence(kEffectRate, 0.2);
    AddGlide(s, kEffectRate, 0, 0.08, 660, 660, 0.35, 20);
    AddGlide(s, kEffectRate, 0.07, 0.13, 440, 440, 0.35, 18);
    return s;
}

std::vector<float> TalkBloop() {
    auto s = Silence(kEffectRate, 0.09);
    AddGlide(s, kEffectRate, 0, 0.09, 520, 900, 0.4, 25);
    return s;
}

std::vector<float> DoorThud() {
    auto s = Silence(kEffectRate, 0.45);
    AddGlide(s, kEffectRate, 0, 0.3, 110, 60, 0.6, 12);
    Noise noise(3);
    float low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        low += 0.08f * (noise.Next() - low);
        s[i] += low * 1.5f * std::exp(-float(i) / (0.06f * kEffectRate));
    }
    // The hinge: a thin glide after the knock.
    AddGlide(s, kEffectRate, 0.12, 0.3, 700, 520, 0.08, 4);
    return s;
}

std::vector<float> Thunder() {
    auto s = Silence(kEffectRate, 1.4);
    Noise noise(11);
    float low = 0, lower = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kEffectRate;
        low += 0.05f * (noise.Next() - low);
        lower += 0.1f * (low - lower);
        const float attack = std::min(1.0f, t / 0.02f);
        const float rumble = 1.0f + 0.5f * std::sin(2 * float(kPi) * 3.0f * t);
        s[i] = 4.0f * lower * attack * rumble * std::exp(-t * 2.5f) *
               std::min(1.0f, (1.4f - t) / 0.05f);
    }
    return s;
}

std::vector<float> SaveChime() {
    auto s = Silence(kEffectRate, 0.5);
    const int keys[3] = {72, 76, 79};
    for (int i = 0; i < 3; ++i) {
        AddGlide(s, kEffectRate, 0.08 * i, 0.5 - 0.08 * i, NoteHz(keys[i]), NoteHz(keys[i]), 0.25,
                 6);
    }
    return s;
}

}  // namespace demo_sounds
