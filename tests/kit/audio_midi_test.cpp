// MIDI through FluidSynth into the headless mix: a small song written here plays as sound and
// stops; key shift raises its pitch; tempo shortens it; a start position goes through the tempo
// map; files in the loose forms players accept play. Without a sound font nothing starts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kit/audio/audio.h"
#include "kit/audio/midi.h"
#include "kit/audio/smf.h"
#include "kit/backend/headless_backend.h"
#include "support/no_new_threads.h"
#include "support/sound_fixtures.h"

namespace {

constexpr int kRate = 22050;

// A fresh mixer on the headless output, which every test of the synthesizer starts from.
void OpenHeadlessAudio() {
    kit::UseHeadlessBackend();
    kit::ResetAudio();
    ASSERT_TRUE(kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, kRate));
}

class AudioMidiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenHeadlessAudio());
        if (kit::FindDefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
        ASSERT_TRUE(kit::StartMidiSynth(""));
    }
    void TearDown() override { kit::ResetAudio(); }

    // A square lead (program 80): two zero crossings a period, so they follow the key.
    void AddSong(int id, int key, int notes, int tempo_us = 500000) {
        const auto song = test_sounds::MidiNotes(key, notes, tempo_us, 80);
        ASSERT_TRUE(kit::AddMidiSong(id, song.data(), song.size()));
    }
};

TEST_F(AudioMidiTest, SongPlaysAsSoundAndStops) {
    AddSong(1, 69, 4);
    EXPECT_EQ(kit::MidiSongLengthMs(1), 2000);
    ASSERT_TRUE(kit::PlayMidiSong(1, 0, 0));
    EXPECT_TRUE(kit::MidiSongPlaying());
    const std::vector<float> out = kit::RenderAudioFrames(kRate / 2);
    EXPECT_GT(test_sounds::Rms(out, kRate / 10), 0.005);
    EXPECT_GT(kit::MidiSongPositionMs(), 400);
    kit::StopMidiSong();
    EXPECT_FALSE(kit::MidiSongPlaying());
    kit::RenderAudioFrames(64);
    EXPECT_EQ(test_sounds::Peak(kit::RenderAudioFrames(kRate / 10)), 0.0);
}

TEST_F(AudioMidiTest, KeyShiftRaisesThePitch) {
    AddSong(1, 57, 8);
    kit::PlayMidiSong(1, 0, 0);
    const double plain =
        test_sounds::FundamentalHz(kit::RenderAudioFrames(kRate / 4), kRate, kRate / 10);
    kit::PlayMidiSong(1, 0, 12);
    const double octave =
        test_sounds::FundamentalHz(kit::RenderAudioFrames(kRate / 4), kRate, kRate / 10);
    // A3 is 220 Hz; twelve semitones up is A4.
    EXPECT_NEAR(plain, 220, 8);
    EXPECT_NEAR(octave, 440, 16);
}

TEST_F(AudioMidiTest, TempoChangesTheLength) {
    // Two notes of 0.25 s: at half tempo the song still sounds after 0.6 s, at normal tempo
    // its loop has begun again, so the position wraps.
    AddSong(1, 69, 2, 250000);
    kit::SetMidiSongTempo(0.5f);
    kit::PlayMidiSong(1, 0, 0);
    kit::RenderAudioFrames(kRate * 6 / 10);
    const int64_t slow = kit::MidiSongPositionMs();
    kit::SetMidiSongTempo(1.0f);
    kit::PlayMidiSong(1, 0, 0);
    kit::RenderAudioFrames(kRate * 3 / 10);
    const int64_t normal = kit::MidiSongPositionMs();
    EXPECT_NEAR(double(slow), 300, 40);
    EXPECT_NEAR(double(normal), 300, 40);
}

