// Ogg Opus through libopusfile, from a file image in memory. Opus always decodes at 48 kHz.

#include <opus/opusfile.h>

#include <algorithm>

#include "kit/audio/decoder.h"

namespace kit {

namespace {

class OpusDecoder final : public Decoder {
  public:
    bool Open(SoundBytes bytes) {
        bytes_ = std::move(bytes);
        int error = 0;
        opus_ = op_open_memory(bytes_->data(), bytes_->size(), &error);
        if (opus_ == nullptr) return false;
        // A chained file (files joined end to end) may change its layout at every link: it
        // plays in stereo when any link has more than one channel, and then every link is read
        // through the stereo call, which spreads a mono link over both sides and mixes any
        // other layout down. Stereo down-mix of any layout: the mixer plays one or two channels.
        const int links = op_link_count(opus_);
        channels_ = 1;
        for (int link = 0; link < links; ++link) {
            const int channels = op_channel_count(opus_, link);
            if (channels < 1 || channels > 8) return false;
            if (channels > 1) channels_ = 2;
        }
        rate_ = 48000;
        speakers_ = WaveSpeakers(channels_);
        const ogg_int64_t total = op_pcm_total(opus_, -1);
        length_ = total > 0 ? total : 0;
        return true;
    }
    ~OpusDecoder() override {
        if (opus_ != nullptr) op_free(opus_);
    }
    size_t Read(float* out, size_t frames) override {
        size_t done = 0;
        int holes = 0;
        while (done < frames) {
            const int want = int(std::min<size_t>(frames - done, 5760)) * channels_;
            const int got = channels_ == 2 ? op_read_float_stereo(opus_, out + done * 2, want)
                                           : op_read_float(opus_, out + done, want, nullptr);
            if (got == OP_HOLE && ++holes < 8) continue;
            if (got <= 0) break;
            done += size_t(got);
        }
        return done;
    }
    bool Seek(int64_t frame) override {
        if (length_ > 0) frame = std::clamp<int64_t>(frame, 0, length_);
        return op_pcm_seek(opus_, frame) == 0;
    }

  private:
    SoundBytes bytes_;
    OggOpusFile* opus_ = nullptr;
};

}  // namespace

std::unique_ptr<Decoder> OpenOpusDecoder(SoundBytes bytes) {
    auto decoder = std::make_unique<OpusDecoder>();
    if (!decoder->Open(std::move(bytes))) return nullptr;
    return decoder;
}

}  // namespace kit
