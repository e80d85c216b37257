// A sound file's format is told by the bytes that follow the ID3v2 tags taggers put in front of
// any format (their headers' syncsafe sizes and footers counted), and the file then plays.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kit/audio/decoder.h"
#include "support/sound_fixtures.h"

namespace {

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PELTA_TEST_DATA_DIR) + "/sound/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An ID3v2.4 tag of `body` bytes (its size written syncsafe, seven bits a byte), with a footer
// when `footer`.
std::vector<uint8_t> Id3Tag(size_t body, bool footer) {
    std::vector<uint8_t> tag = {'I', 'D', '3', 4, 0, uint8_t(footer ? 0x10 : 0)};
    for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(uint8_t((body >> shift) & 0x7F));
    tag.resize(10 + body, 0);
    if (footer) {
        const std::vector<uint8_t> end = {'3',  'D',    'I',    4,      0,
                                          0x10, tag[6], tag[7], tag[8], tag[9]};
        tag.insert(tag.end(), end.begin(), end.end());
    }
    return tag;
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SoundFormat, IsToldPastTheTagsInFront) {
    const std::vector<float> tone = test_sounds::Sine(48000, 600, 9600);
    const std::vector<uint8_t> wav = test_sounds::Wav(tone, 48000, 1);
    const std::vector<uint8_t> opus = test_sounds::OggOpus(tone, 1);
    const std::vector<uint8_t> vorbis = test_sounds::OggVorbis(tone, 48000, 1);
    std::vector<uint8_t> long_tag = Id3Tag(100000, false);
    long_tag.resize(10);
    std::vector<uint8_t> not_syncsafe = Id3Tag(20, false);
    not_syncsafe[9] = 0x80;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        kit::SoundFormat format;
    };
    const Case cases[] = {
        {"FLAC tagged by the id3v2 tool", ReadFixture("tagged_440.flac"),
         kit::SoundFormat::kSndfile},
        // 257 bytes: 0x02 0x01 in the last two size bytes, which read as eight bits a byte
        // would say 513.
        {"WAV behind a tag of 257 bytes", Join(Id3Tag(257, false), wav),
         kit::SoundFormat::kSndfile},
        {"WAV behind a tag with a footer", Join(Id3Tag(30, true), wav), kit::SoundFormat::kSndfile},

        {"WAV behind two tags", Join(Join(Id3Tag(12, false), Id3Tag(40, true)), wav),
         kit::SoundFormat::kSndfile},
        {"Opus behind a tag", Join(Id3Tag(64, false), opus), kit::SoundFormat::kOpus},
        {"Vorbis behind a tag", Join(Id3Tag(64, true), vorbis), kit::SoundFormat::kVorbis},
        {"MP3 behind a tag", Join(Id3Tag(64, false), test_sounds::SilentMp3(20)),
         kit::SoundFormat::kMp3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kit::DetectSoundFormat(c.bytes.data(), c.bytes.size()), c.format);
        EXPECT_TRUE(kit::OpenDecoder(std::make_shared<const std::vector<uint8_t>>(c.bytes)));
    }
    // What follows no tag that can be read past is left to the MP3 decoder, as before.
    const std::vector<uint8_t> mp3s[] = {Id3Tag(64, false), Join(long_tag, wav),
                                         Join(not_syncsafe, wav)};
    for (const std::vector<uint8_t>& bytes : mp3s)
        EXPECT_EQ(kit::DetectSoundFormat(bytes.data(), bytes.size()), kit::SoundFormat::kMp3);
}

}  // namespace
