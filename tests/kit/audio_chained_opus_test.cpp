// A chained Ogg Opus file whose links differ in layout (a mono file and a stereo file joined end
// to end, as authors make them with cat; see data/sound/README.md) plays every link as it is:
// the file is stereo when any link is, a mono link sounds on both sides and a stereo link keeps
// its sides apart, whether the file is decoded whole (an effect) or while it plays (music).

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "headless_mix_fixture.h"
#include "kit/audio/audio.h"
#include "kit/audio/decoder.h"
#include "kit/system/stop_signal.h"
#include "support/sound_fixtures.h"

namespace {

using AudioChainedOpusTest = HeadlessMixTest;

// Two seconds of 500 Hz in mono, then two seconds of 500 Hz left and 700 Hz right.
constexpr const char* kMonoThenStereo = "mono_then_stereo.opus";
// Two seconds of 500 Hz left and 700 Hz right, then two seconds of 600 Hz in mono.
constexpr const char* kStereoThenMono = "stereo_then_mono.opus";
constexpr int64_t kLinkFrames = 2 * 48000;
// The test writer's files (test_sounds::OggOpus) play their frames less its pre-skip.
constexpr int64_t kWriterPreSkip = 312;

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PELTA_TEST_DATA_DIR) + "/sound/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr size_t kSecond = size_t(AudioChainedOpusTest::kRate);

// Each file's links as heard: the tone of each side in the middle of each link, and how loud each
// side of the second link is (a mono link after a stereo one at its own level on both sides).
struct LayoutCase {
    const char* file;
    double first_left_hz, first_right_hz;
    double second_left_hz, second_right_hz;
    double second_least_rms, second_most_rms;
};

constexpr LayoutCase kLayoutCases[] = {
    {kMonoThenStereo, 500, 500, 500, 700, 0.1, 1.0},
    {kStereoThenMono, 500, 700, 600, 600, 0.25, 0.45},
};

