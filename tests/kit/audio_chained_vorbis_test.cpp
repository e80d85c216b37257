// Chained Ogg Vorbis files (two files joined end to end, as authors make them with cat; see
// data/sound/README.md) play every link at its own speed and in its own layout: the file plays at
// its links' highest rate, a link of a lower rate converted to it, so the file lasts as long as
// its links together and keeps its pitch; links of other channel counts play in stereo, whether
// it is decoded whole (an effect) or while it plays (music), from its start or from a position
// inside the second link.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>

#include "headless_mix_fixture.h"
#include "kit/audio/audio.h"
#include "kit/audio/decoder.h"
#include "kit/audio/ogg_links.h"
#include "kit/system/stop_signal.h"
#include "support/sound_fixtures.h"

namespace {

using AudioChainedVorbisTest = HeadlessMixTest;

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PELTA_TEST_DATA_DIR) + "/sound/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Chain {
    const char* file;
    int channels;  // the first link's
    double second_hz;
};

// Each link is two seconds of one tone: 440 Hz first, then `second_hz`.
constexpr Chain kChains[] = {
    {"rates_44100_22050.ogg", 1, 440},
    {"one_rate.ogg", 1, 660},
    {"stereo_then_mono.ogg", 2, 660},
};

constexpr int kFileRate = 44100;

constexpr size_t kSecond = size_t(AudioChainedVorbisTest::kRate);

TEST_F(AudioChainedVorbisTest, EveryLinkPlaysAtItsOwnSpeed) {
    for (const Chain& chain : kChains) {
        for (const auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
            SCOPED_TRACE(std::string(chain.file) +
                         (storage == kit::SoundStorage::kDecoded ? " decoded" : " compressed"));
            const std::vector<uint8_t> file = ReadFixture(chain.file);
            ASSERT_FALSE(file.empty());
            const int32_t handle = Create(file, storage);
            ASSERT_NE(handle, kit::kNoSound);
            EXPECT_EQ(kit::GetSoundFrequency(handle), kFileRate);
            EXPECT_EQ(kit::GetSoundLengthSamples(handle), 4 * kFileRate);
            EXPECT_EQ(kit::GetSoundLengthMs(handle), 4000);

            kit::PlaySound(handle, kit::PlayMode::kOnce);
            const std::vector<float> out = kit::RenderAudioFrames(kSecond * 39 / 10);
            EXPECT_EQ(kit::IsSoundPlaying(handle), 1);
            EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, kSecond / 2, kSecond * 3 / 2), 440,
                        8);
            EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, kSecond * 5 / 2, kSecond * 7 / 2),
                        chain.second_hz, 10);
            EXPECT_GT(test_sounds::Rms(out, kSecond * 37 / 10), 0.1);
            kit::RenderAudioFrames(kSecond / 5);
            EXPECT_EQ(kit::IsSoundPlaying(handle), 0);

            // From inside the second link.
            kit::SetPlayPositionMs(handle, 3000);
            kit::PlaySound(handle, kit::PlayMode::kOnce, false);
            const std::vector<float> late = kit::RenderAudioFrames(kSecond / 2);
            EXPECT_NEAR(test_sounds::FundamentalHz(late, kRate, kSecond / 10), chain.second_hz, 10);
            EXPECT_NEAR(double(kit::GetPlayPositionMs(handle)), 3500, 25);
            kit::DeleteSound(handle);
        }
    }
}

// Files of two links of two seconds each, the second of another rate or layout than the first
// (data/sound/README.md): the first link is one tone on both sides, the second one tone a side.
struct LayoutCase {
    const char* file;
    int rate;  // the file's: its links' highest
    double first_hz;
    double second_left_hz, second_right_hz;
};

constexpr LayoutCase kLayoutCases[] = {
    {"mono22_then_stereo44.ogg", 44100, 300, 500, 700},
    {"low_then_high_rate.ogg", 48000, 300, 15000, 13000},
    {"mono_then_surround.ogg", 44100, 300, 500, 700},
    // Mixed down first, then a link of the file's own layout, read as it is.
    {"surround_then_stereo.ogg", 44100, 300, 500, 700},
};

void ExpectLinksHeard(const LayoutCase& c, const std::vector<float>& stereo, int rate) {
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left" : "right");
        const double second = side == 0 ? c.second_left_hz : c.second_right_hz;
        EXPECT_NEAR(test_sounds::SideHz(stereo, side, rate, 0.5, 1.5), c.first_hz,
                    c.first_hz * 0.02);
        EXPECT_NEAR(test_sounds::SideHz(stereo, side, rate, 2.5, 3.5), second, second * 0.02);
        EXPECT_GT(test_sounds::Rms(side == 0 ? stereo : test_sounds::RightSide(stereo),
                                   size_t(rate * 2.5), size_t(rate * 3.5)),
                  0.2);
    }
}

TEST(ChainedVorbisDecoderTest, EachLinkKeepsItsOwnLayoutAndRate) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.file);
        kit::DecodedSound whole;
        ASSERT_TRUE(kit::DecodeWholeSound(
            std::make_shared<const std::vector<uint8_t>>(ReadFixture(c.file)), whole));
        EXPECT_EQ(whole.rate, c.rate);
        ASSERT_EQ(whole.channels, 2);
        EXPECT_EQ(whole.frames(), 4 * c.rate);
        ExpectLinksHeard(c, whole.samples, c.rate);
    }
}

TEST_F(AudioChainedVorbisTest, EachLinkPlaysInItsOwnLayoutAndRate) {
    for (const LayoutCase& c : kLayoutCases) {
        for (const auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
            SCOPED_TRACE(std::string(c.file) +
                         (storage == kit::SoundStorage::kDecoded ? " decoded" : " compressed"));
            const int32_t handle = Create(ReadFixture(c.file), storage);
            ASSERT_NE(handle, kit::kNoSound);
            kit::PlaySound(handle, kit::PlayMode::kOnce);
            ExpectLinksHeard(c, kit::RenderAudioFrames(kSecond * 39 / 10), kRate);
            kit::DeleteSound(handle);
        }
    }
}

