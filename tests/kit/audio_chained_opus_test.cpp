// A chained Ogg Opus file whose links differ in layout (a mono file and a stereo file joined end
// to end, as authors make them with cat; see data/sound/README.md) plays every link as it is:
// the file is stereo when any link is, a mono link sounds on both sides and a stereo link keeps
// its sides apart, whether the file is decoded whole (an effect) or while it plays (music).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "headless_mix_fixture.h"
#include "kit/audio/audio.h"
#include "kit/audio/decoder.h"
#include "support/sound_fixtures.h"

namespace {

using AudioChainedOpusTest = HeadlessMixTest;

// Two seconds of 500 Hz in mono, then two seconds of 500 Hz left and 700 Hz right.
constexpr const char* kMonoThenStereo = "mono_then_stereo.opus";
// Two seconds of 500 Hz left and 700 Hz right, then two seconds of 600 Hz in mono.
constexpr const char* kStereoThenMono = "stereo_then_mono.opus";
constexpr int64_t kLinkFrames = 2 * 48000;

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PELTA_TEST_DATA_DIR) + "/sound/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The right channel of interleaved stereo in the left's place, for the measures of the left.
std::vector<float> RightSide(const std::vector<float>& stereo) {
    std::vector<float> swapped(stereo.size());
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        swapped[i] = stereo[i + 1];
        swapped[i + 1] = stereo[i];
    }
    return swapped;
}

constexpr size_t kSecond = size_t(AudioChainedOpusTest::kRate);

TEST_F(AudioChainedOpusTest, AStereoLinkAfterAMonoOnePlaysItsTwoSides) {
    const std::vector<uint8_t> file = ReadFixture(kMonoThenStereo);
    ASSERT_FALSE(file.empty());
    for (const auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
        SCOPED_TRACE(storage == kit::SoundStorage::kDecoded ? "decoded" : "compressed");
        const int32_t handle = Create(file, storage);
        ASSERT_NE(handle, kit::kNoSound);
        EXPECT_EQ(kit::GetSoundLengthSamples(handle), 2 * kLinkFrames);
        kit::PlaySound(handle, kit::PlayMode::kOnce);
        const std::vector<float> left = kit::RenderAudioFrames(kSecond * 39 / 10);
        const std::vector<float> right = RightSide(left);
        // The mono link on both sides.
        EXPECT_NEAR(test_sounds::FundamentalHz(left, kRate, kSecond / 2, kSecond * 3 / 2), 500, 10);
        EXPECT_NEAR(test_sounds::FundamentalHz(right, kRate, kSecond / 2, kSecond * 3 / 2), 500,
                    10);
        // The stereo link: each side its own tone, at its level.
        EXPECT_NEAR(test_sounds::FundamentalHz(left, kRate, kSecond * 5 / 2, kSecond * 7 / 2), 500,
                    10);
        EXPECT_NEAR(test_sounds::FundamentalHz(right, kRate, kSecond * 5 / 2, kSecond * 7 / 2), 700,
                    14);
        EXPECT_GT(test_sounds::Rms(left, kSecond * 5 / 2, kSecond * 7 / 2), 0.1);
        EXPECT_GT(test_sounds::Rms(right, kSecond * 5 / 2, kSecond * 7 / 2), 0.1);
        kit::DeleteSound(handle);
    }
}

TEST_F(AudioChainedOpusTest, AMonoLinkAfterAStereoOneSoundsOnBothSides) {
    const std::vector<uint8_t> file = ReadFixture(kStereoThenMono);
    ASSERT_FALSE(file.empty());
    for (const auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
        SCOPED_TRACE(storage == kit::SoundStorage::kDecoded ? "decoded" : "compressed");
        const int32_t handle = Create(file, storage);
        ASSERT_NE(handle, kit::kNoSound);
        EXPECT_EQ(kit::GetSoundLengthSamples(handle), 2 * kLinkFrames);
        kit::PlaySound(handle, kit::PlayMode::kOnce);
        const std::vector<float> left = kit::RenderAudioFrames(kSecond * 39 / 10);
        const std::vector<float> right = RightSide(left);
        EXPECT_NEAR(test_sounds::FundamentalHz(left, kRate, kSecond / 2, kSecond * 3 / 2), 500, 10);
        EXPECT_NEAR(test_sounds::FundamentalHz(right, kRate, kSecond / 2, kSecond * 3 / 2), 700,
                    14);
        // The mono link at its own pitch and level on both sides, where it belongs in time.
        for (const std::vector<float>* side : {&left, &right}) {
            EXPECT_NEAR(test_sounds::FundamentalHz(*side, kRate, kSecond * 5 / 2, kSecond * 7 / 2),
                        600, 12);
            EXPECT_GT(test_sounds::Rms(*side, kSecond * 5 / 2, kSecond * 7 / 2), 0.25);
            EXPECT_LT(test_sounds::Rms(*side, kSecond * 5 / 2, kSecond * 7 / 2), 0.45);
        }
        EXPECT_GT(test_sounds::Rms(left, kSecond * 37 / 10, kSecond * 39 / 10), 0.25);
        kit::DeleteSound(handle);
    }
}