TEST_F(AudioChainedOpusTest, EachLinkPlaysInItsOwnLayout) {
    for (const LayoutCase& c : kLayoutCases) {
        const std::vector<uint8_t> file = ReadFixture(c.file);
        ASSERT_FALSE(file.empty());
        for (const auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
            SCOPED_TRACE(std::string(c.file) +
                         (storage == kit::SoundStorage::kDecoded ? " decoded" : " compressed"));
            const int32_t handle = Create(file, storage);
            ASSERT_NE(handle, kit::kNoSound);
            EXPECT_EQ(kit::GetSoundLengthSamples(handle), 2 * kLinkFrames);
            kit::PlaySound(handle, kit::PlayMode::kOnce);
            const std::vector<float> left = kit::RenderAudioFrames(kSecond * 39 / 10);
            const std::vector<float> right = test_sounds::RightSide(left);
            const struct {
                const std::vector<float>* side;
                double first_hz, second_hz;
            } sides[] = {{&left, c.first_left_hz, c.second_left_hz},
                         {&right, c.first_right_hz, c.second_right_hz}};
            for (const auto& side : sides) {
                SCOPED_TRACE(side.side == &left ? "left" : "right");
                EXPECT_NEAR(
                    test_sounds::FundamentalHz(*side.side, kRate, kSecond / 2, kSecond * 3 / 2),
                    side.first_hz, side.first_hz * 0.02);
                // The second link where it belongs in time, at its own pitch and level.
                EXPECT_NEAR(
                    test_sounds::FundamentalHz(*side.side, kRate, kSecond * 5 / 2, kSecond * 7 / 2),
                    side.second_hz, side.second_hz * 0.02);
                const double rms = test_sounds::Rms(*side.side, kSecond * 5 / 2, kSecond * 7 / 2);
                EXPECT_GT(rms, c.second_least_rms);
                EXPECT_LT(rms, c.second_most_rms);
                EXPECT_GT(test_sounds::Rms(*side.side, kSecond * 37 / 10, kSecond * 39 / 10),
                          c.second_least_rms);
            }
            kit::DeleteSound(handle);
        }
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

// A file joined to itself (`cat a.opus a.opus`, as opusenc and ffmpeg write them): both links
// carry one serial number, and the second, begun after the first one's stream ended, plays
// after it, its whole length, whether decoded whole (an effect) or while it plays (music).
TEST_F(AudioChainedOpusTest, AFileJoinedToItselfPlaysBothLinks) {
    constexpr int64_t kJoinedFrames = 6 * 48000;
    for (const char* name : {"self_joined_opusenc.opus", "self_joined_ffmpeg.opus"}) {
        const std::vector<uint8_t> file = ReadFixture(name);
        ASSERT_FALSE(file.empty());
        for (const auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
            SCOPED_TRACE(std::string(name) +
                         (storage == kit::SoundStorage::kDecoded ? " decoded" : " compressed"));
            const int32_t handle = Create(file, storage);
            ASSERT_NE(handle, kit::kNoSound);
            EXPECT_NEAR(double(kit::GetSoundLengthSamples(handle)), double(kJoinedFrames), 480);
            kit::PlaySound(handle, kit::PlayMode::kOnce);
            const std::vector<float> heard = kit::RenderAudioFrames(kSecond * 13 / 2);
            for (const size_t from : {kSecond / 2, kSecond * 7 / 2, kSecond * 5}) {
                SCOPED_TRACE(from);
                EXPECT_NEAR(test_sounds::FundamentalHz(heard, kRate, from, from + kSecond / 2), 500,
                            10);
                EXPECT_GT(test_sounds::Rms(heard, from, from + kSecond / 2), 0.25);
            }
            EXPECT_LT(test_sounds::Rms(heard, kSecond * 61 / 10, kSecond * 13 / 2), 0.01);
            kit::DeleteSound(handle);
        }
    }
}

// Links of one serial number are links each, whatever lies between them; a stream begun twice
// in one link is still damage.
TEST(ChainedOpusDecoderTest, ASerialBegunAgainAfterItsStreamStartsALink) {
    const std::vector<float> tone(9600, 0.25f);
    const std::vector<uint8_t> a = test_sounds::OggOpus(tone, 1, 7);
    const std::vector<uint8_t> b = test_sounds::OggOpus(tone, 1, 8);
    std::vector<uint8_t> aba = a;
    aba.insert(aba.end(), b.begin(), b.end());
    aba.insert(aba.end(), a.begin(), a.end());
    std::unique_ptr<kit::Decoder> decoder =
        kit::OpenDecoder(std::make_shared<const std::vector<uint8_t>>(aba));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->length(), 3 * (9600 - kWriterPreSkip));
    std::vector<float> piece(999);
    int64_t total = 0;
    while (const size_t got = decoder->Read(piece.data(), 999)) total += int64_t(got);
    EXPECT_EQ(total, 3 * (9600 - kWriterPreSkip));

    // The second link's identification page again before its first audio page.
    const size_t first_page = size_t(27 + a[26]) + a[27];
    std::vector<uint8_t> begun_twice(a.begin(), a.begin() + ptrdiff_t(first_page));
    begun_twice.insert(begun_twice.end(), a.begin(), a.end());
    EXPECT_FALSE(kit::OpenDecoder(std::make_shared<const std::vector<uint8_t>>(begun_twice)));
}

// A file of many tiny links (20 ms each) plays every link in turn and seeks into any of them.
TEST(ChainedOpusDecoderTest, AFileOfManyLinksPlaysAndSeeksEveryLink) {
    constexpr int kLinks = 2000;
    constexpr int64_t kFrames = 960 - kWriterPreSkip;
    auto bytes =
        std::make_shared<const std::vector<uint8_t>>(test_sounds::ChainedOggOpus(kLinks, 960));
    std::unique_ptr<kit::Decoder> decoder = kit::OpenDecoder(bytes);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->length(), kLinks * kFrames);
    std::vector<float> piece(4096);
    int64_t total = 0;
    while (const size_t got = decoder->Read(piece.data(), 4096)) total += int64_t(got);
    EXPECT_EQ(total, kLinks * kFrames);
    for (const int64_t to :
         {kLinks * kFrames / 2 + 17, kFrames, kLinks * kFrames - 1, int64_t(5)}) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(decoder->Seek(to));
        int64_t left = 0;
        while (const size_t got = decoder->Read(piece.data(), 4096)) left += int64_t(got);
        EXPECT_EQ(left, kLinks * kFrames - to);
    }
}

// Once the player is asked to stop, the open of a file of many links gives up, so that the game
// thread gets back to its frame loop; a file of one link still opens.
TEST(ChainedOpusDecoderTest, TheOpenOfManyLinksGivesUpWhenThePlayerIsToStop) {
    auto chain = std::make_shared<const std::vector<uint8_t>>(test_sounds::ChainedOggOpus(50, 960));
    auto one = std::make_shared<const std::vector<uint8_t>>(
        test_sounds::OggOpus(std::vector<float>(9600, 0.25f), 1));
    ASSERT_TRUE(kit::OpenDecoder(chain));
    kit::SetStopSignalForTest(SIGTERM);
    EXPECT_FALSE(kit::OpenDecoder(chain));
    kit::DecodedSound whole;
    EXPECT_FALSE(kit::DecodeWholeSound(chain, whole));
    EXPECT_TRUE(kit::OpenDecoder(one));
    kit::SetStopSignalForTest(0);
    EXPECT_TRUE(kit::OpenDecoder(chain));
}

}  // namespace
