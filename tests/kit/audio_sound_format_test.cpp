// A sound file's format is told by the bytes that follow the ID3v2 tags taggers put in front of
// any format (their headers' syncsafe sizes and footers counted), and the file then plays.

#include <gtest/gtest.h>

#include <cmath>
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

// Big-endian 16-bit samples of a tone, as AU and AIFF files hold them.
std::vector<uint8_t> BigEndian16(const std::vector<float>& samples) {
    std::vector<uint8_t> out;
    for (const float sample : samples) {
        const auto value = uint16_t(int16_t(std::lround(sample * 32767)));
        out.push_back(uint8_t(value >> 8));
        out.push_back(uint8_t(value));
    }
    return out;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// A mono AU file of 16-bit samples at 48 kHz whose header gives its data's size.
std::vector<uint8_t> Au(const std::vector<float>& samples) {
    const std::vector<uint8_t> data = BigEndian16(samples);
    std::vector<uint8_t> out = {'.', 's', 'n', 'd'};
    for (const uint32_t field : {24u, uint32_t(data.size()), 3u, 48000u, 1u}) PutBig32(out, field);
    return Join(out, data);
}

// A mono AIFF file of 16-bit samples at 48 kHz.
std::vector<uint8_t> Aiff(const std::vector<float>& samples) {
    const std::vector<uint8_t> data = BigEndian16(samples);
    std::vector<uint8_t> out = {'F', 'O', 'R', 'M'};
    PutBig32(out, uint32_t(4 + 26 + 16 + data.size()));
    out.insert(out.end(), {'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M'});
    PutBig32(out, 18);
    out.insert(out.end(), {0, 1});  // one channel
    PutBig32(out, uint32_t(samples.size()));
    out.insert(out.end(), {0, 16});
    // 48,000 as an 80-bit extended number: exponent 15, mantissa 0xBB80 at the top.
    out.insert(out.end(), {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0});
    out.insert(out.end(), {'S', 'S', 'N', 'D'});
    PutBig32(out, uint32_t(8 + data.size()));
    PutBig32(out, 0);
    PutBig32(out, 0);
    return Join(out, data);
}

// Every frame of `bytes`, or none when they do not open.
std::vector<float> DecodedFrames(const std::vector<uint8_t>& bytes, int64_t& length) {
    std::unique_ptr<kit::Decoder> decoder =
        kit::OpenDecoder(std::make_shared<const std::vector<uint8_t>>(bytes));
    length = decoder ? decoder->length() : -1;
    std::vector<float> frames;
    if (!decoder) return frames;
    std::vector<float> piece(1000 * size_t(decoder->channels()));
    while (const size_t got = decoder->Read(piece.data(), 1000))
        frames.insert(frames.end(), piece.begin(),
                      piece.begin() + ptrdiff_t(got) * decoder->channels());
    return frames;
}

// A file that libsndfile reads, behind an ID3v2 tag: libsndfile is shown the file past the tag as
// if alone, its length too, so a file cut short (a copy broken off) plays the frames its bytes
// hold, as it does without the tag. Counted with the tag's bytes, its length let libsndfile read
// up to the tag's size past the end of the file's bytes.
TEST(SoundFormat, AFileBehindATagPlaysWhatItsBytesHold) {
    const std::vector<float> tone = test_sounds::Sine(48000, 600, 9600);
    std::vector<float> stereo;
    for (const float sample : tone) stereo.insert(stereo.end(), {sample, -sample});
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        size_t samples;
    };
    const Case cases[] = {
        {"WAV of 16 bits", test_sounds::Wav(tone, 48000, 1), tone.size()},
        {"WAV of floats in stereo", test_sounds::Wav(stereo, 48000, 2, 32), stereo.size()},
        {"AU", Au(tone), tone.size()},
        {"AIFF", Aiff(tone), tone.size()},
    };
    const std::vector<uint8_t> tag = Id3Tag(4000, false);
    for (const Case& c : cases) {
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (cut ? ", cut short" : ", whole"));
            std::vector<uint8_t> file = c.file;
            if (cut) file.resize(file.size() * 6 / 10);
            int64_t alone_length = 0;
            int64_t tagged_length = 0;
            const std::vector<float> alone = DecodedFrames(file, alone_length);
            const std::vector<float> tagged = DecodedFrames(Join(tag, file), tagged_length);
            ASSERT_FALSE(alone.empty());
            EXPECT_EQ(tagged_length, alone_length);
            EXPECT_EQ(tagged, alone);
            // Cut short, it holds about 60 % of its frames.
            EXPECT_NEAR(double(alone.size()) / double(c.samples), cut ? 0.6 : 1.0, 0.01);
        }
    }
}

}  // namespace
