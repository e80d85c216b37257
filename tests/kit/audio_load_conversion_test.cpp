// Decoded sounds at another rate than the output's are converted once, when loaded, with a
// band-limited filter: played at their own frequency they carry no mirror images of their top
// content, loop points and play positions land on the frames the file's samples became, the
// handle still reports the file's own frequency and length, and a pitch still works. A sound
// that decodes to no samples at all plays silence and ends.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "headless_mix_fixture.h"
#include "kit/audio/audio.h"
#include "support/sound_fixtures.h"

namespace {

using AudioLoadConversionTest = HeadlessMixTest;

// The amplitude of `hz` in the left side of interleaved stereo over `count` frames from
// `from`, through a Hann window (side lobes fall fast, so a strong tone does not hide a weak
// one a few hundred hertz away).
double ToneAmplitude(const std::vector<float>& stereo, int rate, double hz, size_t from,
                     size_t count) {
    double re = 0, im = 0, window_sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(count - 1));
        const double angle = 2 * M_PI * hz * double(i) / rate;
        const double x = stereo[(from + i) * 2] * window;
        re += x * std::cos(angle);
        im += x * std::sin(angle);
        window_sum += window;
    }
    return 2 * std::sqrt(re * re + im * im) / window_sum;
}

TEST_F(AudioLoadConversionTest, EffectsAtLowerRatesLeaveNoMirrorImage) {
    struct Case {
        int file_rate;
        double hz;
        int out_rate;
        int channels;
    };
    // The image of a tone at f in a file at rate r lies at r - f.
    const Case cases[] = {{22050, 10000, 44100, 1},
                          {22050, 10000, 48000, 1},
                          {22050, 10000, 48000, 2},
                          {11025, 5000, 48000, 1},
                          {22050, 8000, 48000, 1}};
    for (const Case& c : cases) {
        const std::string at =
            std::to_string(c.file_rate) + " Hz file, " + std::to_string(int(c.hz)) + " Hz tone, " +
            std::to_string(c.out_rate) + " Hz output, " + std::to_string(c.channels) + " channels";
        ASSERT_TRUE(kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, c.out_rate));
        const std::vector<float> tone = test_sounds::Sine(c.file_rate, c.hz, size_t(c.file_rate));
        std::vector<float> samples;
        for (float s : tone) samples.insert(samples.end(), size_t(c.channels), s);
        const int32_t h = Create(test_sounds::Wav(samples, c.file_rate, c.channels, 32));
        ASSERT_GT(h, 0) << at;
        EXPECT_EQ(kit::GetSoundFrequency(h), c.file_rate) << at;
        kit::PlaySound(h, kit::PlayMode::kOnce);
        const std::vector<float> out = kit::RenderAudioFrames(size_t(c.out_rate) / 2);
        const double level = ToneAmplitude(out, c.out_rate, c.hz, 4000, 8192);
        const double image = ToneAmplitude(out, c.out_rate, c.file_rate - c.hz, 4000, 8192);
        EXPECT_NEAR(level, 0.5, 0.06) << at;
        EXPECT_LT(20 * std::log10(image / level), -60.0) << at;
        kit::DeleteSound(h);
    }
}