TEST_F(AudioMidiTest, PauseSilencesAndVolumeScales) {
    AddSong(1, 69, 8);
    kit::PlayMidiSong(1, 0, 0);
    const double full = test_sounds::Rms(kit::RenderAudioFrames(kRate / 4));
    kit::SetMidiSongVolume(-127);
    EXPECT_EQ(test_sounds::Peak(kit::RenderAudioFrames(kRate / 10)), 0.0);
    kit::SetMidiSongVolume(0);
    kit::PauseMidiSong();
    EXPECT_EQ(test_sounds::Peak(kit::RenderAudioFrames(kRate / 10)), 0.0);
    kit::ResumeMidiSong();
    EXPECT_GT(test_sounds::Rms(kit::RenderAudioFrames(kRate / 10)), full / 4);
}

TEST_F(AudioMidiTest, DamagedSongsAreRefused) {
    const auto song = test_sounds::MidiNotes(60, 2);
    const std::vector<uint8_t> empty;
    std::vector<uint8_t> truncated(song.begin(), song.begin() + 20);
    std::vector<uint8_t> wrong = song;
    wrong[0] = 'X';
    EXPECT_FALSE(kit::AddMidiSong(1, empty.data(), 0));
    EXPECT_FALSE(kit::AddMidiSong(1, truncated.data(), truncated.size()));
    EXPECT_FALSE(kit::AddMidiSong(1, wrong.data(), wrong.size()));
    EXPECT_FALSE(kit::PlayMidiSong(1, 0, 0));
}

TEST(MidiTempoMapTest, TicksAndMillisecondsFollowTempoChanges) {
    kit::MidiTempoMap map;
    map.division = 96;
    map.tempos = {{0, 500000}, {192, 250000}};
    map.last_tick = 384;
    EXPECT_EQ(map.TickToMs(96), 500);
    EXPECT_EQ(map.TickToMs(192), 1000);
    EXPECT_EQ(map.TickToMs(288), 1250);
    EXPECT_EQ(map.LengthMs(), 1500);
    EXPECT_EQ(map.MsToTick(1250), 288);
    EXPECT_EQ(map.MsToTick(500), 96);
}

TEST(MidiSynthStartTest, MissingFontStartsNothing) {
    kit::ResetAudio();
    EXPECT_FALSE(kit::StartMidiSynth("/nonexistent/font.sf2"));
    EXPECT_FALSE(kit::MidiSynthStarted());
    EXPECT_FALSE(kit::StartMidiSynthInBackground("/nonexistent/font.sf2"));
    EXPECT_FALSE(kit::MidiSynthStarted());
}

// A start in the background reads no font until a song is added: a file that is no sound font
// keeps MIDI on until then, and turns it off once a song made it be read, which says so.
TEST(MidiSynthStartTest, TheFontIsReadOnceTheFirstSongIsAdded) {
    ASSERT_NO_FATAL_FAILURE(OpenHeadlessAudio());
    const std::filesystem::path font =
        std::filesystem::temp_directory_path() / ("pelta-not-a-font-" + std::to_string(getpid()));
    std::ofstream(font, std::ios::binary) << "not a sound font";
    ASSERT_TRUE(kit::StartMidiSynthInBackground(font.string()));
    // Time for a read begun at the start to fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(kit::MidiSynthStarted());
    const auto song = test_sounds::MidiNotes(69, 4, 500000, 80);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(kit::AddMidiSong(1, song.data(), song.size()));
    kit::WaitForMidiSynth();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(kit::MidiSynthStarted());
    EXPECT_FALSE(kit::PlayMidiSong(1, 0, 0));
    EXPECT_NE(said.find("pelta: MIDI music cannot be played: the sound font " + font.string() +
                        " could not be loaded"),
              std::string::npos)
        << said;
    kit::ResetAudio();
    std::filesystem::remove(font);
}

