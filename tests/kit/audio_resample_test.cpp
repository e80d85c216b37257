// The mixer's resampling kernels against a plain cubic written here, and resampled voices
// through the headless mix: mono spread to both sides, stereo kept apart, a pitched loop seam,
// a pitch returning to the sound's own rate, and stream voices at other rates.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "headless_mix_fixture.h"
#include "kit/audio/audio.h"
#include "kit/audio/resample.h"
#include "kit/backend/headless_backend.h"
#include "support/sound_fixtures.h"

namespace {

// Catmull-Rom in double, the reading the kernels must give.
double ReferenceCubic(const std::vector<float>& lane, size_t frame, double t) {
    // Each call reads the lane at frame+i, so one output needs frames frame-1 to frame+2; the
    // kernels are handed data from index 1 and frame counts from 1, which keeps x(-1) inside the
    // vector.
    auto x = [&](ptrdiff_t i) { return double(lane[size_t(ptrdiff_t(frame) + i)]); };
    const double a = 0.5 * (x(2) - x(-1)) + 1.5 * (x(0) - x(1));
    const double b = x(-1) - 2.5 * x(0) + 2 * x(1) - 0.5 * x(2);
    const double c = 0.5 * (x(1) - x(-1));
    // Horner form of the cubic: at t = 0 it gives x(0) exactly, and the coefficients make it reach
    // x(1) at t = 1.
    return ((a * t + b) * t + c) * t + x(0);
}

TEST(AudioResampleKernelTest, KernelsMatchThePlainCubicForEveryLengthAndStep) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<float> left(400), right(400), stereo(800);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = sample(random);
        right[i] = sample(random);
        stereo[2 * i] = left[i];
        stereo[2 * i + 1] = right[i];
    }
    const double steps[] = {0.25, 0.5, 0.9187, 1.0, 1.5, 2.0, 3.7};
    // Zero, a third of a step, and one below a whole step, so one start's fraction rounds to
    // nearly the next frame without reaching it.
    const uint64_t starts[] = {0, kit::kUnitStep / 3, kit::kUnitStep - 1};
    // Lengths around the kernels' blocks of two and four outputs, so the tails count too.
    for (double step_ratio : steps) {
        for (uint64_t start : starts) {
            for (size_t n : {1, 2, 3, 4, 5, 7, 8, 13, 64}) {
                // The step is fixed-point: a ratio of 1.5 gives one and a half kUnitStep per
                // output frame.
                const uint64_t step = uint64_t(step_ratio * double(kit::kUnitStep));
                // Outputs start at 0.25 rather than zero, so a kernel that overwrote instead of
                // adding would fail; with gain 0.5 the expected value is 0.25 + 0.5 * cubic.
                std::vector<float> mono_out(2 * n, 0.25f), stereo_out(2 * n, 0.25f);
                // Sources start one frame in, so the first output at position 0 still has a frame
                // before it.
                kit::MixCubicMono(mono_out.data(), left.data() + 1, start, step, n, 0.5f);
                kit::MixCubicStereo(stereo_out.data(), stereo.data() + 2, start, step, n, 0.5f);
                for (size_t i = 0; i < n; ++i) {
                    const uint64_t position = start + step * i;
                    // The high 32 bits of the position are the whole frame and the low 32 bits the
                    // fraction, e.g. a start of kUnitStep/3 with step 1.5 gives output 2 at frame
                    // 1 + 3 = 4 with t of about 0.333.
                    const size_t frame = 1 + size_t(position >> 32);
                    const double t = double(uint32_t(position)) / double(kit::kUnitStep);
                    const double l = 0.25 + 0.5 * ReferenceCubic(left, frame, t);
                    const double r = 0.25 + 0.5 * ReferenceCubic(right, frame, t);
                    const std::string at = "step " + std::to_string(step_ratio) + " start " +
                                           std::to_string(start) + " n " + std::to_string(n) +
                                           " output " + std::to_string(i);
                    ASSERT_NEAR(mono_out[2 * i], l, 1e-5) << at;
                    // A mono source is written identically to both sides of the interleaved
                    // output.
                    ASSERT_NEAR(mono_out[2 * i + 1], l, 1e-5) << at;
                    ASSERT_NEAR(stereo_out[2 * i], l, 1e-5) << at;
                    ASSERT_NEAR(stereo_out[2 * i + 1], r, 1e-5) << at;
                }
            }
        }
    }
}

