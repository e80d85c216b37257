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
// checksum and skips junk). Empty when the links are not laid end to end: a page of a stream
// that the present link did not begin, or a stream begun twice.
std::vector<size_t> OggLinkStarts(const uint8_t* data, size_t size) {
    std::vector<size_t> starts{0};
    std::vector<uint32_t> seen;     // every stream begun so far
    std::vector<uint32_t> present;  // the streams the present link began
    bool laid_end_to_end = size > 0;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = size > 0 ? ogg_sync_buffer(&sync, long(size)) : nullptr;
    if (buffer != nullptr) {
        std::copy(data, data + size, buffer);
        ogg_sync_wrote(&sync, long(size));
        size_t offset = 0;
        bool in_data = false;
        ogg_page page;
        const auto in = [](const std::vector<uint32_t>& streams, uint32_t stream) {
            return std::find(streams.begin(), streams.end(), stream) != streams.end();
        };
        for (long step; laid_end_to_end && (step = ogg_sync_pageseek(&sync, &page)) != 0;) {
            if (step < 0) {
                offset += size_t(-step);
                continue;
            }
            const uint32_t stream = uint32_t(ogg_page_serialno(&page));
            if (ogg_page_bos(&page) != 0) {
                if (in_data) {
                    starts.push_back(offset);
                    present.clear();
                }
                if (in(seen, stream)) laid_end_to_end = false;
                seen.push_back(stream);
                present.push_back(stream);
                in_data = false;
            } else {
                if (!in(present, stream)) laid_end_to_end = false;
                in_data = true;
            }
            offset += size_t(step);
        }
    }
    ogg_sync_clear(&sync);
    if (!laid_end_to_end) starts.clear();
    return starts;
}

// A chained file (files joined end to end, as authors make them with cat) is read link by link,
// each link opened alone. libopusfile could open the chain whole, but when it then refuses a
// later link (a bad first timestamp, say) it never frees that link's comments; a file of one
// link is always freed. A file whose links are not laid end to end is refused as damaged.
class OpusDecoder final : public Decoder {
  public:
    bool Open(SoundBytes bytes) {
        bytes_ = std::move(bytes);
        const std::vector<size_t> starts = OggLinkStarts(bytes_->data(), bytes_->size());
        if (starts.empty()) return false;
        // The layout may change at every link: the file plays in stereo when any link has more
        // than one channel, and then every link is read through the stereo call, which spreads
        // a mono link over both sides and mixes any other layout down (the mixer plays one or
        // two channels).
        channels_ = 1;
        for (size_t i = 0; i < starts.size(); ++i) {
            const size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes_->size();
            int error = 0;
            OggOpusFile* file = op_open_memory(bytes_->data() + starts[i], end - starts[i], &error);
            if (file == nullptr) return false;
            const ogg_int64_t total = op_pcm_total(file, -1);
            links_.push_back({file, length_, total > 0 ? int64_t(total) : 0});
            length_ += links_.back().frames;
            const int channels = op_channel_count(file, -1);
            if (channels < 1 || channels > 8) return false;
            if (channels > 1) channels_ = 2;
        }
        rate_ = 48000;
        speakers_ = WaveSpeakers(channels_);
        return true;
    }
    ~OpusDecoder() override {
        for (const Link& link : links_) op_free(link.file);
    }
    size_t Read(float* out, size_t frames) override {
        size_t done = 0;
        int holes = 0;
        while (done < frames && current_ < links_.size()) {
            OggOpusFile* file = links_[current_].file;
            const int want = int(std::min<size_t>(frames - done, 5760)) * channels_;
            const int got = channels_ == 2 ? op_read_float_stereo(file, out + done * 2, want)
                                           : op_read_float(file, out + done, want, nullptr);
            if (got == OP_HOLE && ++holes < 8) continue;
            if (got < 0) break;
            if (got == 0) {
                // The next link from its start, whatever an earlier seek left it at.
                if (++current_ < links_.size() && op_pcm_seek(links_[current_].file, 0) != 0) break;
                continue;
            }
            done += size_t(got);
        }
        return done;
    }
    bool Seek(int64_t frame) override {
        frame = std::clamp<int64_t>(frame, 0, length_);
        if (frame == length_ && length_ > 0) {
            // libopusfile refuses a seek to a link's very end: past every link, nothing is left.
            current_ = links_.size();
            return true;
        }
        size_t link = 0;
        while (link + 1 < links_.size() && frame >= links_[link + 1].first) ++link;
        if (op_pcm_seek(links_[link].file, frame - links_[link].first) != 0) return false;
        current_ = link;
        return true;
    }

  private:
    struct Link {
        OggOpusFile* file;
        int64_t first;   // the chain's frame the link starts at
        int64_t frames;  // the link's own
    };
    SoundBytes bytes_;
    std::vector<Link> links_;
    size_t current_ = 0;
};

}  // namespace

std::unique_ptr<Decoder> OpenOpusDecoder(SoundBytes bytes) {
    auto decoder = std::make_unique<OpusDecoder>();
    if (!decoder->Open(std::move(bytes))) return nullptr;
    return decoder;
}

}  // namespace kit