// A held read waits for its release even with a song added and played meanwhile, while a wait
// for the synthesizer reads the font at once all the same: both play the song.
TEST(MidiSynthStartTest, AHeldFontReadBeginsOnlyWhenLetGoOrWaitedFor) {
    for (const bool let_go : {true, false}) {
        SCOPED_TRACE(let_go ? "let go" : "waited for");
        ASSERT_NO_FATAL_FAILURE(OpenHeadlessAudio());
        if (kit::FindDefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
        ASSERT_TRUE(kit::StartMidiSynthInBackground(""));
        kit::HoldMidiFontRead(true);
        const auto song = test_sounds::MidiNotes(69, 4, 500000, 80);
        ASSERT_TRUE(kit::AddMidiSong(1, song.data(), song.size()));
        ASSERT_TRUE(kit::PlayMidiSong(1, 0, 0));
        EXPECT_FALSE(kit::MidiFontStillLoading()) << "the read began while held";
        if (let_go) {
            kit::HoldMidiFontRead(false);
            // A General MIDI font takes far longer to read than this look.
            EXPECT_TRUE(kit::MidiFontStillLoading()) << "the read did not begin when let go";
        }
        kit::WaitForMidiSynth();
        ASSERT_TRUE(kit::MidiSynthStarted());
        const std::vector<float> out = kit::RenderAudioFrames(kRate / 2);
        EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, kRate / 10), 440, 20);
        kit::ResetAudio();
    }
}

// Letting a read go that nothing asked for begins none: not before a song is added, nor when
// no synthesizer was started.
TEST(MidiSynthStartTest, LettingGoWithoutASongReadsNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenHeadlessAudio());
    kit::HoldMidiFontRead(true);
    kit::HoldMidiFontRead(false);
    EXPECT_FALSE(kit::MidiSynthStarted());
    if (kit::FindDefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
    ASSERT_TRUE(kit::StartMidiSynthInBackground(""));
    kit::HoldMidiFontRead(true);
    kit::HoldMidiFontRead(false);
    EXPECT_FALSE(kit::MidiFontStillLoading()) << "a read began with no song added";
    kit::ResetAudio();
}

// The font read on a thread of its own: a song asked for before it is ready counts as playing
// at the position asked for and starts there once the font is taken, with the key shift asked
// for.
TEST(MidiSynthStartTest, ASongAskedForWhileTheFontLoadsStartsOnceItIsReady) {
    ASSERT_NO_FATAL_FAILURE(OpenHeadlessAudio());
    if (kit::FindDefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
    ASSERT_TRUE(kit::StartMidiSynthInBackground(""));
    EXPECT_TRUE(kit::MidiSynthStarted());
    const auto song = test_sounds::MidiNotes(69, 4, 500000, 80);
    ASSERT_TRUE(kit::AddMidiSong(1, song.data(), song.size()));
    ASSERT_TRUE(kit::PlayMidiSong(1, 500, 12));
    EXPECT_TRUE(kit::MidiSongPlaying());
    EXPECT_EQ(kit::MidiSongPositionMs(), 500);
    kit::WaitForMidiSynth();
    ASSERT_TRUE(kit::MidiSynthStarted());
    const std::vector<float> out = kit::RenderAudioFrames(kRate / 2);
    EXPECT_GT(test_sounds::Rms(out, kRate / 10), 0.005);
    EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, kRate / 10), 880, 30);
    EXPECT_TRUE(kit::MidiSongPlaying());
    EXPECT_NEAR(double(kit::MidiSongPositionMs()), 1000, 30);
    kit::ResetAudio();
}

// No thread can be made to read the sound font: it is read where the first song is added, which
// says so, and the song plays.
TEST(MidiSynthStartTest, WithoutAThreadTheFontIsReadWhereTheFirstSongIsAdded) {
    ASSERT_NO_FATAL_FAILURE(OpenHeadlessAudio());
    if (kit::FindDefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
    ASSERT_TRUE(kit::StartMidiSynthInBackground(""));
    const auto song = test_sounds::MidiNotes(69, 4, 500000, 80);
    testing::internal::CaptureStderr();
    {
        test_support::NoNewThreads no_threads;
        ASSERT_TRUE(kit::AddMidiSong(1, song.data(), song.size()));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no thread could be made; the sound font is read on the game's thread"),
              std::string::npos)
        << said;
    ASSERT_TRUE(kit::PlayMidiSong(1, 0, 0));
    ASSERT_TRUE(kit::MidiSynthStarted());
    const std::vector<float> out = kit::RenderAudioFrames(kRate / 2);
    EXPECT_GT(test_sounds::Rms(out, kRate / 10), 0.005);
    EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, kRate / 10), 440, 20);
    kit::ResetAudio();
}

