// What the error log says of sound files the decoders refuse: the encoding a WAV file's format
// chunk names (WAV files as ffmpeg writes them, see data/sound/README.md, and handmade ones),
// else the format the first bytes announce.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/audio/decoder.h"
#include "kit/audio/unplayable_sound.h"
#include "support/sound_fixtures.h"

namespace {

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PELTA_TEST_DATA_DIR) + "/sound/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// `bytes` behind an ID3v2.3 tag of 5 bytes, as taggers put in front of any format.
std::vector<uint8_t> Tagged(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0};
    tagged.insert(tagged.end(), bytes.begin(), bytes.end());
    return tagged;
}

// A PCM WAV file whose format tag reads `tag`, with a chunk of odd length (padded to even, as
// the format wants) before its format chunk.
std::vector<uint8_t> WavTagged(uint16_t tag) {
    const std::vector<uint8_t> pcm = test_sounds::Wav(test_sounds::Sine(8000, 300, 800), 8000, 1);
    std::vector<uint8_t> file(pcm.begin(), pcm.begin() + 12);
    const uint8_t odd[] = {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', '!', 0};
    file.insert(file.end(), std::begin(odd), std::end(odd));
    file.insert(file.end(), pcm.begin() + 12, pcm.end());
    const size_t fmt = 12 + sizeof odd;
    EXPECT_EQ(std::memcmp(file.data() + fmt, "fmt ", 4), 0);
    file[fmt + 8] = uint8_t(tag);
    file[fmt + 9] = uint8_t(tag >> 8);
    return file;
}

TEST(UnplayableSound, SaysWhatTheRefusedBytesAre) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"Yamaha ADPCM by ffmpeg", ReadFixture("yamaha_adpcm.wav"),
         "a WAV file in Yamaha ADPCM (format tag 0x0020), an encoding that cannot be decoded"},
        {"G.726 by ffmpeg", ReadFixture("g726.wav"),
         "a WAV file in G.726 ADPCM (format tag 0x0045), an encoding that cannot be decoded"},
        {"Windows Media Audio behind an odd chunk", WavTagged(0x0161),
         "a WAV file in Windows Media Audio (format tag 0x0161), an encoding that cannot be "
         "decoded"},
        {"a tag no one names", WavTagged(0x7A3C),
         "a WAV file that is damaged or in an encoding that cannot be decoded (format tag "
         "0x7A3C)"},
        {"an empty file", {}, "an empty file"},
        {"a picture", Bytes("GIF89a\x01\x00\x01\x00"),
         "not a sound in a format that can be played (WAV, Ogg Vorbis, Ogg Opus, MP3, FLAC or "
         "AIFF)"},
        {"a cut Ogg page", Bytes("OggS\x00\x02 and no more"),
         "an Ogg file that is damaged or holds no Vorbis or Opus sound"},
        {"a FLAC header alone", Bytes("fLaC\x00\x00"),
         "a WAV, AIFF or FLAC file that is damaged or of a kind that is not read"},
        {"Yamaha ADPCM behind an ID3v2 tag of 5 bytes", Tagged(ReadFixture("yamaha_adpcm.wav")),
         "a WAV file in Yamaha ADPCM (format tag 0x0020), an encoding that cannot be decoded"},
        {"a FLAC header alone behind an ID3v2 tag", Tagged(Bytes("fLaC\x00\x00")),
         "a WAV, AIFF or FLAC file that is damaged or of a kind that is not read"},
        {"a Vorbis file and an Opus file joined", ReadFixture("vorbis_then_opus.ogg"),
         "an Ogg file of Vorbis and Opus files joined end to end, which cannot be played as one "
         "sound"},
        {"an Opus file and a Vorbis file joined", ReadFixture("opus_then_vorbis.opus"),
         "an Ogg file of Vorbis and Opus files joined end to end, which cannot be played as one "
         "sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only bytes the decoders refuse are described.
        EXPECT_FALSE(kit::OpenDecoder(std::make_shared<const std::vector<uint8_t>>(c.bytes)));
        EXPECT_EQ(kit::DescribeUnplayableSound(c.bytes.data(), c.bytes.size()), c.reason);
    }
}

}  // namespace
