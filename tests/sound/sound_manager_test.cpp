// The sound manager through the headless mix: levels, pitch, loop tags, cross-fades counted by
// the sound step, the sound-effect queue, master volumes, by-name slots, loading errors and
// sound switched off.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/errors/processing_location.h"
#include "core/errors/runtime_log.h"
#include "core/game_state.h"
#include "data/database/database.h"
#include "kit/audio/audio.h"
#include "kit/audio/decoder.h"
#include "kit/audio/midi.h"
#include "messages/message_language.h"
#include "sound/manager/loop_tags.h"
#include "sound/manager/sound_context.h"
#include "sound/services/sound_services.h"
#include "sound/sound_test_game.h"
#include "support/message_text.h"
#include "support/sound_fixtures.h"

namespace {

using sound_test::kRate;
using sound_test::SoundEntry;
using sound_test::SoundTestGame;
using sound_test::ToneWav;

double KitGain(int kit_volume) {
    return kit::VolumeGain(kit_volume, false);
}

class SoundManagerTest : public ::testing::Test {
  protected:
    SoundManagerTest()
        : game_({{"a.wav"}, {"b.wav"}, {"loop.wav"}, {"missing.wav"}, {""}},
                {{"wind.wav"}, {"rain.wav", 50}},
                {{"beep.wav"}, {"beep.wav", 50}, {"beep.wav", 0, 200}, {"long.wav"}}) {
        game_.WriteFile("a.wav", ToneWav(500, 0.5));
        game_.WriteFile("b.wav", ToneWav(700, 0.5));
        game_.WriteFile("wind.wav", ToneWav(300, 0.5));
        game_.WriteFile("rain.wav", ToneWav(300, 0.5));
        game_.WriteFile("beep.wav", ToneWav(1000, 0.25));
        game_.WriteFile("long.wav", ToneWav(1000, 1.0));
    }
    SoundManager& manager() { return TheSoundManager(); }
    SoundTestGame game_;
};

TEST_F(SoundManagerTest, SoundEffectLevelFollowsItsVolume) {
    // Volume 100 % (item 0) and 50 %: kit volumes 250 and 125 at data versions above 210.
    struct Case {
        int number;
        int kit_volume;
    };
    for (const Case& c : {Case{0, 250}, Case{1, 125}}) {
        PlaySound(kSoundSe, c.number, 0, 0, 0);
        game_.Step();
        const int32_t handle = manager().Handle(kSoundSe, c.number);
        ASSERT_GT(handle, 0);
        EXPECT_EQ(kit::GetSoundVolume(handle), c.kit_volume);
        const std::vector<float> out = kit::RenderAudioFrames(kRate / 10);
        EXPECT_NEAR(test_sounds::Peak(out), 0.5 * KitGain(c.kit_volume), 2e-3) << c.number;
        StopSe(-1);
    }
}

TEST_F(SoundManagerTest, PitchOf200PercentDoublesTheFrequency) {
    PlaySound(kSoundSe, 0, 0, 0, 0);
    game_.Step();
    const int normal = test_sounds::ZeroCrossings(kit::RenderAudioFrames(kRate / 10), 100);
    StopSe(-1);
    PlaySound(kSoundSe, 2, 0, 0, 0);
    game_.Step();
    const int32_t handle = manager().Handle(kSoundSe, 2);
    EXPECT_EQ(kit::GetSoundFrequency(handle), 2 * kRate);
    const int doubled = test_sounds::ZeroCrossings(kit::RenderAudioFrames(kRate / 10), 100);
    EXPECT_NEAR(double(doubled) / normal, 2.0, 0.03);
}

TEST_F(SoundManagerTest, LoopTaggedMusicLoopsWithoutAStep) {
    // 1 kHz: 48 samples a period; the loop from sample 4800 lasts 50 periods, so a seamless
    // loop shows no step larger than a sine's own.
    game_.WriteFile("loop.wav",
                    ToneWav(1000, 0.5, 0.5, std::string("LOOPSTART=4800 LOOPLENGTH=2400")));
    PlaySound(kSoundBgm, 2, 0, 0, -1);
    const int32_t handle = manager().Bgm.Handle;
    ASSERT_GT(handle, 0);
    EXPECT_EQ(manager().LoopStarts[handle], 4800);
    EXPECT_EQ(manager().LoopEnds[handle], 7200);
    game_.Step(2);
    EXPECT_EQ(kit::GetSoundVolume(handle), 250);
    const std::vector<float> out = kit::RenderAudioFrames(7200 + 2400 * 3);
    const double natural = 0.5 * KitGain(250) * 2 * M_PI * 1000 / kRate;
    EXPECT_LE(test_sounds::LargestStep(out, 7000), natural * 1.01);
    // The first sample after the loop end is the loop start's.
    EXPECT_NEAR(out[7200 * 2], out[4800 * 2], 1e-6);
    EXPECT_EQ(kit::IsSoundPlaying(handle), 1);
}

TEST_F(SoundManagerTest, CrossFadeFollowsTheSoundSteps) {
    PlaySound(kSoundBgm, 0, 0, 0, -1);
    game_.Step(2);
    const int32_t a = manager().Bgm.Handle;
    EXPECT_EQ(kit::GetSoundVolume(a), 250);
    PlaySound(kSoundBgm, 1, 4, 0, -1);
    const int32_t b = manager().Bgm.Handle;
    ASSERT_NE(a, b);
    EXPECT_EQ(manager().Bgm.OldHandle, a);
    EXPECT_EQ(kit::GetSoundVolume(b), 0);
    // Counter 5 of 5 down to 0: the old level falls and the new one rises linearly.
    for (int c = 5; c >= 0; --c) {
        EXPECT_EQ(manager().Bgm.FadeCounter, c);
        game_.Step();
        EXPECT_EQ(kit::GetSoundVolume(b), int(int(double(5 - c) / 5 * 100) * 2.5)) << c;
        if (c > 0) {
            EXPECT_EQ(kit::GetSoundVolume(a), int(int(double(c) / 5 * 100) * 2.5)) << c;
        }
    }
    EXPECT_EQ(manager().Bgm.FadeCounter, -1);
    EXPECT_EQ(manager().Bgm.OldHandle, 0);
    EXPECT_EQ(kit::IsSoundPlaying(a), -1);  // unloaded at the last step
    EXPECT_EQ(kit::IsSoundPlaying(b), 1);
    EXPECT_EQ(Game().state.BgmNumber, 1);
    EXPECT_EQ(Game().state.BgmName, "b.wav");
}

TEST_F(SoundManagerTest, StopWithFadeFallsOverItsSteps) {
    PlaySound(kSoundBgm, 0, 0, 0, -1);
    game_.Step(2);
    const int32_t a = manager().Bgm.Handle;
    PlaySound(kSoundBgm, -1, 30, 0, -1);
    EXPECT_EQ(manager().Bgm.FadeCounter, 31);
    std::vector<int> volumes;
    for (int i = 0; i < 32; ++i) {
        game_.Step();
        volumes.push_back(kit::GetSoundVolume(a));
    }
    EXPECT_EQ(volumes.front(), 250);
    EXPECT_EQ(volumes[31], -1);  // stopped and unloaded at the last step
    EXPECT_EQ(volumes[30], int(int(1.0 / 31 * 100) * 2.5));
    EXPECT_EQ(Game().state.BgmNumber, -1);
}

TEST_F(SoundManagerTest, SameBgmAgainChangesNothingUnlessAPositionIsGiven) {
    PlaySound(kSoundBgm, 0, 0, 0, -1);
    game_.Step(2);
    const int32_t a = manager().Bgm.Handle;
    kit::RenderAudioFrames(kRate / 10);
    PlaySound(kSoundBgm, 0, 10, 0, -1);
    EXPECT_EQ(manager().Bgm.Handle, a);
    EXPECT_EQ(manager().Bgm.FadeCounter, -1);
    EXPECT_EQ(kit::GetPlayPositionMs(a), 100);
    PlaySound(kSoundBgm, 0, 10, 250, -1);
    EXPECT_EQ(kit::GetPlayPositionMs(a), 250);
}

TEST_F(SoundManagerTest, SeQueueDelaysTagsAndStops) {
    // Delay 3: starts at the fourth sound step.
    PlaySound(kSoundSe, 3, 3, 0, 0);
    const int32_t numbered = manager().Handle(kSoundSe, 3);
    for (int i = 0; i < 3; ++i) {
        game_.Step();
        EXPECT_EQ(kit::IsSoundPlaying(numbered), 0) << i;
    }
    game_.Step();
    EXPECT_EQ(kit::IsSoundPlaying(numbered), 1);
    // A tagged effect plays on its own duplicate.
    PlaySound(kSoundSe, 3, 0, 0, 5);
    const int32_t tagged = manager().SeQueue.handles.back();
    EXPECT_NE(tagged, numbered);
    game_.Step();
    EXPECT_EQ(kit::IsSoundPlaying(tagged), 1);
    // StopSe(0) stops the numbered and untagged effects, not tag 5.
    StopSe(0);
    EXPECT_EQ(kit::IsSoundPlaying(numbered), 0);
    EXPECT_EQ(kit::IsSoundPlaying(tagged), 1);
    // A delayed stop command for tag 5.
    PlaySound(kSoundSe, -1, 2, 0, 5);
    game_.Step(2);
    EXPECT_EQ(kit::IsSoundPlaying(tagged), 1);
    game_.Step();
    EXPECT_EQ(kit::IsSoundPlaying(tagged), -1);  // its duplicate is deleted
    EXPECT_EQ(manager().SeQueue.size(), 0u);
    // StopSe(-1) stops everything.
    PlaySound(kSoundSe, 3, 0, 0, 7);
    PlaySound(kSoundSe, 3, 0, 0, 0);
    game_.Step();
    StopSe(-1);
    EXPECT_EQ(manager().SeQueue.size(), 0u);
}

TEST_F(SoundManagerTest, FinishedEffectsAreUnloaded) {
    PlaySound(kSoundSe, 0, 0, 0, 0);
    game_.Step();
    const int32_t handle = manager().Handle(kSoundSe, 0);
    EXPECT_EQ(CountLoadedSounds(), 1);
    kit::RenderAudioFrames(kRate / 2);
    game_.Step();
    EXPECT_EQ(manager().Handle(kSoundSe, 0), 0);
    EXPECT_EQ(kit::IsSoundPlaying(handle), -1);
    EXPECT_EQ(CountLoadedSounds(), 0);
}

TEST_F(SoundManagerTest, SoundEffectMasterVolume) {
    Game().state.VolumeCorrections[2] = 50;
    PlaySound(kSoundSe, 0, 0, 0, 0);
    EXPECT_EQ(kit::GetSoundVolume(manager().Handle(kSoundSe, 0)), 125);
    Game().state.VolumeCorrections[2] = 0;
    StopSe(-1);
    PlaySound(kSoundSe, 1, 0, 0, 0);  // the master at 0: nothing at all
    EXPECT_EQ(manager().SeQueue.size(), 0u);
}

TEST_F(SoundManagerTest, BgmAndBgsMasterVolumesAndVolumePercent) {
    // The same steps on each kind, through the one path both kinds share: a master of 40 %
    // at once, then volume 50 % as a 3-step fade, then the older scale of 1.
    struct Case {
        int kind;
        int correction;
        MusicChannel SoundManager::*channel;
        std::array<int32_t, 3> SystemState::*values;
    };
    const Case cases[] = {
        {kSoundBgm, 0, &SoundManager::Bgm, &SystemState::BgmValues},
        {kSoundBgs, 1, &SoundManager::Bgs, &SystemState::BgsValues},
    };
    for (const Case& c : cases) {
        Game().globals.DataVersion = 250;
        PlaySound(c.kind, 0, 0, 0, -1);
        game_.Step(2);
        const int32_t handle = (manager().*c.channel).Handle;
        ASSERT_GT(handle, 0) << c.kind;
        // The other kind's volume percent differs, so a setter reading it would show.
        (c.kind == kSoundBgm ? Game().control.BgsValue : Game().control.BgmValue) = 60;
        SetMasterVolume(c.kind, 40, true);
        Game().state.VolumeCorrections[size_t(c.correction)] = 40;
        game_.Step();
        EXPECT_EQ(kit::GetSoundVolume(handle), 100) << c.kind;
        // A master set on a saved copy leaves the sound alone.
        SetMasterVolume(c.kind, 80, false);
        game_.Step();
        EXPECT_EQ(kit::GetSoundVolume(handle), 100) << c.kind;
        SetVolumePercent(c.kind, 50);
        EXPECT_EQ((manager().*c.channel).FadeCounter, 3) << c.kind;
        game_.Step(4);
        EXPECT_EQ(kit::GetSoundVolume(handle), int(20 * 2.5)) << c.kind;
        EXPECT_EQ((Game().state.*c.values)[0], 50) << c.kind;
        Game().globals.DataVersion = 200;
        SetVolumePercent(c.kind, 100);
        game_.Step(4);
        EXPECT_EQ(kit::GetSoundVolume(handle), 40) << c.kind;
        // Back to the first state for the next kind.
        PlaySound(c.kind, -1, 0, 0, -1);
        game_.Step(2);
        SetVolumePercent(c.kind, 100);
        Game().state.VolumeCorrections[size_t(c.correction)] = 100;
    }
}

TEST_F(SoundManagerTest, ByNameSlotsCycleThroughTen) {
    const int32_t first = Game().control.BgmCount;
    std::vector<int> slots;
    for (int i = 0; i < 12; ++i) {
        game_.WriteFile("n" + std::to_string(i) + ".wav", ToneWav(400, 0.05));
        slots.push_back(
            PlaySoundByName(kSoundSe, 0, 0, 100, 100, 0, "n" + std::to_string(i) + ".wav"));
    }
    const int32_t se_first = Game().control.SeCount;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(slots[size_t(i)], se_first + i % 10) << i;
    // The slot used before the last one had its file name cleared; the last keeps its own.
    EXPECT_EQ(DbGetString(SystemDB(), 3, se_first + 1, 0), "n11.wav");
    EXPECT_EQ(DbGetString(SystemDB(), 3, se_first + 0, 0), "");
    EXPECT_EQ(DbGetInt(SystemDB(), 3, se_first + 1, 1), 100);
    EXPECT_GT(first, 0);
    // Further lines of a name: volume and pitch.
    game_.WriteFile("x.wav", ToneWav(400, 0.05));
    const int slot = PlaySoundByName(kSoundBgm, 0, 0, 100, 100, 0, "x.wav\n80\n120");
    EXPECT_EQ(DbGetInt(SystemDB(), 1, slot, 1), 80);
    EXPECT_EQ(DbGetInt(SystemDB(), 1, slot, 2), 120);
    EXPECT_EQ(Game().control.LastByNameVolume, 80);
    EXPECT_EQ(PlaySoundByName(kSoundBgm, 0, 0, 100, 100, 0, "\nx"), -1);
    EXPECT_EQ(PlaySoundByName(kSoundBgm, 0, 0, 100, 100, 0, "a\nx"), -1);
    EXPECT_EQ(PlaySoundByName(kSoundBgm, 0, 0, 100, 100, 0, ""), -1);
    // Played by that slot; the same file again only changes the parameters.
    PlaySound(kSoundBgm, slot, 0, 0, -1);
    EXPECT_GT(manager().Bgm.Handle, 0);
    EXPECT_EQ(PlaySoundByName(kSoundBgm, 5, 0, 50, 150, 0, "x.wav"), -10);
    EXPECT_EQ(manager().Bgm.FadeCounter, 6);
    EXPECT_EQ(manager().Bgm.PitchPercent, 150);
    EXPECT_EQ(kit::GetSoundFrequency(manager().Bgm.Handle), kRate * 3 / 2);
}

// The music or background sound played again by name only changes its volume and pitch, and the
// new volume still passes through the kind's master volume.
TEST_F(SoundManagerTest, MusicPlayedAgainByNameKeepsTheMasterVolume) {
    struct Case {
        int kind;
        size_t correction;
        MusicChannel SoundManager::*channel;
        std::array<int32_t, 3> SystemState::*values;
    };
    const Case cases[] = {
        {kSoundBgm, 0, &SoundManager::Bgm, &SystemState::BgmValues},
        {kSoundBgs, 1, &SoundManager::Bgs, &SystemState::BgsValues},
    };
    game_.WriteFile("again.wav", ToneWav(400, 0.5));
    for (const Case& c : cases) {
        Game().state.VolumeCorrections[c.correction] = 50;
        PlaySound(c.kind, PlaySoundByName(c.kind, 0, 0, 100, 100, 0, "again.wav"), 0, 0, -1);
        EXPECT_EQ((manager().*c.channel).Level, 50) << c.kind;
        EXPECT_EQ(PlaySoundByName(c.kind, 0, 0, 80, 100, 0, "again.wav"), -10) << c.kind;
        EXPECT_EQ((manager().*c.channel).Level, 40) << c.kind;
        EXPECT_EQ((Game().state.*c.values)[0], 40) << c.kind;
        Game().state.VolumeCorrections[c.correction] = 100;
    }
}

TEST_F(SoundManagerTest, InitializeResetsEverything) {
    PlaySound(kSoundBgm, 0, 0, 0, -1);
    PlaySound(kSoundSe, 0, 0, 0, 0);
    EXPECT_EQ(PlaySoundByName(kSoundBgm, 0, 0, 100, 100, 0, "INITIALIZE"), -10);
    EXPECT_EQ(manager().Bgm.Handle, 0);
    EXPECT_EQ(CountLoadedSounds(), 0);
    EXPECT_EQ(kit::CountSounds(), 0);
    EXPECT_EQ(manager().SeQueue.size(), 0u);
}

TEST_F(SoundManagerTest, LoadingErrorsAreReported) {
    EXPECT_FALSE(LoadSoundByNumber(kSoundBgm, 3));
    EXPECT_FALSE(LoadSoundByNumber(kSoundBgm, 4));
    ASSERT_EQ(game_.errors.reports.size(), 2u);
    EXPECT_NE(game_.errors.reports[0].line2.find("missing.wav"), std::string::npos);
    EXPECT_NE(game_.errors.reports[0].line2.find("1-3"), std::string::npos)
        << game_.errors.reports[0].line2;
    EXPECT_EQ(game_.errors.reports[0].line3, FormatProcessingLocation());
    // A failed BGM keeps the one that plays.
    PlaySound(kSoundBgm, 0, 0, 0, -1);
    const int32_t a = manager().Bgm.Handle;
    PlaySound(kSoundBgm, 3, 0, 0, -1);
    EXPECT_EQ(manager().Bgm.Handle, a);
    EXPECT_EQ(kit::IsSoundPlaying(a), 1);
    // Damaged bytes give no handle and no message.
    game_.WriteFile("beep.wav", std::vector<uint8_t>(100, 7));
    const size_t reports = game_.errors.reports.size();
    EXPECT_FALSE(LoadSoundByNumber(kSoundSe, 0));
    EXPECT_EQ(game_.errors.reports.size(), reports);
}

// A stop of the player asked while a sound file is read ends the read: nothing is loaded, and
// nothing is said of the file, which is not at fault, nor of a missing one, since the game is
// ending. Without the stop the same files load, and the missing ones are reported.
TEST_F(SoundManagerTest, AStopWhileASoundIsReadLoadsNothingAndSaysNothing) {
    DbSetString(SystemDB(), 1, 4, 0, "gone.mid");
    const auto load_each = [] {
        PreloadSounds();
        LoadSoundByNumber(kSoundBgm, 0);
        LoadSoundByNumber(kSoundBgm, 3);
        LoadSoundByNumber(kSoundSe, 0);
        LoadSoundByName(kSoundBgm, SoundListCount(kSoundBgm), "b.wav");
        LoadSoundByName(kSoundSe, SoundListCount(kSoundSe), "gone.wav");
    };
    kit::SetOpenGivenUpForTest([] { return true; });
    load_each();
    kit::SetOpenGivenUpForTest(nullptr);
    EXPECT_EQ(kit::CountSounds(), 0);
    EXPECT_EQ(game_.errors.reports.size(), 0u);
    load_each();
    EXPECT_EQ(kit::CountSounds(), 3);
    EXPECT_EQ(game_.errors.reports.size(), 3u);
}

TEST_F(SoundManagerTest, MidiGivenAsBgsOrSeIsRefused) {
    game_.WriteFile("song.mid", test_sounds::MidiNotes(60, 2));
    DbSetString(SystemDB(), 2, 0, 0, "song.mid");
    DbSetString(SystemDB(), 3, 0, 0, "song.mid");
    EXPECT_FALSE(LoadSoundByNumber(kSoundBgs, 0));
    EXPECT_FALSE(LoadSoundByNumber(kSoundSe, 0));
    ASSERT_EQ(game_.errors.reports.size(), 2u);
    EXPECT_EQ(game_.errors.reports[0].line2, "song.mid");
}

TEST_F(SoundManagerTest, UnloadAndRelease) {
    PlaySound(kSoundBgm, 0, 0, 0, -1);
    EXPECT_FALSE(UnloadSound(kSoundBgm, 0));
    EXPECT_TRUE(LoadSoundByNumber(kSoundBgm, 1));
    EXPECT_TRUE(LoadSoundByNumber(kSoundBgs, 0));
    PlaySound(kSoundSe, 3, 50, 0, 0);  // held by the queue
    EXPECT_EQ(CountLoadedSounds(), 4);
    ReleaseSounds(false);
    EXPECT_NE(manager().Handle(kSoundBgm, 0), 0);
    EXPECT_EQ(manager().Handle(kSoundBgm, 1), 0);
    EXPECT_EQ(manager().Handle(kSoundBgs, 0), 0);
    EXPECT_NE(manager().Handle(kSoundSe, 3), 0);
    ReleaseSounds(true);
    EXPECT_EQ(kit::CountSounds(), 0);
}

TEST_F(SoundManagerTest, BgsLoopsFromItsTagToTheEnd) {
    game_.WriteFile("wind.wav", ToneWav(300, 0.5, 0.5, "LOOPSTART=100 LOOPLENGTH=50"));
    PlaySound(kSoundBgs, 0, 0, 0, -1);
    const int32_t h = manager().Bgs.Handle;
    EXPECT_EQ(manager().LoopEnds[h], 150);
    // Played through the end of the file (24000 samples), it goes on from 100, not from 150.
    game_.Step(2);
    EXPECT_EQ(kit::GetSoundVolume(h), 250);
    const std::vector<float> out = kit::RenderAudioFrames(24000 + 10);
    EXPECT_NEAR(out[24000 * 2], out[100 * 2], 1e-6);
    // Same BGS again: nothing.
    PlaySound(kSoundBgs, 0, 5, 0, -1);
    EXPECT_EQ(manager().Bgs.FadeCounter, -1);
    // Level never below 1.
    PlaySound(kSoundBgs, 1, 0, 0, -1);
    EXPECT_EQ(manager().Bgs.Level, 50);
}

TEST_F(SoundManagerTest, SoundSwitchedOffKeepsNumbersButPlaysNothing) {
    Game().ini.SEandBGM = 1;
    PlaySound(kSoundBgm, 0xffff, 0, 0, -1);
    EXPECT_EQ(Game().state.BgmNumber, 0xffff);
    PlaySound(kSoundBgm, 1, 0, 0, -1);
    EXPECT_EQ(Game().state.BgmNumber, 1);
    EXPECT_EQ(manager().Bgm.Handle, 0);
    Game().ini.SEandBGM = 0;
    PlaySound(kSoundSe, 0, 0, 0, 0);
    EXPECT_EQ(manager().SeQueue.size(), 0u);
    EXPECT_EQ(kit::CountSounds(), 0);
    EnsureSoundOutput();
    EXPECT_EQ(kit::CurrentAudioOutput(), kit::AudioOutputKind::kNone);
    Game().ini.SEandBGM = 3;
    PlaySound(kSoundBgm, 0xffff, 0, 0, -1);
    EXPECT_EQ(Game().state.BgmNumber, -1);
}

TEST_F(SoundManagerTest, PositionAndLengthOfTheCurrentMusic) {
    EXPECT_EQ(CurrentSoundPositionMs(kSoundBgm), 0);
    PlaySound(kSoundBgm, 0, 0, 0, -1);
    kit::RenderAudioFrames(kRate / 5);
    EXPECT_EQ(CurrentSoundPositionMs(kSoundBgm), 200);
    EXPECT_EQ(CurrentSoundLengthMs(kSoundBgm), 500);
    EXPECT_EQ(CurrentSoundLengthMs(kSoundBgs), 0);
}

// The length a game reads of its music is what plays: FLAC files by ffmpeg through a pipe (no
// total in the header) and cut short (a header that announces 3 s); see
// tests/kit/data/sound/README.md. The list's name is kept; the format is told by the bytes.
TEST_F(SoundManagerTest, LengthOfMusicWhoseHeaderDoesNotHold) {
    struct Case {
        const char* file;
        int number;  // a BGM of its own, each loaded anew
        const char* listed;
        int32_t length_ms;
    };
    const Case cases[] = {{"piped_440_660_880.flac", 1, "b.wav", 3000},
                          {"cut_440_660_880.flac", 0, "a.wav", 1024},
                          {"cut_unseekable_44k.flac", 2, "loop.wav", 69120 * 1000 / 44100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::filesystem::path(PELTA_TEST_DATA_DIR).parent_path().parent_path() /
                             "kit/data/sound" / c.file,
                         std::ios::binary);
        const std::vector<uint8_t> flac{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        ASSERT_FALSE(flac.empty());
        game_.WriteFile(c.listed, flac);
        PlaySound(kSoundBgm, c.number, 0, 0, -1);
        EXPECT_EQ(CurrentSoundLengthMs(kSoundBgm), c.length_ms);
    }
}

// Chained Ogg Vorbis music (sox's tones, oggenc, vorbiscomment and cat; kit/data/sound/README.md)
// whose first link is tagged to loop from 2.0 s to 5.0 s, in that link's samples: 2 s of 440 Hz
// and 1 s of 660 Hz in the first link, 2 s of 990 Hz in the second, 1 s of 1320 Hz in the third.
// Whatever the rates of the links after it, the tags count the first link's samples, and the
// music loops from 2.0 s to 5.0 s: 990 Hz up to the seam, 660 Hz after it.
TEST_F(SoundManagerTest, LoopTagsOfAChainCountTheSamplesOfTheLinkThatHoldsThem) {
    struct Case {
        const char* file;
        int number;  // a BGM of its own, each loaded anew
        const char* listed;
        int32_t loop_start, loop_end;  // in samples of the music, which plays at its highest rate
    };
    const Case cases[] = {{"loop_tags_44k_then_48k.ogg", 0, "a.wav", 96000, 240000},
                          {"loop_tags_44k_links.ogg", 1, "b.wav", 88200, 220500},
                          {"loop_tags_48k_then_44k.ogg", 2, "loop.wav", 96000, 240000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::filesystem::path(PELTA_TEST_DATA_DIR).parent_path().parent_path() /
                             "kit/data/sound" / c.file,
                         std::ios::binary);
        const std::vector<uint8_t> ogg{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
        ASSERT_FALSE(ogg.empty());
        game_.WriteFile(c.listed, ogg);
        PlaySound(kSoundBgm, c.number, 0, 0, -1);
        const int32_t handle = manager().Bgm.Handle;
        ASSERT_GT(handle, 0);
        EXPECT_EQ(manager().LoopStarts[handle], c.loop_start);
        EXPECT_EQ(manager().LoopEnds[handle], c.loop_end);
        game_.Step(2);
        const std::vector<float> out = kit::RenderAudioFrames(size_t(kRate) * 7);
        const auto hz = [&](double from, double to) {
            return test_sounds::FundamentalHz(out, kRate, size_t(from * kRate), size_t(to * kRate));
        };
        EXPECT_NEAR(hz(2.1, 2.9), 660, 10);
        EXPECT_NEAR(hz(4.55, 4.98), 990, 15);
        EXPECT_NEAR(hz(5.02, 5.95), 660, 10);
        EXPECT_NEAR(hz(6.05, 6.95), 990, 15);
        PlaySound(kSoundBgm, -1, 0, 0, -1);
        game_.Step(2);
    }
}

// Tags past what 32 bits hold, in a first link of a lower rate than the chain's (vorbiscomment's
// LOOPSTART=4000000000 LOOPLENGTH=4000000000 on the 44.1 kHz link, then a 48 kHz one): converted
// to the higher rate, they stay at the limit, as the tags of a file of one rate do.
TEST_F(SoundManagerTest, LoopTagsPastTheLimitStayThereWhenConverted) {
    std::ifstream in(std::filesystem::path(PELTA_TEST_DATA_DIR).parent_path().parent_path() /
                         "kit/data/sound/loop_tags_past_the_limit.ogg",
                     std::ios::binary);
    const std::vector<uint8_t> ogg{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
    ASSERT_FALSE(ogg.empty());
    game_.WriteFile("a.wav", ogg);
    PlaySound(kSoundBgm, 0, 0, 0, -1);
    const int32_t handle = manager().Bgm.Handle;
    ASSERT_GT(handle, 0);
    EXPECT_EQ(manager().LoopStarts[handle], 0x7FFFFFFF);
    EXPECT_EQ(manager().LoopEnds[handle], 0x7FFFFFFF);
}

TEST_F(SoundManagerTest, KeptMusicPlayedByNameReturnsThroughItsSlot) {
    game_.WriteFile("kept.wav", ToneWav(440, 0.2));
    const int32_t n = Game().control.BgmCount;
    AppendSoundEntry(kSoundBgm, n, "kept.wav", {80, 100, 0});
    LoadKeptSoundByName(kSoundBgm, n, "kept.wav");
    EXPECT_NE(manager().Handle(kSoundBgm, n), 0);
    PlaySound(kSoundBgm, n, 20, 0, -1);
    EXPECT_EQ(manager().Bgm.Level, 80);
    EXPECT_EQ(Game().state.BgmName, "kept.wav");
}

TEST_F(SoundManagerTest, MidiBgmPlaysThroughThePlayerAndFadesOut) {
    if (kit::FindDefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
    ASSERT_EQ(LoadMidiPlayer(), 0);
    kit::WaitForMidiSynth();
    game_.WriteFile("song.mid", test_sounds::MidiNotes(69, 8, 500000, 80));
    DbSetString(SystemDB(), 1, 1, 0, "song.mid");
    DbSetInt(SystemDB(), 1, 1, 3, 12);  // key shift
    PlaySound(kSoundBgm, 1, 0, 0, -1);
    EXPECT_EQ(manager().MidiMark(1), 1);
    EXPECT_EQ(manager().BgmIsMidi, 1);
    EXPECT_EQ(manager().MidiSongId, 2);
    EXPECT_TRUE(kit::MidiSongPlaying());
    game_.Step(2);
    const std::vector<float> out = kit::RenderAudioFrames(kRate / 2);
    EXPECT_GT(test_sounds::Rms(out, kRate / 10), 0.005);
    EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, kRate / 10), 880, 30);
    EXPECT_EQ(CurrentSoundLengthMs(kSoundBgm), 4000);
    EXPECT_GT(CurrentSoundPositionMs(kSoundBgm), 400);
    // A sampled BGM after it: the song fades out over the steps and stops.
    PlaySound(kSoundBgm, 0, 3, 0, -1);
    EXPECT_EQ(manager().OldBgmIsMidi, 1);
    game_.Step(5);
    EXPECT_FALSE(kit::MidiSongPlaying());
}

// A MIDI BGM's level passes through the BGM master volume, as a sampled one's does.
TEST_F(SoundManagerTest, MidiBgmLevelKeepsTheMasterVolume) {
    if (kit::FindDefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
    ASSERT_EQ(LoadMidiPlayer(), 0);
    kit::WaitForMidiSynth();
    game_.WriteFile("song.mid", test_sounds::MidiNotes(69, 8, 500000, 80));
    DbSetString(SystemDB(), 1, 1, 0, "song.mid");
    DbSetInt(SystemDB(), 1, 1, 1, 80);  // volume
    Game().state.VolumeCorrections[0] = 50;
    PlaySound(kSoundBgm, 1, 0, 0, -1);
    ASSERT_EQ(manager().BgmIsMidi, 1);
    EXPECT_EQ(manager().Bgm.Level, 40);
    EXPECT_EQ(Game().state.BgmValues[0], 80);
    Game().state.VolumeCorrections[0] = 100;
}

// A BGM started at a position plays from there, a MIDI one as a sampled one, and its position
// reads on from there (through the song's tempo map: 4 s at 120 beats a minute, 3 s at 200,
// 6 s at 80). The first MIDI play comes while the sound font still loads.
TEST_F(SoundManagerTest, MusicStartedAtAPositionPlaysFromThere) {
    const bool have_font = !kit::FindDefaultSoundFont().empty();
    if (have_font) {
        ASSERT_EQ(LoadMidiPlayer(), 0);
    }
    game_.WriteFile("song.mid", test_sounds::MidiSections(
                                    {{500000, 57, 8}, {300000, 81, 10}, {750000, 69, 8}}, 80));
    game_.WriteFile("long.wav", ToneWav(440, 12));
    DbSetString(SystemDB(), 1, 1, 0, "song.mid");
    DbSetString(SystemDB(), 1, 2, 0, "long.wav");
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {{"first MIDI play", 1}, {"WAV", 2}, {"MIDI again", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.number == 1 && !have_font) continue;
        PlaySound(kSoundBgm, -1, 0, 0, -1);
        PlaySound(kSoundBgm, c.number, 0, 6000, -1);
        EXPECT_EQ(CurrentSoundPositionMs(kSoundBgm), 6000);
        game_.Step();
        kit::WaitForMidiSynth();
        kit::RenderAudioFrames(kRate);
        EXPECT_NEAR(double(CurrentSoundPositionMs(kSoundBgm)), 7000, 30);
        kit::RenderAudioFrames(kRate);
        EXPECT_NEAR(double(CurrentSoundPositionMs(kSoundBgm)), 8000, 30);
    }
}

// A MIDI file the player cannot read plays nothing, and the runtime log names it.
// A MIDI file that cannot be read is named in the runtime log, in the message language
// `language`: the file's name, then why it is not played.
void ExpectUnreadableMidiNamed(SoundTestGame& game, int language) {
    if (kit::FindDefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
    ASSERT_EQ(LoadMidiPlayer(), 0);
    // A header, then a track whose first event has no status.
    const std::vector<uint8_t> song = {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0, 0,  1,   0,
                                       96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 60, 100, 0};
    game.WriteFile("broken.mid", song);
    DbSetString(SystemDB(), 1, 1, 0, "broken.mid");
    const int before = MessageLanguage();
    SetMessageLanguage(language);
    SwitchRuntimeLog(true, game.dir.path().string() + "/");
    PlaySound(kSoundBgm, 1, 0, 0, -1);
    SwitchRuntimeLog(false, "");
    SetMessageLanguage(before);
    EXPECT_FALSE(kit::MidiSongPlaying());
    const std::string line = test_support::MessageTextIn(
        language, "MIDI ファイル %s は再生しません: MIDI ファイルとして読めません\n");
    const size_t place = line.find("%s");
    ASSERT_NE(place, std::string::npos);
    const std::string log = game.dir.Read(kRuntimeLogName);
    const size_t named = log.find("Data/broken.mid" + line.substr(place + 2));
    EXPECT_NE(named, std::string::npos) << log;
    EXPECT_NE(log.rfind(line.substr(0, place), named), std::string::npos) << log;
}

TEST_F(SoundManagerTest, UnreadableMidiIsNamedInTheRuntimeLog) {
    ExpectUnreadableMidiNamed(game_, 1);
    if (IsSkipped()) return;
    EXPECT_NE(game_.dir.Read(kRuntimeLogName)
                  .find("Data/broken.mid is not played: it cannot be read as a MIDI file\n"),
              std::string::npos);
}

TEST_F(SoundManagerTest, UnreadableMidiIsNamedInTheRuntimeLogInJapanese) {
    ExpectUnreadableMidiNamed(game_, 0);
}

TEST(LoopTagsTest, TagsInTheFirstThousandBytes) {
    // `at`: where the first tag found begins, whose part of the file the tags count the samples of.
    struct Case {
        std::string text;
        int64_t start, length;
        size_t at;
    };
    const Case cases[] = {
        {"xxLOOPSTART=1234 LOOPLENGTH=55", 1234, 55, 2},
        {"LOOPSTART=0 LOOPLENGTH=99", 0, 99, 0},
        {"LOOPSTART=5LOOPSTART=7", 7, 0, 0},
        {"LxLOOPLENGTH=9 LOOPSTART=3", 3, 9, 2},
        {std::string(995, '.') + "LOOPSTART=42", 42, 0, 995},  // begins inside, digits beyond
        {std::string(1001, '.') + "LOOPSTART=42", 0, 0, 0},
        {"LOOPSTART=", 0, 0, 0},
        {"LOOPSTART=99999999999999", 0x7FFFFFFF, 0, 0},
    };
    for (const Case& c : cases) {
        const LoopTags tags =
            FindLoopTags(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
        EXPECT_EQ(tags.start, c.start) << c.text.substr(0, 40);
        EXPECT_EQ(tags.length, c.length) << c.text.substr(0, 40);
        EXPECT_EQ(tags.at, c.at) << c.text.substr(0, 40);
    }
}

TEST(MidiVolumeCurveTest, CurvesByDataVersion) {
    Game().globals.DataVersion = 250;
    EXPECT_EQ(MidiVolumeCurve(-12), -12);
    EXPECT_EQ(MidiVolumeCurve(-139), -125);
    Game().globals.DataVersion = 200;
    EXPECT_EQ(MidiVolumeCurve(-139), -69);
    EXPECT_EQ(MidiVolumeCurve(5), 5);
    Game().ResetAll();
}

}  // namespace