TEST(AudioResampleKernelTest, CopyKernelsAddTheSourceScaled) {
    std::vector<float> source(2 * 16);
    // Values run from -3.0 in quarter steps, all exact in float, so the sums can be compared with
    // ASSERT_EQ.
    for (size_t i = 0; i < source.size(); ++i) source[i] = float(i) * 0.25f - 3.0f;
    // Lengths around the kernels' blocks of four, so the tails count too.
    for (size_t n : {1, 2, 3, 4, 5, 7, 8, 9, 16}) {
        // Two spare floats past the 2n outputs let the test see whether a tail wrote too far.
        std::vector<float> mono(2 * n + 2, 0.125f), stereo(2 * n + 2, 0.125f);
        kit::MixCopyMono(mono.data(), source.data(), n, 0.5f);
        kit::MixCopyStereo(stereo.data(), source.data(), n, 0.5f);
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(mono[2 * i], 0.125f + source[i] * 0.5f) << n << " " << i;
            ASSERT_EQ(mono[2 * i + 1], 0.125f + source[i] * 0.5f) << n << " " << i;
            ASSERT_EQ(stereo[2 * i], 0.125f + source[2 * i] * 0.5f) << n << " " << i;
            ASSERT_EQ(stereo[2 * i + 1], 0.125f + source[2 * i + 1] * 0.5f) << n << " " << i;
        }
        // Nothing past the end is touched.
        EXPECT_EQ(mono[2 * n], 0.125f);
        EXPECT_EQ(stereo[2 * n + 1], 0.125f);
    }
}

using AudioResampleMixTest = HeadlessMixTest;

TEST_F(AudioResampleMixTest, PitchedMonoReachesBothSidesAndStereoStaysApart) {
    const std::vector<float> tone = test_sounds::Sine(kRate, 400, kRate);
    // A stereo file whose right side is all zeros, to show the resampler never mixes one side into
    // the other.
    std::vector<float> left_only(tone.size() * 2, 0.0f);
    for (size_t i = 0; i < tone.size(); ++i) left_only[2 * i] = tone[i];
    const int32_t mono = Create(test_sounds::Wav(tone, kRate, 1, 32));
    const int32_t stereo = Create(test_sounds::Wav(left_only, kRate, 2, 32));
    for (int32_t h : {mono, stereo}) {
        kit::SetSoundFrequency(h, kRate * 3 / 2);
        kit::PlaySound(h, kit::PlayMode::kOnce);
        const std::vector<float> out = kit::RenderAudioFrames(kRate / 4);
        kit::StopSound(h);
        // 400 Hz played 1.5 times faster: 600 Hz.
        EXPECT_NEAR(test_sounds::ZeroCrossings(out, 100), 2 * 600 * (kRate / 4 - 100) / kRate, 3);
        EXPECT_NEAR(test_sounds::Peak(out, 100), 0.5, 0.01);
        double right_peak = 0;
        double side_difference = 0;
        for (size_t i = 0; i < out.size() / 2; ++i) {
            right_peak = std::max(right_peak, double(std::fabs(out[2 * i + 1])));
            side_difference =
                std::max(side_difference, double(std::fabs(out[2 * i] - out[2 * i + 1])));
        }
        // Mono must give identical sides; the left-only stereo file must leave the right side
        // silent.
        if (h == mono) {
            EXPECT_EQ(side_difference, 0.0);
        } else {
            EXPECT_EQ(right_peak, 0.0);
        }
    }
}

