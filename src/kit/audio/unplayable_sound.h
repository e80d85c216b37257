#pragma once

// Why a sound file's bytes cannot be played, in words for the error log: the format its first
// bytes announce, and for a WAV file the encoding its format chunk names.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {

// For bytes the decoders refused, for example "a WAV file in Yamaha ADPCM (format tag 0x0020),
// an encoding that cannot be decoded".
std::string DescribeUnplayableSound(const uint8_t* data, size_t size);

}  // namespace kit
