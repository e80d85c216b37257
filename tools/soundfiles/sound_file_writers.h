#pragma once

// Sound files written by our own code rather than by the libraries the runtime reads them with:
// PCM WAV files and Ogg Vorbis files with comments (where a game's music keeps its loop tags).

#include <cstdint>
#include <string>
#include <vector>

namespace sound_files {

// `samples` (interleaved, -1..1) as 8-, 16- or 24-bit integer PCM, or as 32-bit float (bits
// 32). `extra_chunk`, when not empty, goes into a "note" chunk before the data.
std::vector<uint8_t> Wav(const std::vector<float>& samples, int rate, int channels, int bits = 16,
                         const std::string& extra_chunk = "");

// `samples` (interleaved) encoded as Ogg Vorbis at the encoder's variable-bit-rate `quality`
// (0..1), with each of `comments` ("NAME=value") in the comment header.
std::vector<uint8_t> OggVorbis(const std::vector<float>& samples, int rate, int channels,
                               float quality, const std::vector<std::string>& comments = {});

}  // namespace sound_files