TEST_F(AudioResampleMixTest, PitchedLoopSeamHasNoStep) {
    // 100 periods of 480 Hz fill the loop area exactly; a seam that skipped or repeated a
    // frame, or interpolated towards silence, would show as a step far beyond the tone's own.
    const std::vector<float> tone = test_sounds::Sine(kRate, 480, 10000 + 600, 0.5);
    for (auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
        const int32_t h = Create(test_sounds::Wav(tone, kRate, 1, 32), storage);
        kit::SetLoopSamples(h, 0, 10000);
        kit::SetSoundFrequency(h, kRate * 13 / 10);
        kit::PlaySound(h, kit::PlayMode::kLoop);
        const std::vector<float> out = kit::RenderAudioFrames(kRate / 2);
        // A sine of amplitude A and frequency f changes by at most A * 2π * f / rate per frame; at
        // 1.3 times the pitch f is 480 * 1.3, and the test allows 2% above that.
        const double largest_tone_step = 0.5 * 2 * M_PI * 480 * 1.3 / kRate;
        EXPECT_LT(test_sounds::LargestStep(out, 4), largest_tone_step * 1.02);
        EXPECT_NEAR(test_sounds::Peak(out), 0.5, 0.01);
        kit::DeleteSound(h);
    }
}

TEST_F(AudioResampleMixTest, BackAtItsOwnRateAVoiceIsCopiedAgain) {
    // Each sample is i/32768, so multiplying an output by 32768 tells which source frame it came
    // from.
    std::vector<float> ramp(20000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 32768.0f;
    const int32_t h = Create(test_sounds::Wav(ramp, kRate, 1, 32));
    kit::SetSoundFrequency(h, kRate * 3 / 4);
    kit::PlaySound(h, kit::PlayMode::kOnce);
    // At three quarters of the rate, 1001 frames leave the position at 750.75, a fractional frame,
    // so returning to the sound's own rate has to drop that fraction.
    kit::RenderAudioFrames(1001);
    kit::SetSoundFrequency(h, -1);
    const std::vector<float> out = kit::RenderAudioFrames(1000);
    // Exact source samples again, each one frame after the one before.
    const float first = out[0] * 32768.0f;
    // A whole number here means the output is a source sample, not a value interpolated between
    // two.
    EXPECT_EQ(first, std::round(first));
    for (size_t i = 1; i < 1000; ++i)
        ASSERT_FLOAT_EQ(out[2 * i], out[0] + float(i) / 32768.0f) << i;
}

TEST_F(AudioResampleMixTest, StreamVoicesAtOtherRatesKeepTheirPitch) {
    struct Case {
        int rate;
        int channels;
    };
    for (const Case c : {Case{44100, 2}, Case{22050, 1}, Case{96000, 2}}) {
        const int32_t voice = kit::OpenStreamVoice(c.rate, c.channels);
        ASSERT_GT(voice, 0);
        const std::vector<float> tone = test_sounds::Sine(c.rate, 300, size_t(c.rate) / 2);
        std::vector<float> frames;
        // Each tone sample is repeated once per channel to form interleaved frames.
        for (float s : tone) frames.insert(frames.end(), size_t(c.channels), s);
        ASSERT_TRUE(kit::PushStreamSamples(voice, frames.data(), tone.size()));
        // Half a second is pushed; rendering 200 frames less keeps the stream from running dry,
        // and crossings are counted over what is left after the first 100 frames.
        const std::vector<float> out = kit::RenderAudioFrames(kRate / 2 - 200);
        EXPECT_NEAR(test_sounds::ZeroCrossings(out, 100), 2 * 300 * (kRate / 2 - 300) / kRate, 3)
            << c.rate;
        EXPECT_NEAR(test_sounds::Peak(out, 100), 0.5, 0.01) << c.rate;
        kit::CloseStreamVoice(voice);
    }
}

TEST_F(AudioResampleMixTest, FrequencyFarBeyondTheOutputRateIsClampedNotCrashing) {
    const int32_t h = Create(test_sounds::Wav(test_sounds::Sine(kRate, 50, kRate), kRate, 1, 32));
    // A frequency far above any output rate; the voice must still produce bounded output and keep
    // looping.
    kit::SetSoundFrequency(h, 2000000000);
    kit::PlaySound(h, kit::PlayMode::kLoop);
    const std::vector<float> out = kit::RenderAudioFrames(4096);
    // A peak near the tone's 0.5 and no higher than 0.6 shows the huge step did not read past the
    // sound or blow up the mix.
    EXPECT_LE(test_sounds::Peak(out), 0.6);
    EXPECT_EQ(kit::IsSoundPlaying(h), 1);
}

}  // namespace
