#include "kit/audio/unplayable_sound.h"

#include <cstdio>
#include <cstring>

#include "kit/audio/decoder.h"
#include "kit/audio/ogg_links.h"

namespace kit {

namespace {

uint32_t Little32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The format tag of a RIFF WAVE file's "fmt " chunk; -1 when there is none.
int WaveFormatTag(const uint8_t* data, size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return -1;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t length = Little32(data + at + 4);
        if (std::memcmp(data + at, "fmt ", 4) == 0)
            return length >= 2 && at + 10 <= size ? data[at + 8] | data[at + 9] << 8 : -1;
        if (length > size - at - 8) return -1;
        at += 8 + length + (length & 1);  // chunks are padded to an even length
    }
    return -1;
}

// Encodings game authors meet in WAV files that the decoders do not read.
const char* UnreadEncodingName(int tag) {
    switch (tag) {
        case 0x0020:
            return "Yamaha ADPCM";
        case 0x0045:
        case 0x0064:
            return "G.726 ADPCM";
        case 0x0014:
        case 0x0065:
            return "G.723 ADPCM";
        case 0x0160:
        case 0x0161:
        case 0x0162:
        case 0x0163:
            return "Windows Media Audio";
        case 0x00FF:
        case 0x1610:
        case 0x1600:
            return "AAC";
        default:
            return nullptr;
    }
}

UnplayableSound WaveTrouble(int tag) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", unsigned(tag));
    if (const char* name = UnreadEncodingName(tag))
        return {UnplayableKind::kWaveEncodingNotRead, hex, name};
    return {UnplayableKind::kWaveOther, hex, {}};
}

// True when the links of an Ogg file play both Vorbis and Opus sound (files of each kind joined
// end to end): each reader plays one of them.
bool MixesVorbisAndOpus(const uint8_t* data, size_t size) {
    bool vorbis = false;
    bool opus = false;
    for (const OggLink& link : FindOggLinks(data, size).links) {
        vorbis = vorbis || link.codec == OggCodec::kVorbis;
        opus = opus || link.codec == OggCodec::kOpus;
    }
    return vorbis && opus;
}

}  // namespace

UnplayableSound WhyUnplayable(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0) return {UnplayableKind::kEmpty, {}, {}};
    const size_t id3 = LeadingId3Size(data, size);
    const int tag = WaveFormatTag(data + id3, size - id3);
    if (tag >= 0) return WaveTrouble(tag);
    const SoundFormat format = DetectSoundFormat(data, size);
    if ((format == SoundFormat::kVorbis || format == SoundFormat::kOpus) &&
        MixesVorbisAndOpus(data, size)) {
        return {UnplayableKind::kVorbisAndOpusJoined, {}, {}};
    }
    switch (format) {
        case SoundFormat::kVorbis:
            return {UnplayableKind::kOgg, {}, {}};
        case SoundFormat::kOpus:
            return {UnplayableKind::kOpusDamaged, {}, {}};
        case SoundFormat::kMp3:
            return {UnplayableKind::kMp3Damaged, {}, {}};
        case SoundFormat::kSndfile:
            return {UnplayableKind::kSndfileDamaged, {}, {}};
        case SoundFormat::kUnknown:
            break;
    }
    return {UnplayableKind::kNotASound, {}, {}};
}

}  // namespace kit
