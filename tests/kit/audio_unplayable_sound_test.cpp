// What the kit tells of sound files the decoders refuse, for the error log: the encoding a WAV
// file's format chunk names (WAV files as ffmpeg writes them, see data/sound/README.md, and
// handmade ones), else the format the first bytes announce.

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
    using kit::UnplayableKind;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        UnplayableKind kind;
        const char* format_tag;
        const char* encoding;
    };
    const Case cases[] = {
        {"Yamaha ADPCM by ffmpeg", ReadFixture("yamaha_adpcm.wav"),
         UnplayableKind::kWaveEncodingNotRead, "0x0020", "Yamaha ADPCM"},
        {"G.726 by ffmpeg", ReadFixture("g726.wav"), UnplayableKind::kWaveEncodingNotRead, "0x0045",
         "G.726 ADPCM"},
        {"Windows Media Audio behind an odd chunk", WavTagged(0x0161),
         UnplayableKind::kWaveEncodingNotRead, "0x0161", "Windows Media Audio"},
        {"a tag no one names", WavTagged(0x7A3C), UnplayableKind::kWaveOther, "0x7A3C", ""},
        {"the tag of no encoding", WavTagged(0x0000), UnplayableKind::kWaveOther, "0x0000", ""},
        {"an empty file", {}, UnplayableKind::kEmpty, "", ""},
        {"a picture", Bytes("GIF89a\x01\x00\x01\x00"), UnplayableKind::kNotASound, "", ""},
        {"a cut Ogg page", Bytes("OggS\x00\x02 and no more"), UnplayableKind::kOgg, "", ""},
        {"a FLAC header alone", Bytes("fLaC\x00\x00"), UnplayableKind::kSndfileDamaged, "", ""},
        {"Yamaha ADPCM behind an ID3v2 tag of 5 bytes", Tagged(ReadFixture("yamaha_adpcm.wav")),
         UnplayableKind::kWaveEncodingNotRead, "0x0020", "Yamaha ADPCM"},
        {"a FLAC header alone behind an ID3v2 tag", Tagged(Bytes("fLaC\x00\x00")),
         UnplayableKind::kSndfileDamaged, "", ""},
        {"a Vorbis file and an Opus file joined", ReadFixture("vorbis_then_opus.ogg"),
         UnplayableKind::kVorbisAndOpusJoined, "", ""},
        {"an Opus file and a Vorbis file joined", ReadFixture("opus_then_vorbis.opus"),
         UnplayableKind::kVorbisAndOpusJoined, "", ""},
        // Chains of one kind whose later link is refused are damaged, not joined of two kinds.
        {"two Vorbis files joined, the second without its setup",
         ReadFixture("damaged_second_link.ogg"), UnplayableKind::kOgg, "", ""},
        {"two Opus files joined, the second's first time wrong",
         ReadFixture("bad_second_link.opus"), UnplayableKind::kOpusDamaged, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only bytes the decoders refuse are described.
        EXPECT_FALSE(kit::OpenDecoder(std::make_shared<const std::vector<uint8_t>>(c.bytes)));
        const kit::UnplayableSound why = kit::WhyUnplayable(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(why.kind, c.kind);
        EXPECT_EQ(why.format_tag, c.format_tag);
        EXPECT_EQ(why.encoding, c.encoding);
    }
}

}  // namespace
