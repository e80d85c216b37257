#pragma once

// Sound file decoders. Every decoder reads a file image held in memory (shared, never copied)
// and hands out interleaved 32-bit float frames at the file's own rate. The format is told by
// the file's first bytes, not by its name: RIFF/AIFF/other containers go to libsndfile (PCM of
// 8, 16, 24 and 32 bits, float, and the IMA and Microsoft ADPCM forms), "OggS" to libopusfile
// when the stream is Opus and to libvorbisfile otherwise, MPEG audio to libmpg123.
//
// A damaged or truncated file either fails to open (null) or ends early; decoders never read
// outside the image.
//
// The mixer plays one or two channels: OpenDecoder mixes a file of more channels down to stereo
// by the speakers its format puts them on (downmix.h). The format decoders below it hand out
// every channel and tell their speakers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/audio/downmix.h"
#include "kit/audio/sound_bytes.h"

namespace kit {

// The rate the samples of a part of a file count at, from byte `begin` of the file on.
struct PartRate {
    size_t begin = 0;
    int rate = 0;
};

class Decoder {
  public:
    virtual ~Decoder() = default;
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Length in frames; 0 when the file does not tell.
    int64_t length() const { return length_; }
    // The speaker each channel feeds.
    const std::vector<Speaker>& speakers() const { return speakers_; }
    // Where the parts of a file count their samples at rates of their own (the links of a
    // chained Ogg Vorbis file, which plays at the highest of them): the first from byte 0, each
    // later one from where the rate changes. Empty when the whole file has one rate.
    const std::vector<PartRate>& part_rates() const { return part_rates_; }
    // Up to `frames` frames into `out` (frames x channels floats); 0 at the end or on an error.
    virtual size_t Read(float* out, size_t frames) = 0;
    // Moves to frame `frame` (clamped to the length). False when the decoder cannot seek.
    virtual bool Seek(int64_t frame) = 0;

  protected:
    int rate_ = 0;
    int channels_ = 0;
    int64_t length_ = 0;
    std::vector<Speaker> speakers_;
    std::vector<PartRate> part_rates_;
};

enum class SoundFormat { kUnknown, kSndfile, kVorbis, kOpus, kMp3 };

// The format the first bytes of an image announce, past the ID3v2 tags that taggers put in front
// of any format (an image that starts with a tag and goes on with no other format is MP3).
SoundFormat DetectSoundFormat(const uint8_t* data, size_t size);

// The bytes of the ID3v2 tags an image starts with (each tag's header, its syncsafe size and its
// footer); 0 when it starts with none. At most `size`.
size_t LeadingId3Size(const uint8_t* data, size_t size);

// A decoder over `bytes` of one or two channels, or null when the image is no sound the
// decoders understand.
std::unique_ptr<Decoder> OpenDecoder(SoundBytes bytes);

// `decoder` as it is when it has one or two channels, else through a stereo down-mix.
std::unique_ptr<Decoder> MixedDownToStereo(std::unique_ptr<Decoder> decoder);

// True once the player was asked to stop (kit/system/stop_signal.h): a decoder's open or a
// whole decoding that can run long (a file of many chained links) gives up then, so that the
// game thread gets back to its frame loop, which shuts the game down.
bool OpenGivenUp();

// For tests: OpenGivenUp answers what `answer` says instead of the stop signal (null: the signal
// again), so that a stop can come at any step of an open.
void SetOpenGivenUpForTest(bool (*answer)());

std::unique_ptr<Decoder> OpenSndfileDecoder(SoundBytes bytes);
std::unique_ptr<Decoder> OpenVorbisDecoder(SoundBytes bytes);
std::unique_ptr<Decoder> OpenOpusDecoder(SoundBytes bytes);
std::unique_ptr<Decoder> OpenMp3Decoder(SoundBytes bytes);

// A whole file decoded to memory.
struct DecodedSound {
    int rate = 0;
    int channels = 0;
    std::vector<PartRate> part_rates;  // the decoder's
    std::vector<float> samples;        // interleaved
    int64_t frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
};

// Decodes the whole image; false when it cannot be opened. At most `max_frames` frames are
// kept, so a hostile length field cannot exhaust memory.
bool DecodeWholeSound(SoundBytes bytes, DecodedSound& out, int64_t max_frames = int64_t(1) << 28);

}  // namespace kit