TEST_F(AudioLoadConversionTest, LoopPointsAndPositionsLandOnTheConvertedFrames) {
    // Noise, so that any frame out of place shows.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    struct Case {
        int file_rate;
        int64_t loop_start;
        int64_t loop_end;
    };
    for (const Case c : {Case{24000, 1000, 3000}, Case{22050, 1000, 3001}}) {
        const std::string at = std::to_string(c.file_rate);
        std::vector<float> noise(size_t(c.file_rate) / 5);
        for (float& s : noise) s = sample(random);
        const int32_t h = Create(test_sounds::Wav(noise, c.file_rate, 1, 32));
        // The handle speaks in the file's samples and its rate.
        EXPECT_EQ(kit::GetSoundFrequency(h), c.file_rate) << at;
        EXPECT_EQ(kit::GetSoundLengthSamples(h), int64_t(noise.size())) << at;
        EXPECT_EQ(kit::GetSoundLengthMs(h), 200) << at;
        kit::PlaySound(h, kit::PlayMode::kOnce);
        const std::vector<float> plain = kit::RenderAudioFrames(kRate / 5);
        // The loop area in output frames: the file's samples scaled, rounded to the nearest.
        const auto scaled = [&](int64_t frame) {
            return size_t(std::llround(double(frame) * kRate / c.file_rate));
        };
        const size_t start = scaled(c.loop_start), end = scaled(c.loop_end);
        kit::SetLoopSamples(h, c.loop_start, c.loop_end);
        kit::PlaySound(h, kit::PlayMode::kLoop);
        const std::vector<float> looped = kit::RenderAudioFrames(end + 2 * (end - start) + 10);
        for (size_t i = 0; i < looped.size() / 2; ++i) {
            const size_t from = i < end ? i : start + (i - end) % (end - start);
            ASSERT_EQ(looped[i * 2], plain[from * 2]) << at << " frame " << i;
        }
        // A play position in milliseconds starts at the frame its time falls on, and the
        // position read back is in the same time.
        kit::StopSound(h);
        kit::SetPlayPositionMs(h, 50);
        kit::PlaySound(h, kit::PlayMode::kOnce, false);
        const std::vector<float> moved = kit::RenderAudioFrames(kRate / 10);
        EXPECT_EQ(moved[0], plain[size_t(kRate / 20) * 2]) << at;
        EXPECT_EQ(kit::GetPlayPositionMs(h), 150) << at;
        kit::DeleteSound(h);
    }
}

TEST_F(AudioLoadConversionTest, PitchOfAConvertedEffectFollowsItsOwnRate) {
    const int32_t h = Create(test_sounds::Wav(test_sounds::Sine(22050, 441, 22050), 22050, 1, 32));
    struct Case {
        int frequency;
        double hz;
    };
    for (const Case c : {Case{-1, 441}, Case{44100, 882}, Case{11025, 220.5}, Case{33075, 661.5}}) {
        kit::SetSoundFrequency(h, c.frequency);
        EXPECT_EQ(kit::GetSoundFrequency(h), c.frequency > 0 ? c.frequency : 22050);
        kit::PlaySound(h, kit::PlayMode::kOnce);
        const std::vector<float> out = kit::RenderAudioFrames(kRate / 4);
        EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, 200), c.hz, c.hz * 0.01) << c.frequency;
        EXPECT_NEAR(test_sounds::Peak(out, 200), 0.5, 0.02) << c.frequency;
    }
}

// The pages of an Ogg stream up to and not including page `pages`.
std::vector<uint8_t> FirstOggPages(const std::vector<uint8_t>& ogg, int pages) {
    size_t at = 0;
    for (int page = 0; page < pages && at + 27 <= ogg.size(); ++page) {
        const size_t segments = ogg[at + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
        at += 27 + segments + body;
    }
    return std::vector<uint8_t>(ogg.begin(), ogg.begin() + ptrdiff_t(std::min(at, ogg.size())));
}

TEST_F(AudioLoadConversionTest, OggThatDecodesToNothingPlaysSilenceAndEnds) {
    // The identification, comment and setup headers and no audio page.
    const auto whole = test_sounds::OggVorbis(test_sounds::Sine(22050, 440, 22050), 22050, 1);
    const auto headers_only = FirstOggPages(whole, 2);
    ASSERT_LT(headers_only.size(), whole.size());
    for (int out_rate : {22050, kRate}) {
        ASSERT_TRUE(kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, out_rate));
        for (auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
            const int32_t h = Create(headers_only, storage);
            if (h == kit::kNoSound) continue;
            EXPECT_EQ(kit::GetSoundLengthSamples(h), 0);
            for (auto mode : {kit::PlayMode::kOnce, kit::PlayMode::kLoop}) {
                kit::PlaySound(h, mode);
                EXPECT_EQ(test_sounds::Peak(kit::RenderAudioFrames(1000)), 0.0);
                EXPECT_EQ(kit::IsSoundPlaying(h), 0);
            }
            kit::DeleteSound(h);
        }
    }
}

}  // namespace
