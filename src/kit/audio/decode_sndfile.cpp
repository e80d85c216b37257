// WAV and the other containers libsndfile reads, from a file image in memory.

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "kit/audio/decoder.h"

namespace kit {

namespace {

// The image past the ID3v2 tags in front of it (libsndfile skips one tag, not a second one nor a
// footer), read as if alone.
struct MemoryFile {
    SoundBytes bytes;
    size_t begin = 0;
    sf_count_t position = 0;  // from `begin`
};

// The length counts only the part after the skipped tags, so libsndfile sees the image as if it
// began at `begin`.
sf_count_t GetLength(void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    return sf_count_t(file->bytes->size() - file->begin);
}

sf_count_t SeekTo(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t size = GetLength(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR) target = file->position + offset;
    if (whence == SEEK_END) target = size + offset;
    // Instead of failing, a seek out of range is clamped to the image: with a size of 100,
    // SEEK_END plus 10 lands on 100 and returns 100.
    file->position = std::clamp<sf_count_t>(target, 0, size);
    return file->position;
}

sf_count_t ReadBytes(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t size = GetLength(user);
    // Copies what is left, between 0 and `count` bytes. With a size of 100, position 95 and count
    // 10, it copies 5; a negative count copies nothing.
    const sf_count_t n =
        std::clamp<sf_count_t>(size - file->position, 0, std::max<sf_count_t>(count, 0));
    if (n > 0) std::memcpy(out, file->bytes->data() + file->begin + file->position, size_t(n));
    file->position += n;
    return n;
}

// The decoder only reads, so writes take nothing.
sf_count_t WriteNothing(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t Tell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

// Folds libsndfile's channel positions into the mixer's speakers: left and right of center count
// as front sides, side, rear and top positions as surround, and anything unknown as kOther.
Speaker SpeakerOf(int channel_map) {
    switch (channel_map) {
        case SF_CHANNEL_MAP_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
            return Speaker::kFrontLeft;
        case SF_CHANNEL_MAP_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
            return Speaker::kFrontRight;
        case SF_CHANNEL_MAP_MONO:
        case SF_CHANNEL_MAP_CENTER:
        case SF_CHANNEL_MAP_FRONT_CENTER:
            return Speaker::kCenter;
        case SF_CHANNEL_MAP_LFE:
            return Speaker::kLowFrequency;
        case SF_CHANNEL_MAP_REAR_LEFT:
        case SF_CHANNEL_MAP_SIDE_LEFT:
        case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
        case SF_CHANNEL_MAP_TOP_REAR_LEFT:
            return Speaker::kSurroundLeft;
        case SF_CHANNEL_MAP_REAR_RIGHT:
        case SF_CHANNEL_MAP_SIDE_RIGHT:
        case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
            return Speaker::kSurroundRight;
        case SF_CHANNEL_MAP_REAR_CENTER:
            return Speaker::kBackCenter;
        default:
            return Speaker::kOther;
    }
}

class SndfileDecoder final : public Decoder {
  public:
    bool Open(SoundBytes bytes) {
        file_.bytes = std::move(bytes);
        // The image as libsndfile sees it starts past the leading ID3v2 tags.
        file_.begin = LeadingId3Size(file_.bytes->data(), file_.bytes->size());
        SF_VIRTUAL_IO io{GetLength, SeekTo, ReadBytes, WriteNothing, Tell};
        SF_INFO info{};
        sndfile_ = sf_open_virtual(&io, SFM_READ, &info, &file_);
        if (sndfile_ == nullptr) return false;
        // Refuses a layout of more than 8 channels and rates outside 1000 to 384000 Hz.
        if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 ||
            info.samplerate > 384000) {
            return false;
        }
        rate_ = info.samplerate;
        channels_ = info.channels;
        // A stream written through a pipe has no total: libsndfile says so with the largest count.
        length_ = info.frames == SF_COUNT_MAX ? 0 : std::max<sf_count_t>(info.frames, 0);
        // The speakers a file's channel mask names, else the usual order of WAV files.
        std::vector<int> map(size_t(channels_), 0);
        if (sf_command(sndfile_, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                       int(map.size() * sizeof(int))) == SF_TRUE) {
            // Each channel in the file's map becomes one speaker, in channel order.
            for (int channel : map) speakers_.push_back(SpeakerOf(channel));
        } else {
            speakers_ = WaveSpeakers(channels_);
        }
        // Integer files are scaled to -1..1 exactly as they were written.
        sf_command(sndfile_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
        return true;
    }
    ~SndfileDecoder() override {
        if (sndfile_ != nullptr) sf_close(sndfile_);
    }
    size_t Read(float* out, size_t frames) override {
        const sf_count_t got = sf_readf_float(sndfile_, out, sf_count_t(frames));
        // Errors and the end of the stream both come back as 0 frames.
        return got > 0 ? size_t(got) : 0;
    }
    bool Seek(int64_t frame) override {
        // The frame is clamped only when the length is known; with a length of 0 it goes to
        // libsndfile unchanged.
        if (length_ > 0) frame = std::clamp<int64_t>(frame, 0, length_);
        return sf_seek(sndfile_, frame, SEEK_SET) >= 0;
    }

  private:
    MemoryFile file_;
    SNDFILE* sndfile_ = nullptr;
};

}  // namespace

// Returns null when libsndfile refuses the image or its format is out of range.
std::unique_ptr<Decoder> OpenSndfileDecoder(SoundBytes bytes) {
    auto decoder = std::make_unique<SndfileDecoder>();
    if (!decoder->Open(std::move(bytes))) return nullptr;
    return decoder;
}

}  // namespace kit
