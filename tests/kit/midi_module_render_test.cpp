// The MIDI module renders many blocks in one write while the song cannot end within them, and
// block by block near the end: the samples are those of a rendering block by block, whatever
// the sizes asked for, across tempo changes in the song, a tempo factor that changes, a start
// far into the song, and the loops.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/audio/midi.h"
#include "kit/audio/midi_module.h"
#include "kit/audio/smf.h"
#include "support/sound_fixtures.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 64;

// What a run asks of the synthesizer: the sizes of the renderings, in turn and over again, and
// a tempo factor set once `tempo_at` frames have been rendered.
struct Schedule {
    std::vector<int32_t> sizes;
    double tempo = 1.0;
    int64_t tempo_at = -1;
    double later_tempo = 1.0;
    int64_t start_tick = 0;
    bool timed = true;  // the song's timing is handed to the synthesizer
};

// The song's samples (left then right, frame by frame) over `frames` frames, each rendering of
// the schedule asked for in pieces of at most `piece` frames.
std::vector<float> RenderSong(const PeltaMidiModuleFunctions& module, const std::string& font,
                              const kit::MidiSongFile& song, const Schedule& schedule,
                              int64_t frames, int32_t piece) {
    PeltaMidiSynth* synth = module.create(font.c_str(), kRate, 0.5);
    EXPECT_NE(synth, nullptr);
    if (synth == nullptr) return {};
    const PeltaMidiSongTiming timing{song.event_ticks.data(), song.event_ticks.size(),
                                     song.tempo_map.FastestTicksPerSecond()};
    EXPECT_EQ(module.play(synth, song.image.data(), song.image.size(), schedule.start_tick, 0,
                          schedule.tempo, schedule.timed ? &timing : nullptr),
              1);
    std::vector<float> out(size_t(frames) * 2);
    std::vector<float> left, right;
    int64_t done = 0;
    for (size_t call = 0; done < frames; ++call) {
        if (done == schedule.tempo_at) module.set_tempo(synth, schedule.later_tempo);
        int64_t n = std::min<int64_t>(schedule.sizes[call % schedule.sizes.size()], frames - done);
        if (schedule.tempo_at > done) n = std::min(n, schedule.tempo_at - done);
        left.assign(size_t(n), 0);
        right.assign(size_t(n), 0);
        for (int32_t at = 0; at < n;) {
            const int32_t m = std::min<int32_t>(piece, int32_t(n) - at);
            module.render(synth, left.data() + at, right.data() + at, m);
            at += m;
        }
        for (int64_t i = 0; i < n; ++i) {
            out[size_t(done + i) * 2] = left[size_t(i)];
            out[size_t(done + i) * 2 + 1] = right[size_t(i)];
        }
        done += n;
    }
    module.destroy(synth);
    return out;
}

// The song's samples rendered in large pieces and block by block, for each schedule: the same.
void ExpectLargeRenderingsGiveBlockByBlockSamples(const PeltaMidiModuleFunctions& module,
                                                  const std::string& font,
                                                  const kit::MidiSongFile& song, int64_t frames,
                                                  int64_t start_near_end) {
    struct Case {
        const char* name;
        Schedule schedule;
    };
    const std::vector<int32_t> mixer = {1024};
    const std::vector<int32_t> odd = {1000, 37, 333, 1, 4096, 65, 63};
    const Case cases[] = {
        {"the mixer's renderings", {mixer}},
        {"odd sizes", {odd}},
        {"all at once", {{int32_t(frames)}}},
        {"faster, then slower from 1.1 s", {mixer, 1.5, kRate * 11 / 10, 0.8}},
        {"odd sizes, faster, then slower from 0.7 s", {odd, 1.7, kRate * 7 / 10 + 5, 0.6}},
        {"started near the end", {mixer, 1.0, -1, 1.0, start_near_end}},
        {"started near the end, odd sizes", {odd, 1.3, -1, 1.0, start_near_end + 40}},
        {"no timing, odd sizes", {odd, 1.0, -1, 1.0, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> by_block = RenderSong(module, font, song, c.schedule, frames, 64);
        const std::vector<float> large =
            RenderSong(module, font, song, c.schedule, frames, int32_t(frames));
        ASSERT_EQ(large.size(), by_block.size());
        const auto differ = std::mismatch(large.begin(), large.end(), by_block.begin());
        EXPECT_TRUE(differ.first == large.end())
            << "first differs at frame " << (differ.first - large.begin()) / 2;
        // The song sounds, and in more than one round.
        EXPECT_GT(test_sounds::Rms(by_block, 0, size_t(frames) / 2), 0.005);
        EXPECT_GT(test_sounds::Rms(by_block, size_t(frames) / 2), 0.005);
    }
}

TEST(MidiModuleRenderTest, LargeRenderingsGiveTheSamplesOfRenderingBlockByBlock) {
    const std::string font = kit::FindDefaultSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI sound font";
    const kit::MidiModule loaded = kit::LoadMidiModule(PELTA_MIDI_MODULE_FILE);
    ASSERT_NE(loaded.functions, nullptr) << loaded.failure.reason;
    // A square lead: 4 quarters at 240 a minute (384 ticks a second), then 9 at 3000 (4800
    // ticks a second), 20 ms each on three keys in turn, 1.18 s in all: a pace taken from the
    // first tempo would run past the events and the end.
    std::vector<test_sounds::MidiSection> sections = {{250000, 57, 4}};
    for (int note = 0; note < 9; ++note) sections.push_back({20000, 81 + 2 * (note % 3), 1});
    const std::vector<uint8_t> file = test_sounds::MidiSections(sections, 80);
    kit::MidiSongFile song;
    ASSERT_TRUE(kit::ReadMidiFile(file.data(), file.size(), song));
    ExpectLargeRenderingsGiveBlockByBlockSamples(*loaded.functions, font, song, int64_t(kRate) * 4,
                                                 384 + 700);
}

// The same for a file a notation tool wrote: three tracks, two voices whose notes and the
// tempo track's change fall on ticks of their own (data/sound/README.md).
TEST(MidiModuleRenderTest, AToolsFileGivesTheSamplesOfRenderingBlockByBlock) {
    const std::string font = kit::FindDefaultSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI sound font";
    const kit::MidiModule loaded = kit::LoadMidiModule(PELTA_MIDI_MODULE_FILE);
    ASSERT_NE(loaded.functions, nullptr) << loaded.failure.reason;
    std::ifstream in(std::string(PELTA_TEST_DATA_DIR) + "/sound/two_voices_abc.mid",
                     std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    kit::MidiSongFile song;
    ASSERT_TRUE(kit::ReadMidiFile(file.data(), file.size(), song));
    // The tune plays 5.6 s: the 7 s rendered cross its change of tempo and its loop.
    ExpectLargeRenderingsGiveBlockByBlockSamples(*loaded.functions, font, song, int64_t(kRate) * 7,
                                                 song.tempo_map.last_tick - 900);
}

}  // namespace
