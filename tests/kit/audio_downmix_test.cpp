// Sounds of more than two channels mixed down to stereo: a tone in one channel of a 5.1 WAV,
// a 5.1 Vorbis stream (whose channel order differs) and a stream voice comes out on the
// sides the channel's speaker belongs to, at the down-mix's levels.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "headless_mix_fixture.h"
#include "kit/audio/audio.h"
#include "support/sound_fixtures.h"

namespace {

constexpr int kRate = HeadlessMixTest::kRate;
constexpr double kMinus3dB = 0.70710678;

using AudioDownmixTest = HeadlessMixTest;

// A tone in channel `channel` of `channels`, every other channel silent.
std::vector<float> ToneInOneChannel(int channels, int channel, size_t frames) {
    const std::vector<float> tone = test_sounds::Sine(kRate, 600, frames, 0.5);
    std::vector<float> interleaved(frames * size_t(channels), 0.0f);
    for (size_t i = 0; i < frames; ++i)
        interleaved[i * size_t(channels) + size_t(channel)] = tone[i];
    return interleaved;
}

// RMS of one side of interleaved stereo from frame `from` on.
double SideRms(const std::vector<float>& stereo, int side, size_t from) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = from; i * 2 + 1 < stereo.size(); ++i, ++count) {
        sum += double(stereo[i * 2 + size_t(side)]) * stereo[i * 2 + size_t(side)];
    }
    return count > 0 ? std::sqrt(sum / double(count)) : 0.0;
}

TEST_F(AudioDownmixTest, EachSpeakerReachesItsSidesAtTheDownmixLevels) {
    struct Case {
        const char* name;
        bool vorbis;
        int channel;
        double left;
        double right;
    };
    // WAV: front left, front right, centre, low frequency, back left, back right.
    // Vorbis: front left, centre, front right, back left, back right, low frequency.
    const Case cases[] = {
        {"wav centre", false, 2, kMinus3dB, kMinus3dB},
        {"wav front right", false, 1, 0.0, 1.0},
        {"wav low frequency", false, 3, 0.0, 0.0},
        {"wav back left", false, 4, kMinus3dB, 0.0},
        {"vorbis centre", true, 1, kMinus3dB, kMinus3dB},
        {"vorbis front right", true, 2, 0.0, 1.0},
        {"vorbis back right", true, 4, 0.0, kMinus3dB},
    };
    const size_t frames = kRate / 2;
    const double tone_rms = 0.5 / std::sqrt(2.0);
    for (const Case& c : cases) {
        const std::vector<float> samples = ToneInOneChannel(6, c.channel, frames);
        const std::vector<uint8_t> file = c.vorbis ? test_sounds::OggVorbis(samples, kRate, 6)
                                                   : test_sounds::Wav(samples, kRate, 6, 32);
        // Vorbis is lossy: its levels are near, a WAV's exact.
        const double tolerance = c.vorbis ? 0.02 : 1e-4;
        for (auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
            const std::string at =
                std::string(c.name) + (storage == kit::SoundStorage::kDecoded ? " decoded" : "");
            const int32_t h = Create(file, storage);
            ASSERT_GT(h, 0) << at;
            kit::PlaySound(h, kit::PlayMode::kOnce);
            const std::vector<float> out = kit::RenderAudioFrames(frames / 2);
            EXPECT_NEAR(SideRms(out, 0, 2000) / tone_rms, c.left, tolerance) << at;
            EXPECT_NEAR(SideRms(out, 1, 2000) / tone_rms, c.right, tolerance) << at;
            kit::DeleteSound(h);
        }
    }
}

TEST_F(AudioDownmixTest, CentreOnlyVorbisReachesBothSpeakersEqually) {
    const std::vector<float> samples = ToneInOneChannel(6, 1, kRate / 2);
    const int32_t h = Create(test_sounds::OggVorbis(samples, kRate, 6));
    ASSERT_GT(h, 0);
    kit::PlaySound(h, kit::PlayMode::kOnce);
    const std::vector<float> out = kit::RenderAudioFrames(kRate / 4);
    for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]) << i / 2;
    EXPECT_GT(test_sounds::Peak(out, 2000), 0.3);
}

TEST_F(AudioDownmixTest, StreamVoiceOfSixChannelsMixesDownInWavOrder) {
    const int32_t voice = kit::OpenStreamVoice(kRate, 6);
    ASSERT_GT(voice, 0);
    // Centre 0.5, low frequency 0.25 (left out), back right 0.125.
    std::vector<float> frames(6 * 100, 0.0f);
    for (size_t i = 0; i < 100; ++i) {
        frames[i * 6 + 2] = 0.5f;
        frames[i * 6 + 3] = 0.25f;
        frames[i * 6 + 5] = 0.125f;
    }
    kit::PushStreamSamples(voice, frames.data(), 100);
    const std::vector<float> out = kit::RenderAudioFrames(50);
    EXPECT_NEAR(out[20], 0.5 * kMinus3dB, 1e-6);
    EXPECT_NEAR(out[21], (0.5 + 0.125) * kMinus3dB, 1e-6);
}

}  // namespace
