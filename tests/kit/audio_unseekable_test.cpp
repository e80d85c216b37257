// Music whose decoder cannot move back to its start (GSM in a WAV file, a FLAC file cut short:
// see data/sound/README.md) loops all the same: the voice opens the bytes it holds again and
// reads up to where the loop starts.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "headless_mix_fixture.h"
#include "kit/audio/audio.h"
#include "kit/audio/decoder.h"
#include "kit/audio/voice.h"
#include "kit/no_seek_decoder.h"
#include "support/sound_fixtures.h"

namespace {

using no_seek::NoSeekDecoder;

constexpr int kRate = 48000;

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PELTA_TEST_DATA_DIR) + "/sound/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 0.3 s of 440 Hz, then 0.2 s of 880 Hz, at 48 kHz mono.
std::vector<uint8_t> TwoTones() {
    std::vector<float> samples = test_sounds::Sine(kRate, 440, kRate * 3 / 10);
    const std::vector<float> high = test_sounds::Sine(kRate, 880, kRate / 5);
    samples.insert(samples.end(), high.begin(), high.end());
    return test_sounds::Wav(samples, kRate, 1);
}

// A voice over `file` whose decoder cannot seek, of the length the decoder says, or of a length
// not known (0) as a stream without a total has.
std::unique_ptr<kit::Voice> VoiceWithoutSeeking(const std::vector<uint8_t>& file,
                                                bool length_known) {
    auto data = std::make_shared<kit::SoundData>();
    data->storage = kit::SoundStorage::kCompressed;
    data->bytes = std::make_shared<const std::vector<uint8_t>>(file);
    auto decoder = std::make_unique<NoSeekDecoder>(kit::OpenDecoder(data->bytes));
    data->rate = data->file_rate = decoder->rate();
    data->channels = decoder->channels();
    data->frames = data->file_frames = length_known ? decoder->length() : 0;
    return std::make_unique<kit::Voice>(data, std::move(decoder),
                                        std::make_shared<kit::VoiceStatus>());
}

// `seconds` of `voice`, mixed in pieces the size a device asks for, as the mixer plays it.
std::vector<float> Mix(kit::Voice& voice, double seconds) {
    std::vector<float> out(size_t(seconds * kRate) * 2, 0.0f);
    for (size_t at = 0; at < out.size() / 2; at += 1024)
        voice.MixInto(out.data() + at * 2, std::min<size_t>(1024, out.size() / 2 - at), kRate);
    return out;
}

// `seconds` of a looping voice over `file` whose decoder cannot seek, from `loop_start`.
std::vector<float> LoopWithoutSeeking(const std::vector<uint8_t>& file, int64_t loop_start,
                                      double seconds) {
    const std::unique_ptr<kit::Voice> voice = VoiceWithoutSeeking(file, true);
    voice->SetLoop(loop_start, 0);
    voice->Play(kit::PlayMode::kLoop, true, 1);
    return Mix(*voice, seconds);
}

size_t At(double seconds) {
    return size_t(seconds * kRate);
}

TEST(VoiceWithoutSeeking, PlaysFromTheStartAndLoopsToItsLoopStart) {
    struct Case {
        const char* name;
        int64_t loop_start;
        double second_round_hz;  // 0.55 .. 0.65 s: the start of the second round
    };
    const Case cases[] = {{"from the start", 0, 440}, {"from 0.35 s", kRate * 35 / 100, 880}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> out = LoopWithoutSeeking(TwoTones(), c.loop_start, 0.7);
        // The first round plays (the first play moves to the start, which this decoder refuses).
        EXPECT_GT(test_sounds::Rms(out, At(0.05), At(0.25)), 0.3);
        EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, At(0.05), At(0.25)), 440, 9);
        EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, At(0.32), At(0.48)), 880, 18);
        // The second round, from the loop start.
        EXPECT_GT(test_sounds::Rms(out, At(0.52), At(0.68)), 0.3);
        EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, At(0.53), At(0.63)), c.second_round_hz,
                    c.second_round_hz / 50);
    }
}

// A sound whose length its file does not say (a stream without a total) plays to the end of its
// frames, then ends, or loops from its start round after round.
TEST(VoiceWithoutSeeking, ASoundOfUnknownLengthPlaysToTheEndOfItsFrames) {
    for (const bool looping : {false, true}) {
        SCOPED_TRACE(looping ? "looping" : "once");
        const std::unique_ptr<kit::Voice> voice = VoiceWithoutSeeking(TwoTones(), false);
        voice->Play(looping ? kit::PlayMode::kLoop : kit::PlayMode::kOnce, true, 1);
        const std::vector<float> out = Mix(*voice, 1.2);
        EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, At(0.05), At(0.25)), 440, 9);
        EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, At(0.32), At(0.48)), 880, 18);
        if (looping) {
            // Its second round, then the third.
            EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, At(0.55), At(0.75)), 440, 9);
            EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, At(1.05), At(1.15)), 440, 9);
        } else {
            EXPECT_LT(test_sounds::Rms(out, At(0.52), At(1.2)), 0.001);
        }
        EXPECT_EQ(voice->playing(), looping);
    }
}

using UnseekableMusicTest = HeadlessMixTest;

// Files that libsndfile plays but will not rewind, kept compressed as music is.
TEST_F(UnseekableMusicTest, LoopsAfterItsFirstRound) {
    struct Case {
        const char* file;
        double round_s;  // as far as the file plays
    };
    // GSM: 1 s of 440 Hz then 1 s of 660 Hz at 8 kHz. The cut FLAC: 440, 660 and 880 Hz for a
    // second each over a little noise, at 44.1 kHz in stereo, cut where libsndfile cannot seek
    // back from its end, so it ends early in the second tone.
    const Case cases[] = {{"gsm_440_660.wav", 2.0}, {"cut_unseekable_44k.flac", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> file = ReadFixture(c.file);
        ASSERT_FALSE(file.empty());
        const int32_t handle = Create(file, kit::SoundStorage::kCompressed);
        ASSERT_NE(handle, kit::kNoSound);
        const double round = c.round_s > 0 ? c.round_s : kit::GetSoundLengthMs(handle) / 1000.0;
        ASSERT_GT(round, 0.9);
        ASSERT_LE(round, 2.0);
        kit::PlaySound(handle, kit::PlayMode::kLoop);
        const std::vector<float> out = kit::RenderAudioFrames(At(2 * round + 0.6));
        EXPECT_GT(test_sounds::Rms(out, At(0.1), At(0.9)), 0.12);
        // Each later round starts again with the first tone.
        for (int round_index : {1, 2}) {
            SCOPED_TRACE(round_index);
            const double start = round_index * round;
            EXPECT_GT(test_sounds::Rms(out, At(start + 0.1), At(start + 0.5)), 0.12);
            EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, At(start + 0.1), At(start + 0.5)),
                        440, 9);
        }
        kit::DeleteSound(handle);
    }
}

}  // namespace