// A song of three tempos, a square lead throughout: 8 quarters at 120 beats a minute on A3
// (0-4 s), 10 at 200 on A5 (4-7 s), 8 at 80 on A4 (7-13 s). Played from 6 s, its first notes
// are the second part's, and its position moves through the tempo map from there, whether the
// font was ready or still loading when the song was asked for.
TEST(MidiStartPositionTest, ASongStartsAtItsPositionThroughTheTempoMap) {
    for (const bool font_loading : {false, true}) {
        SCOPED_TRACE(font_loading ? "font loading" : "font ready");
        ASSERT_NO_FATAL_FAILURE(OpenHeadlessAudio());
        if (kit::FindDefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
        ASSERT_TRUE(font_loading ? kit::StartMidiSynthInBackground("") : kit::StartMidiSynth(""));
        const auto song =
            test_sounds::MidiSections({{500000, 57, 8}, {300000, 81, 10}, {750000, 69, 8}}, 80);
        ASSERT_TRUE(kit::AddMidiSong(1, song.data(), song.size()));
        EXPECT_EQ(kit::MidiSongLengthMs(1), 13000);
        ASSERT_TRUE(kit::PlayMidiSong(1, 6000, 0));
        EXPECT_EQ(kit::MidiSongPositionMs(), 6000);
        kit::WaitForMidiSynth();
        const std::vector<float> first = kit::RenderAudioFrames(kRate);
        EXPECT_NEAR(test_sounds::FundamentalHz(first, kRate, kRate / 20, kRate / 2), 880, 30);
        EXPECT_NEAR(double(kit::MidiSongPositionMs()), 7000, 30);
        kit::RenderAudioFrames(kRate);
        EXPECT_NEAR(double(kit::MidiSongPositionMs()), 8000, 30);
        kit::RenderAudioFrames(2 * kRate);
        EXPECT_NEAR(double(kit::MidiSongPositionMs()), 10000, 30);
        kit::ResetAudio();
    }
}

// Files written byte by byte in forms the common players read, and forms no player can.
std::vector<uint8_t> MidiFile(const std::vector<uint8_t>& track, int division = 96,
                              int format = 0) {
    std::vector<uint8_t> file = {'M',
                                 'T',
                                 'h',
                                 'd',
                                 0,
                                 0,
                                 0,
                                 6,
                                 0,
                                 uint8_t(format),
                                 0,
                                 1,
                                 uint8_t(division >> 8),
                                 uint8_t(division)};
    const uint32_t n = uint32_t(track.size());
    file.insert(file.end(), {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16),
                             uint8_t(n >> 8), uint8_t(n)});
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// Program 80, then four quarter notes of A4 (division 96, 120 beats a minute) that carry the
// note-on status of the first across `between`, an event put before each later note.
std::vector<uint8_t> RunningStatusTrack(const std::vector<uint8_t>& between) {
    std::vector<uint8_t> track = {0, 0xC0, 80, 0, 0x90, 69, 100};
    for (int note = 1; note < 4; ++note) {
        track.push_back(96);  // the quarter note's length
        track.insert(track.end(), between.begin(), between.end());
        track.insert(track.end(), {69, 0, 0, 69, 100});  // note off (velocity 0), note on
    }
    track.insert(track.end(), {96, 69, 0, 0, 0xFF, 0x2F, 0});
    return track;
}

const std::vector<uint8_t> kTextMeta = {0xFF, 0x01, 0x01, 'x', 0};
const std::vector<uint8_t> kSysex = {0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0};

TEST_F(AudioMidiTest, FormsThePlayersAcceptPlayWhatCanBeRead) {
    std::vector<uint8_t> cut = MidiFile(RunningStatusTrack(kTextMeta));
    cut.resize(cut.size() - 16);  // inside the text event before the last note
    std::vector<uint8_t> other_chunk = MidiFile(RunningStatusTrack({}));
    other_chunk.insert(other_chunk.begin() + 14, {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2});
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int64_t length_ms;
    };
    const Case cases[] = {
        {"running status across a meta event", MidiFile(RunningStatusTrack(kTextMeta)), 2000},
        {"running status across system exclusive", MidiFile(RunningStatusTrack(kSysex)), 2000},
        {"a chunk of another kind", other_chunk, 2000},
        {"a track cut short by the file's end", cut, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(kit::AddMidiSong(1, c.file.data(), c.file.size()));
        EXPECT_EQ(kit::MidiSongLengthMs(1), c.length_ms);
        ASSERT_TRUE(kit::PlayMidiSong(1, 0, 0));
        const std::vector<float> out = kit::RenderAudioFrames(kRate);
        EXPECT_GT(test_sounds::Rms(out, kRate / 10), 0.005);
        EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, kRate / 10), 440, 16);
        kit::StopMidiSong();
    }
}

