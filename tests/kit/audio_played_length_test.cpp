// The length a game reads of its music is what the music plays: a FLAC stream written through a
// pipe gives no total in its header, and a FLAC file cut short announces more than it holds
// (see data/sound/README.md); the length is then counted by decoding.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "headless_mix_fixture.h"
#include "kit/audio/audio.h"
#include "kit/audio/decoder.h"
#include "kit/audio/played_length.h"
#include "support/sound_fixtures.h"

namespace {

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PELTA_TEST_DATA_DIR) + "/sound/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frames a file hands out when decoded from start to end.
int64_t DecodedFrames(const std::vector<uint8_t>& file) {
    kit::DecodedSound whole;
    EXPECT_TRUE(kit::DecodeWholeSound(std::make_shared<const std::vector<uint8_t>>(file), whole));
    return whole.frames();
}

using PlayedLengthTest = HeadlessMixTest;

TEST_F(PlayedLengthTest, IsWhatTheMusicPlaysWhateverItsHeaderSays) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int64_t header_frames;  // what the decoder announces
        int64_t played_frames;  // 0: as many as decoding yields, which differ from the header's
    };
    const Case cases[] = {
        {"a FLAC stream with no total", ReadFixture("piped_440_660_880.flac"), 0, 3 * 16000},
        {"a FLAC file cut short", ReadFixture("cut_440_660_880.flac"), 3 * 16000, 0},
        {"a GSM WAV file", ReadFixture("gsm_440_660.wav"), 2 * 8000, 2 * 8000},
        {"a PCM WAV file", test_sounds::Wav(test_sounds::Sine(22050, 300, 12345), 22050, 1), 12345,
         12345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        auto bytes = std::make_shared<const std::vector<uint8_t>>(c.file);
        EXPECT_EQ(kit::OpenDecoder(bytes)->length(), c.header_frames);
        const int64_t played = c.played_frames > 0 ? c.played_frames : DecodedFrames(c.file);
        EXPECT_GT(played, 0);
        EXPECT_NE(played, c.played_frames > 0 ? -1 : c.header_frames);
        EXPECT_EQ(kit::CountPlayedFrames(bytes), played);
        // Music (kept compressed) and an effect (decoded at load) tell the same length.
        for (const auto storage : {kit::SoundStorage::kCompressed, kit::SoundStorage::kDecoded}) {
            const int32_t handle = Create(c.file, storage);
            ASSERT_NE(handle, kit::kNoSound);
            const int rate = kit::GetSoundFrequency(handle);
            EXPECT_EQ(kit::GetSoundLengthSamples(handle), played);
            EXPECT_EQ(kit::GetSoundLengthMs(handle), played * 1000 / rate);
            kit::DeleteSound(handle);
        }
    }
}

// Asked while the music plays, the count leaves the playing voice where it was.
TEST_F(PlayedLengthTest, CountingLeavesThePlayingMusicAlone) {
    const int32_t handle =
        Create(ReadFixture("piped_440_660_880.flac"), kit::SoundStorage::kCompressed);
    ASSERT_NE(handle, kit::kNoSound);
    kit::PlaySound(handle, kit::PlayMode::kOnce);
    const std::vector<float> before = kit::RenderAudioFrames(size_t(kRate) * 3 / 2);
    EXPECT_EQ(kit::GetSoundLengthMs(handle), 3000);
    const std::vector<float> after = kit::RenderAudioFrames(size_t(kRate) / 2);
    // 1.5 s to 2.0 s: the second tone, not the first again.
    EXPECT_NEAR(test_sounds::FundamentalHz(after, kRate, 0, after.size() / 2), 660, 14);
    EXPECT_GT(test_sounds::Rms(after), 0.2);
}

}  // namespace
