// Ogg Opus through libopusfile, from a file image in memory. Opus always decodes at 48 kHz.

#include <ogg/ogg.h>
#include <opus/opusfile.h>

#include <algorithm>
#include <vector>

#include "kit/audio/decoder.h"

namespace kit {

namespace {

// Where each link of a chained Ogg file starts: at a page that begins a stream after pages that
// did not. Pages are found as libopusfile finds them (libogg's sync, which checks each page's
// checksum and skips junk). Empty when the links are not laid end to end: a page of an earlier
// link's stream after a later link began, or a stream begun twice.
std::vector<size_t> OggLinkStarts(const uint8_t* data, size_t size) {
    std::vector<size_t> starts{0};
    std::vector<uint32_t> earlier;  // the streams of the links before the present one
    std::vector<uint32_t> present;
    bool laid_end_to_end = true;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = size > 0 ? ogg_sync_buffer(&sync, long(size)) : nullptr;
    if (buffer != nullptr) {
        std::copy(data, data + size, buffer);
        ogg_sync_wrote(&sync, long(size));
        size_t offset = 0;
        bool in_data = false;
        ogg_page page;
        for (long step; laid_end_to_end && (step = ogg_sync_pageseek(&sync, &page)) != 0;) {
            if (step < 0) {
                offset += size_t(-step);
                continue;
            }
            const uint32_t stream = uint32_t(ogg_page_serialno(&page));
            const bool begins = ogg_page_bos(&page) != 0;
            if (begins && in_data) {
                starts.push_back(offset);
                earlier.insert(earlier.end(), present.begin(), present.end());
                present.clear();
            }
            const auto in = [stream](const std::vector<uint32_t>& v) {
                return std::find(v.begin(), v.end(), stream) != v.end();
            };
            if (in(earlier) || (begins && in(present))) laid_end_to_end = false;
            if (begins) present.push_back(stream);
            in_data = !begins;
            offset += size_t(step);
        }
    }
    ogg_sync_clear(&sync);
    if (!laid_end_to_end) starts.clear();
    return starts;
}

// Whether libopusfile can open a chained file without losing memory. It refuses a chained file
// whose later link has a bad first timestamp, and then never frees that link's comments; a link
// opened alone is always freed. So a chained file goes to it whole only when its links are laid
// end to end and each opens alone (it then finds the same links and the same first timestamps).
bool OpensWhole(const SoundBytes& bytes) {
    const std::vector<size_t> starts = OggLinkStarts(bytes->data(), bytes->size());
    if (starts.size() < 2) return !starts.empty();
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes->size();
        int error = 0;
        OggOpusFile* link = op_open_memory(bytes->data() + starts[i], end - starts[i], &error);
        if (link == nullptr) return false;
        op_free(link);
    }
    return true;
}

class OpusDecoder final : public Decoder {
  public:
    bool Open(SoundBytes bytes) {
        bytes_ = std::move(bytes);
        if (!OpensWhole(bytes_)) return false;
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