TEST(MidiFileReaderTest, WritesTheStrictFormAndRefusesWhatCannotBeRead) {
    kit::MidiSongFile song;
    const std::vector<uint8_t> running = MidiFile(RunningStatusTrack(kTextMeta));
    ASSERT_TRUE(kit::ReadMidiFile(running.data(), running.size(), song));
    // Every note carries its status again; read back, the strict form is itself.
    EXPECT_EQ(song.image.size(), running.size() + 7);
    EXPECT_EQ(song.tempo_map.last_tick, 4 * 96);
    kit::MidiSongFile again;
    ASSERT_TRUE(kit::ReadMidiFile(song.image.data(), song.image.size(), again));
    EXPECT_EQ(again.image, song.image);

    const std::vector<uint8_t> refused[] = {
        MidiFile({96, 69, 100, 0, 0xFF, 0x2F, 0}),  // a data byte before any status
        MidiFile({0, 0xF4, 0, 0xFF, 0x2F, 0}),      // no status a file may hold
        MidiFile(RunningStatusTrack({}), 0xE728),   // time-code division
        MidiFile(RunningStatusTrack({}), 96, 2),    // format 2
    };
    for (const std::vector<uint8_t>& file : refused) {
        EXPECT_FALSE(kit::ReadMidiFile(file.data(), file.size(), song));
    }
}

// A format-1 file of the given tracks (division 96).
std::vector<uint8_t> MidiTracks(const std::vector<std::vector<uint8_t>>& tracks) {
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, uint8_t(tracks.size()),
                                 0,   96};
    for (const std::vector<uint8_t>& track : tracks) {
        const uint32_t n = uint32_t(track.size());
        file.insert(file.end(), {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16),
                                 uint8_t(n >> 8), uint8_t(n)});
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

// Program 80, then eight notes of a quarter of a second, half a second apart (120 beats a
// minute, division 96): the first an A5 (880 Hz), the others A4 (440 Hz). The track ends on its
// last note-off, as sequencers write it, so the song is 3.75 s long.
std::vector<uint8_t> EightNotesEndingOnTheLastNoteOff() {
    std::vector<uint8_t> track = {0, 0xC0, 80};
    for (int note = 0; note < 8; ++note) {
        const uint8_t key = note == 0 ? 81 : 69;
        track.insert(track.end(), {uint8_t(note == 0 ? 0 : 48), 0x90, key, 100});
        track.insert(track.end(), {48, 0x80, key, 0});
    }
    track.insert(track.end(), {0, 0xFF, 0x2F, 0});
    return track;
}