// A count of samples that a link of a chain holds (a loop tag a tagging tool wrote into it) counts
// that link's samples: as samples of the sound, which plays at the highest rate of its links, it
// is converted from the rate of the link that holds the byte it was found at. Bytes before the
// first link count its rate, bytes past the end the last link's; a file of one rate is as it is.
TEST_F(AudioChainedVorbisTest, SamplesOfAFilePartCountAtItsLinksRate) {
    struct Case {
        const char* file;
        std::vector<int> link_rates;
        int file_rate;
    };
    const Case cases[] = {
        {"mono22_then_stereo44.ogg", {22050, 44100}, 44100},
        {"low_then_high_rate.ogg", {22050, 48000}, 48000},
        {"loop_tags_44k_then_48k.ogg", {44100, 48000, 48000}, 48000},
        {"loop_tags_48k_then_44k.ogg", {48000, 44100, 44100}, 48000},
        {"one_rate.ogg", {44100, 44100}, 44100},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = ReadFixture(c.file);
        ASSERT_FALSE(file.empty()) << c.file;
        const kit::OggLinks links = kit::FindOggLinks(file.data(), file.size());
        ASSERT_EQ(links.links.size(), c.link_rates.size()) << c.file;
        for (const auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
            SCOPED_TRACE(std::string(c.file) +
                         (storage == kit::SoundStorage::kDecoded ? " decoded" : " compressed"));
            const int32_t handle = Create(file, storage);
            ASSERT_NE(handle, kit::kNoSound);
            for (size_t i = 0; i < links.links.size(); ++i) {
                SCOPED_TRACE("link " + std::to_string(i));
                const size_t end =
                    i + 1 < links.links.size() ? links.links[i + 1].begin : file.size();
                // Three seconds of the link, at either end of its bytes.
                for (const size_t byte : {links.links[i].begin, end - 1}) {
                    EXPECT_EQ(kit::SoundSamplesOfFilePart(handle, byte, 3 * c.link_rates[i]),
                              3 * c.file_rate)
                        << byte;
                }
            }
            EXPECT_EQ(kit::SoundSamplesOfFilePart(handle, file.size() + 100, c.link_rates.back()),
                      c.file_rate);
            kit::DeleteSound(handle);
        }
    }
    // A sound of one rate counts its own samples, whatever its output's rate; no handle, no count.
    const std::vector<uint8_t> wav =
        test_sounds::Wav(test_sounds::Sine(22050, 440, 22050), 22050, 1);
    for (const auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
        const int32_t handle = Create(wav, storage);
        EXPECT_EQ(kit::SoundSamplesOfFilePart(handle, 50, 12345), 12345);
        kit::DeleteSound(handle);
        EXPECT_EQ(kit::SoundSamplesOfFilePart(handle, 50, 12345), -1);
    }
}

TEST(ChainedVorbisDecoderTest, HandsOutTheFirstLinksRateAndChannels) {
    for (const Chain& chain : kChains) {
        SCOPED_TRACE(chain.file);
        auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadFixture(chain.file));
        std::unique_ptr<kit::Decoder> decoder = kit::OpenDecoder(bytes);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->rate(), kFileRate);
        EXPECT_EQ(decoder->channels(), chain.channels);
        EXPECT_EQ(decoder->length(), 4 * kFileRate);
        // Read in odd pieces, the frames handed out are as many as the length says.
        std::vector<float> piece(999 * size_t(chain.channels));
        int64_t total = 0;
        while (const size_t got = decoder->Read(piece.data(), 999)) total += int64_t(got);
        EXPECT_EQ(total, decoder->length());
    }
}

// A chain of many tiny links plays every one of them; once the player is asked to stop, its
// open gives up (libvorbisfile reads every link while it opens), so that the game thread gets
// back to its frame loop.
TEST(ChainedVorbisDecoderTest, ManyLinksPlayAndTheirOpenGivesUpWhenThePlayerIsToStop) {
    constexpr int kLinks = 300;
    constexpr int64_t kFrames = 960;
    auto chain = std::make_shared<const std::vector<uint8_t>>(
        test_sounds::ChainedOggVorbis(kLinks, int(kFrames)));
    std::unique_ptr<kit::Decoder> decoder = kit::OpenDecoder(chain);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->length(), kLinks * kFrames);
    std::vector<float> piece(4096);
    int64_t total = 0;
    while (const size_t got = decoder->Read(piece.data(), 4096)) total += int64_t(got);
    EXPECT_EQ(total, kLinks * kFrames);

    kit::SetStopSignalForTest(SIGTERM);
    EXPECT_FALSE(kit::OpenDecoder(chain));
    kit::SetStopSignalForTest(0);
    EXPECT_TRUE(kit::OpenDecoder(chain));
}

// What a fuzzer made of two oggenc files joined end to end (part of the second link's setup page
// written over, so that page fails its checksum) is refused, as before, and refusing it loses no
// memory: opened whole, libvorbisfile lost the serial numbers it had gathered (the sanitizer
// builds check that at the end of the run).
TEST(ChainedVorbisDecoderTest, RefusesASecondLinkWithoutItsSetupAndLosesNothing) {
    auto bytes =
        std::make_shared<const std::vector<uint8_t>>(ReadFixture("damaged_second_link.ogg"));
    ASSERT_FALSE(bytes->empty());
    EXPECT_FALSE(kit::OpenDecoder(bytes));
}

}  // namespace