TEST(ChainedOpusDecoderTest, IsStereoWhenAnyLinkIsAndHandsOutEveryFrame) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadFixture(kMonoThenStereo));
    std::unique_ptr<kit::Decoder> decoder = kit::OpenDecoder(bytes);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->rate(), 48000);
    EXPECT_EQ(decoder->channels(), 2);
    EXPECT_EQ(decoder->length(), 2 * kLinkFrames);
    std::vector<float> piece(999 * 2);
    int64_t total = 0;
    while (const size_t got = decoder->Read(piece.data(), 999)) total += int64_t(got);
    EXPECT_EQ(total, decoder->length());
}

TEST(ChainedOpusDecoderTest, AStereoFirstLinkMakesTheFileStereoToItsEnd) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadFixture(kStereoThenMono));
    std::unique_ptr<kit::Decoder> decoder = kit::OpenDecoder(bytes);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->channels(), 2);
    EXPECT_EQ(decoder->length(), 2 * kLinkFrames);
    std::vector<float> all;
    std::vector<float> piece(999 * 2);
    while (const size_t got = decoder->Read(piece.data(), 999))
        all.insert(all.end(), piece.begin(), piece.begin() + ptrdiff_t(got * 2));
    ASSERT_EQ(int64_t(all.size()), 2 * 2 * kLinkFrames);
    // Each frame of the mono link is the same on both sides.
    double apart = 0;
    for (size_t i = size_t(kLinkFrames) * 2; i < all.size(); i += 2)
        apart = std::max(apart, double(std::abs(all[i] - all[i + 1])));
    EXPECT_EQ(apart, 0.0);
}

// Seeks land in either link, at a link's start and at the very end, and a link read before is
// read again from its start.
TEST(ChainedOpusDecoderTest, SeeksIntoEitherLinkAndToTheEnd) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadFixture(kStereoThenMono));
    std::unique_ptr<kit::Decoder> decoder = kit::OpenDecoder(bytes);
    ASSERT_TRUE(decoder);
    struct Case {
        int64_t to;
        bool mono_first;  // the first frames read are the mono link's (the same on both sides)
    };
    const Case cases[] = {{150000, true}, {0, false},     {95999, false},
                          {96000, true},  {192000, true}, {1, false}};
    std::vector<float> piece(999 * 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        ASSERT_TRUE(decoder->Seek(c.to));
        int64_t total = 0;
        double apart = 0;
        while (const size_t got = decoder->Read(piece.data(), 999)) {
            if (total == 0) {
                for (size_t i = 0; i < std::min<size_t>(got, 400); ++i)
                    apart = std::max(apart, double(std::abs(piece[i * 2] - piece[i * 2 + 1])));
            }
            total += int64_t(got);
        }
        EXPECT_EQ(total, 2 * kLinkFrames - c.to);
        if (total > 0) {
            EXPECT_EQ(apart == 0.0, c.mono_first) << apart;
        }
    }
}

// A chained file whose second link's first timestamp is less than the audio on its page (the
// page rewritten by data/sound/bad_second_link.py) is refused, and refusing it loses no memory:
// the sanitizer builds check that at the end of the run.
TEST(ChainedOpusDecoderTest, RefusesALinkWithABadFirstTimestamp) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadFixture("bad_second_link.opus"));
    ASSERT_FALSE(bytes->empty());
    EXPECT_FALSE(kit::OpenDecoder(bytes));
}

// What a fuzzer made of a chained file (a link without its last pages, damaged pages, the next
// link's last page three times) plays what its links hold and no more than it announces, played
// twice; no memory is lost either.
TEST(ChainedOpusDecoderTest, AGarbledChainPlaysNoMoreThanItAnnounces) {
    auto bytes =
        std::make_shared<const std::vector<uint8_t>>(ReadFixture("interleaved_links.opus"));
    std::unique_ptr<kit::Decoder> decoder = kit::OpenDecoder(bytes);
    ASSERT_TRUE(decoder);
    EXPECT_GT(decoder->length(), 0);
    std::vector<float> piece(999 * 2);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(decoder->Seek(0));
        int64_t total = 0;
        while (const size_t got = decoder->Read(piece.data(), 999)) total += int64_t(got);
        EXPECT_GT(total, 0);
        EXPECT_LE(total, decoder->length());
    }
}

}  // namespace