// The song loops by starting again from its start: the note at tick 0 sounds in every round,
// at once where the last round ended.
TEST_F(AudioMidiTest, TheFirstNoteSoundsAgainInEveryRound) {
    const std::vector<uint8_t> notes = EightNotesEndingOnTheLastNoteOff();
    const std::vector<uint8_t> conductor = {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0};
    struct Song {
        const char* name;
        std::vector<uint8_t> file;
    };
    const Song songs[] = {
        {"format 0", MidiFile(notes)},
        {"format 1 with a tempo track", MidiTracks({conductor, notes})},
    };
    for (const Song& song : songs) {
        SCOPED_TRACE(song.name);
        ASSERT_TRUE(kit::AddMidiSong(1, song.file.data(), song.file.size()));
        EXPECT_EQ(kit::MidiSongLengthMs(1), 3750);
        ASSERT_TRUE(kit::PlayMidiSong(1, 0, 0));
        const std::vector<float> out = kit::RenderAudioFrames(size_t(kRate) * 85 / 10);
        const auto at = [](int ms) { return size_t(kRate) * size_t(ms) / 1000; };
        // The first note of the first round, of the second (from 3.75 s) and of the third (from
        // 7.5 s), each while it sounds, and the second note of the second round after it.
        for (const int start : {0, 3750, 7500}) {
            SCOPED_TRACE(start);
            EXPECT_GT(test_sounds::Rms(out, at(start + 30), at(start + 220)), 0.005);
            EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, at(start + 30), at(start + 220)),
                        880, 30);
        }
        EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, at(4280), at(4470)), 440, 16);
        kit::StopMidiSong();
    }
}

// A tempo factor set while the song plays holds in its next round too: two notes of a quarter
// of a second, the factor halved 0.2 s in, so the first round ends at 0.8 s; 0.3 s later the
// second round stands at 150 ms of the song.
TEST_F(AudioMidiTest, ARoundStartedAgainKeepsTheTempoFactorSetWhileItPlayed) {
    AddSong(1, 69, 2, 250000);
    ASSERT_TRUE(kit::PlayMidiSong(1, 0, 0));
    kit::RenderAudioFrames(kRate * 2 / 10);
    EXPECT_NEAR(double(kit::MidiSongPositionMs()), 200, 20);
    kit::SetMidiSongTempo(0.5f);
    kit::RenderAudioFrames(kRate * 9 / 10);
    EXPECT_TRUE(kit::MidiSongPlaying());
    EXPECT_NEAR(double(kit::MidiSongPositionMs()), 150, 20);
}

// A song that ends at once: a note and thousands of controller events on its first tick, its
// end on the next (5 ms at 120 beats a minute). Each round hands the synthesizer's library the
// whole song again, which hands out every event again, so a round lasts at least a frame at
// 48 kHz for each of the song's bytes (half a second here) instead of 5 ms: the note sounds
// about twice a second, and dies away between its rounds.
TEST_F(AudioMidiTest, ASongThatEndsAtOnceLoopsWithoutBusyWork) {
    std::vector<uint8_t> track = {0, 0xC0, 80};
    for (int event = 0; event < 6000; ++event) track.insert(track.end(), {0, 0xB0, 7, 100});
    track.insert(track.end(), {0, 0x90, 69, 100, 1, 0x80, 69, 0, 0, 0xFF, 0x2F, 0});
    const std::vector<uint8_t> file = MidiFile(track);
    ASSERT_TRUE(kit::AddMidiSong(1, file.data(), file.size()));
    ASSERT_TRUE(kit::PlayMidiSong(1, 0, 0));
    const std::vector<float> out = kit::RenderAudioFrames(size_t(kRate) * 2);
    // The rounds heard: where the sound rises after a stretch of near silence (5 ms windows).
    const size_t window = kRate / 200;
    int rounds = 0;
    bool quiet = true;
    for (size_t at = 0; at + window <= out.size() / 2; at += window) {
        const double rms = test_sounds::Rms(out, at, at + window);
        if (quiet && rms > 0.01) ++rounds;
        if (rms > 0.01) quiet = false;
        if (rms < 0.001) quiet = true;
    }
    EXPECT_GE(rounds, 3);
    EXPECT_LE(rounds, 5);
    EXPECT_TRUE(kit::MidiSongPlaying());
}

