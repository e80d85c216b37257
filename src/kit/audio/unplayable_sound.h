#pragma once

// Why a sound file's bytes cannot be played, for the error log: the format its first bytes
// announce, and for a WAV file the encoding its format chunk names. The player words it in the
// message language.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {

enum class UnplayableKind {
    kEmpty,
    // A WAV file in an encoding game authors meet that the decoders do not read (`encoding`).
    kWaveEncodingNotRead,
    // A WAV file with a format tag no one names here: damaged, or an encoding not read.
    kWaveOther,
    // An Ogg file that is damaged or holds no Vorbis or Opus sound.
    kOgg,
    kOpusDamaged,
    // An Ogg file of Vorbis and Opus files joined end to end: each reader plays one of them.
    kVorbisAndOpusJoined,
    kMp3Damaged,
    // A WAV, AIFF or FLAC file that is damaged or of a kind that is not read.
    kSndfileDamaged,
    // None of the formats that can be played.
    kNotASound,
};

struct UnplayableSound {
    UnplayableKind kind = UnplayableKind::kNotASound;
    // WAV files: the format tag ("0x0020"), and for kWaveEncodingNotRead the encoding's name
    // ("Yamaha ADPCM").
    std::string format_tag;
    std::string encoding;
};

// For bytes the decoders refused.
UnplayableSound WhyUnplayable(const uint8_t* data, size_t size);

}  // namespace kit
