/*
 * Opens a decoder for a sound image held in memory. It tells the format from the first bytes, past
 * any leading ID3v2 tags, and passes the image to the matching format opener; any result with more
 * than two channels is wrapped in a stereo down-mix. DecodeWholeSound reads such a decoder in
 * 4096-frame chunks into a DecodedSound and checks OpenGivenUp before each chunk. A function
 * pointer held atomically can stand in for the stop signal in that check.
 */
#include "kit/audio/decoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "kit/audio/ogg_links.h"
#include "kit/system/stop_signal.h"

namespace kit {

namespace {

// Null means OpenGivenUp asks the stop signal; set and read atomically.
std::atomic<bool (*)()> given_up_for_test{nullptr};

bool StartsWith(const uint8_t* data, size_t size, const char* magic) {
    const size_t n = std::strlen(magic);
    return size >= n && std::memcmp(data, magic, n) == 0;
}

// An MPEG audio frame header: 11 sync bits, a valid layer and bit-rate index.
bool IsMpegFrame(const uint8_t* data, size_t size) {
    // Byte 0 being 0xFF plus the top three bits of byte 1 are the 11 sync bits. The layer field's
    // 0, bit-rate index 15 and sample-rate index 3 are rejected. Example: FF FB 90 64 gives layer
    // 1, bit-rate 9 and sample-rate 0, so it is accepted.
    if (size < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return false;
    const int layer = (data[1] >> 1) & 3;
    const int bitrate = data[2] >> 4;
    const int sample_rate = (data[2] >> 2) & 3;
    return layer != 0 && bitrate != 15 && sample_rate != 3;
}

// A decoder of more than two channels read through a stereo down-mix.
class DownmixDecoder final : public Decoder {
  public:
    // source_ is declared before downmix_, so it already holds the moved decoder when downmix_
    // reads its speakers; reordering the members would break this.
    explicit DownmixDecoder(std::unique_ptr<Decoder> source)
        : source_(std::move(source)), downmix_(source_->speakers()) {
        rate_ = source_->rate();
        channels_ = 2;
        length_ = source_->length();
        speakers_ = {Speaker::kFrontLeft, Speaker::kFrontRight};
        part_rates_ = source_->part_rates();
        // Holds kChunkFrames frames at the source's full channel count.
        chunk_.resize(kChunkFrames * size_t(downmix_.channels()));
    }
    size_t Read(float* out, size_t frames) override {
        size_t done = 0;
        while (done < frames) {
            // Each pass asks for at most kChunkFrames frames, so the source never writes past
            // chunk_; every frame becomes two floats in `out`.
            const size_t got = source_->Read(chunk_.data(), std::min(frames - done, kChunkFrames));
            if (got == 0) break;
            downmix_.Apply(chunk_.data(), got, out + done * 2);
            done += got;
        }
        return done;
    }
    // The down-mix keeps rate and frame count, so frame positions pass through unchanged.
    bool Seek(int64_t frame) override { return source_->Seek(frame); }

  private:
    static constexpr size_t kChunkFrames = 1024;
    std::unique_ptr<Decoder> source_;
    StereoDownmix downmix_;
    std::vector<float> chunk_;
};

// Leaves the channel count as the format gives it; the stereo wrap happens in OpenDecoder.
std::unique_ptr<Decoder> OpenAnyChannels(const SoundBytes& bytes) {
    switch (DetectSoundFormat(bytes->data(), bytes->size())) {
        case SoundFormat::kSndfile:
            return OpenSndfileDecoder(bytes);
        case SoundFormat::kVorbis:
            return OpenVorbisDecoder(bytes);
        case SoundFormat::kOpus:
            return OpenOpusDecoder(bytes);
        case SoundFormat::kMp3:
            return OpenMp3Decoder(bytes);
        case SoundFormat::kUnknown:
            break;
    }
    // Headerless files: whatever libsndfile recognises, else MPEG audio after junk bytes.
    if (auto decoder = OpenSndfileDecoder(bytes)) return decoder;
    // Last try; its null passes up as "not a sound".
    return OpenMp3Decoder(bytes);
}

}  // namespace

std::unique_ptr<Decoder> MixedDownToStereo(std::unique_ptr<Decoder> decoder) {
    if (!decoder || decoder->channels() <= 2) return decoder;
    // StereoDownmix strides by its speaker count, so a speaker list whose size differs from the
    // channel count is refused with null.
    if (decoder->speakers().size() != size_t(decoder->channels())) return nullptr;
    return std::make_unique<DownmixDecoder>(std::move(decoder));
}

bool OpenGivenUp() {
    // A set test hook takes precedence over the stop signal.
    if (bool (*answer)() = given_up_for_test.load()) return answer();
    return StopSignal() != 0;
}

void SetOpenGivenUpForTest(bool (*answer)()) {
    given_up_for_test = answer;
}

// Each tag has a 10-byte header whose bytes 6..9 carry 7 size bits each. Example: 00 00 02 01
// gives a body of 257, so 267 bytes are skipped, or 277 when flag bit 0x10 of byte 5 adds a
// footer. Back-to-back tags are skipped in turn.
size_t LeadingId3Size(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (data != nullptr && size - at >= 10 && std::memcmp(data + at, "ID3", 3) == 0) {
        const uint8_t* header = data + at;
        // A size byte with its top bit set stops the scan, and the tags skipped so far are
        // returned.
        if ((header[6] | header[7] | header[8] | header[9]) & 0x80) break;  // not syncsafe
        const size_t body = size_t(header[6]) << 21 | size_t(header[7]) << 14 |
                            size_t(header[8]) << 7 | size_t(header[9]);
        const size_t footer = (header[5] & 0x10) != 0 ? 10 : 0;
        // Clamping keeps `at` at most `size`, so `size - at` never wraps.
        at += std::min(size - at, 10 + body + footer);
    }
    return at;
}

SoundFormat DetectSoundFormat(const uint8_t* data, size_t size) {
    // Four bytes is the least IsMpegFrame needs.
    if (data == nullptr || size < 4) return SoundFormat::kUnknown;
    if (const size_t tag = LeadingId3Size(data, size); tag > 0) {
        const SoundFormat after = DetectSoundFormat(data + tag, size - tag);
        // A tag followed by nothing recognisable counts as MP3.
        return after == SoundFormat::kUnknown ? SoundFormat::kMp3 : after;
    }
    if (StartsWith(data, size, "OggS")) {
        // Told by the stream its first link plays, however many pages of other streams come
        // before that stream's first page.
        return FirstOggLinkCodec(data, size) == OggCodec::kOpus ? SoundFormat::kOpus
                                                                : SoundFormat::kVorbis;
    }
    // Also catches an "ID3" whose size LeadingId3Size would not skip.
    if (StartsWith(data, size, "ID3") || IsMpegFrame(data, size)) return SoundFormat::kMp3;
    if (StartsWith(data, size, "RIFF") || StartsWith(data, size, "RIFX") ||
        StartsWith(data, size, "RF64") || StartsWith(data, size, "FORM") ||
        StartsWith(data, size, "fLaC") || StartsWith(data, size, ".snd")) {
        return SoundFormat::kSndfile;
    }
    return SoundFormat::kUnknown;
}

std::unique_ptr<Decoder> OpenDecoder(SoundBytes bytes) {
    if (!bytes || bytes->empty()) return nullptr;
    return MixedDownToStereo(OpenAnyChannels(bytes));
}

bool DecodeWholeSound(SoundBytes bytes, DecodedSound& out, int64_t max_frames) {
    std::unique_ptr<Decoder> decoder = OpenDecoder(std::move(bytes));
    if (!decoder) return false;
    out.rate = decoder->rate();
    out.channels = decoder->channels();
    out.part_rates = decoder->part_rates();
    out.samples.clear();
    const int64_t known = decoder->length();
    // Reserves only when the stated length fits under max_frames, so a huge length field allocates
    // nothing up front.
    if (known > 0 && known <= max_frames) out.samples.reserve(size_t(known) * size_t(out.channels));
    constexpr size_t kChunk = 4096;
    int64_t total = 0;
    while (total < max_frames) {
        // A stop returns false, leaving `out` with what was decoded so far.
        if (OpenGivenUp()) return false;
        const size_t at = out.samples.size();
        // The buffer grows by a full chunk, the decoder reads into the tail, and the buffer is
        // trimmed to the frames actually returned.
        out.samples.resize(at + kChunk * size_t(out.channels));
        const size_t got = decoder->Read(out.samples.data() + at, kChunk);
        out.samples.resize(at + got * size_t(out.channels));
        if (got == 0) break;
        total += int64_t(got);
    }
    // The limit is checked only before each chunk, so it can be overshot. Example: with max_frames
    // 5000, two chunks give 8192 frames, which are cut to 5000.
    if (total > max_frames) out.samples.resize(size_t(max_frames) * size_t(out.channels));
    out.samples.shrink_to_fit();
    return true;
}

}  // namespace kit