// A tempo change lies at its own tick, the sum of the deltas before it, wherever the events
// before it lie: after a note-off of an earlier tick, and in a tempo track of its own.
TEST(MidiFileReaderTest, ATempoChangeTakesEffectAtItsOwnTick) {
    // A note from 0 to 96; 48 ticks later (at 144) the tempo doubles; a note from 144 to 240.
    const std::vector<uint8_t> one_track = {0,    0x90, 69,   100,  96,   0x80, 69,   0,    48,
                                            0xFF, 0x51, 3,    0x03, 0xD0, 0x90, 0,    0x90, 69,
                                            100,  96,   0x80, 69,   0,    0,    0xFF, 0x2F, 0};
    // A tempo track: 120 beats a minute at 0, 240 at 192 (its previous event at 0); the notes
    // in a track of their own, from 0 to 288.
    const std::vector<uint8_t> conductor = {0,    0xFF, 0x51, 3,    0x07, 0xA1, 0x20,
                                            0x81, 0x40, 0xFF, 0x51, 3,    0x03, 0xD0,
                                            0x90, 0,    0xFF, 0x2F, 0};
    const std::vector<uint8_t> notes = {0,  0x90, 69, 100,  0x82, 0x20, 0x80,
                                        69, 0,    0,  0xFF, 0x2F, 0};
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<std::pair<int64_t, int64_t>> tempos;
        int64_t length_ms;
    };
    const Case cases[] = {
        // 144 ticks at 0.5 s a quarter, then 96 at 0.25 s.
        {"after a note-off", MidiFile(one_track), {{0, 500000}, {144, 250000}}, 1000},
        // 192 ticks at 0.5 s, then 96 at 0.25 s.
        {"in a tempo track", MidiTracks({conductor, notes}), {{0, 500000}, {192, 250000}}, 1250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::MidiSongFile song;
        ASSERT_TRUE(kit::ReadMidiFile(c.file.data(), c.file.size(), song));
        EXPECT_EQ(song.tempo_map.tempos, c.tempos);
        EXPECT_EQ(song.tempo_map.LengthMs(), c.length_ms);
    }
}

// The ticks where the song's events lie are those of the image the synthesizer plays: every
// track's merged in order, each tick once, up to where a track is cut short, and none of a
// track the header does not count.
TEST(MidiFileReaderTest, GivesTheTicksOfTheEventsOfEveryTrackInOrderEachOnce) {
    // Events at 0, 50, 50 and 200 (the note-off and the end of the track).
    const std::vector<uint8_t> first = {0,   0x90, 60,   100,  50, 0x80, 60, 0,    0,    0x90, 62,
                                        100, 0x81, 0x16, 0x80, 62, 0,    0,  0xFF, 0x2F, 0};
    // Events at 0, 30, 120 and 260.
    const std::vector<uint8_t> second = {0,    0xC0, 5, 30,   0x90, 64,   100,  90,
                                         0x80, 64,   0, 0x81, 0x0C, 0xFF, 0x2F, 0};
    std::vector<uint8_t> uncounted = MidiTracks({first, second});
    uncounted[11] = 1;  // the header counts the first track only
    std::vector<uint8_t> cut = MidiFile(RunningStatusTrack(kTextMeta));
    cut.resize(cut.size() - 16);  // inside the text event at 288
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<int64_t> ticks;
    };
    const Case cases[] = {
        {"two tracks", MidiTracks({first, second}), {0, 30, 50, 120, 200, 260}},
        {"a track the header does not count", uncounted, {0, 50, 200}},
        {"running status across meta events",
         MidiFile(RunningStatusTrack(kTextMeta)),
         {0, 96, 192, 288, 384}},
        {"a track cut short", cut, {0, 96, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::MidiSongFile song;
        ASSERT_TRUE(kit::ReadMidiFile(c.file.data(), c.file.size(), song));
        EXPECT_EQ(song.event_ticks, c.ticks);
    }
}

// A player moves no faster than the song's fastest tempo, the tempo before the first tempo
// event (120 beats a minute) counted too.
TEST(MidiTempoMapTest, TheFastestPaceIsThatOfTheFastestTempo) {
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, int64_t>> tempos;
        double ticks_per_second;
    };
    const Case cases[] = {
        {"no tempo event", {{0, 500000}}, 192},
        {"faster later", {{0, 500000}, {96, 400000}, {192, 600000}}, 240},
        {"slower from the start", {{0, 1000000}}, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::MidiTempoMap map;
        map.division = 96;
        map.tempos = c.tempos;
        EXPECT_DOUBLE_EQ(map.FastestTicksPerSecond(), c.ticks_per_second);
    }
}

}  // namespace
