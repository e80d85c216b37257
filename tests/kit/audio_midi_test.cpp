// MIDI through FluidSynth into the headless mix: a small song written here plays as sound and
// stops; key shift raises its pitch; tempo shortens it. Without a sound font nothing starts.

#include <gtest/gtest.h>

#include "kit/audio/audio.h"
#include "kit/audio/midi.h"
#include "kit/audio/smf.h"
#include "kit/backend/headless_backend.h"
#include "support/sound_fixtures.h"

namespace {

constexpr int kRate = 22050;

class AudioMidiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::UseHeadlessBackend();
        kit::ResetAudio();
        ASSERT_TRUE(kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, kRate));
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

// The font read on a thread of its own: a song asked for before it is ready counts as playing
// at 0 and starts from its beginning once the font is taken, with the key shift asked for.
TEST(MidiSynthStartTest, ASongAskedForWhileTheFontLoadsStartsOnceItIsReady) {
    kit::UseHeadlessBackend();
    kit::ResetAudio();
    ASSERT_TRUE(kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, kRate));
    if (kit::FindDefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
    ASSERT_TRUE(kit::StartMidiSynthInBackground(""));
    EXPECT_TRUE(kit::MidiSynthStarted());
    const auto song = test_sounds::MidiNotes(69, 4, 500000, 80);
    ASSERT_TRUE(kit::AddMidiSong(1, song.data(), song.size()));
    ASSERT_TRUE(kit::PlayMidiSong(1, 1500, 12));
    EXPECT_TRUE(kit::MidiSongPlaying());
    EXPECT_EQ(kit::MidiSongPositionMs(), 0);
    kit::WaitForMidiSynth();
    ASSERT_TRUE(kit::MidiSynthStarted());
    const std::vector<float> out = kit::RenderAudioFrames(kRate / 2);
    EXPECT_GT(test_sounds::Rms(out, kRate / 10), 0.005);
    EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, kRate / 10), 880, 30);
    EXPECT_TRUE(kit::MidiSongPlaying());
    EXPECT_LT(kit::MidiSongPositionMs(), 1000);
    kit::ResetAudio();
}

}  // namespace
