// Ogg Opus through libopusfile, from a file image in memory. Opus always decodes at 48 kHz.

#include <opus/opusfile.h>

#include <algorithm>
#include <vector>

#include "kit/audio/decoder.h"
#include "kit/audio/ogg_links.h"

namespace kit {

namespace {

constexpr size_t kNoLink = size_t(-1);

int ReadLink(void* source, unsigned char* out, int bytes) {
    return int(static_cast<OggLinkReader*>(source)->Read(out, size_t(std::max(bytes, 0))));
}

int SeekLink(void* source, opus_int64 offset, int whence) {
    return static_cast<OggLinkReader*>(source)->Seek(offset, whence) ? 0 : -1;
}

opus_int64 TellLink(void* source) {
    return static_cast<OggLinkReader*>(source)->Tell();
}

constexpr OpusFileCallbacks kLinkCallbacks{ReadLink, SeekLink, TellLink, nullptr};

// A chained file (files joined end to end, as authors make them with cat) is read link by link,
// each link opened alone. libopusfile could open the chain whole, but when it then refuses a
// later link (a bad first timestamp, say) it never frees that link's comments; a file of one
// link is always freed. Each link is shown only the pages of the Opus stream it plays.
//
// Every link is opened once at the open, for its length and channels, and let go of at once:
// one link is open at a time (the one being read), so that a file of many links holds a few
// numbers a link beside its bytes, not a decoder each.
class OpusDecoder final : public Decoder {
  public:
    bool Open(SoundBytes bytes) {
        bytes_ = std::move(bytes);
        ogg_ = FindOggLinks(bytes_->data(), bytes_->size());
        if (ogg_.links.empty()) return false;
        // The layout may change at every link: the file plays in stereo when any link has more
        // than one channel, and then every link is read through the stereo call, which spreads
        // a mono link over both sides and mixes any other layout down (the mixer plays one or
        // two channels).
        channels_ = 1;
        links_.reserve(ogg_.links.size());
        for (size_t i = 0; i < ogg_.links.size(); ++i) {
            if (i > 0 && OpenGivenUp()) return false;
            if (ogg_.links[i].codec != OggCodec::kOpus) return false;
            links_.push_back({length_, 0});
            OggOpusFile* file = OpenLink(i);
            if (file == nullptr) return false;
            const ogg_int64_t total = op_pcm_total(file, -1);
            links_.back().frames = total > 0 ? int64_t(total) : 0;
            length_ += links_.back().frames;
            const int channels = op_channel_count(file, -1);
            if (channels < 1 || channels > 8) return false;
            if (channels > 1) channels_ = 2;
        }
        // Reading starts at the first link.
        if (links_.size() > 1 && OpenLink(0) == nullptr) return false;
        rate_ = 48000;
        speakers_ = WaveSpeakers(channels_);
        return true;
    }
    ~OpusDecoder() override { CloseLink(); }
    size_t Read(float* out, size_t frames) override {
        size_t done = 0;
        int holes = 0;
        while (done < frames && current_ < links_.size()) {
            OggOpusFile* file = OpenLink(current_);
            if (file == nullptr) break;
            const int want = int(std::min<size_t>(frames - done, 5760)) * channels_;
            const int got = channels_ == 2 ? op_read_float_stereo(file, out + done * 2, want)
                                           : op_read_float(file, out + done, want, nullptr);
            if (got == OP_HOLE && ++holes < 8) continue;
            if (got < 0) break;
            if (got == 0) {
                // The next link, opened afresh, from its start.
                ++current_;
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
        // The link that holds the frame: the last that starts at or before it.
        const auto after =
            std::upper_bound(links_.begin() + 1, links_.end(), frame,
                             [](int64_t at, const Link& link) { return at < link.first; });
        const size_t link = size_t(after - links_.begin()) - 1;
        OggOpusFile* file = OpenLink(link);
        if (file == nullptr || op_pcm_seek(file, frame - links_[link].first) != 0) return false;
        current_ = link;
        return true;
    }

  private:
    struct Link {
        int64_t first;   // the chain's frame the link starts at
        int64_t frames;  // the link's own
    };

    // Link `link` opened, from its start when it was not open already; null when libopusfile
    // refuses it.
    OggOpusFile* OpenLink(size_t link) {
        if (open_link_ == link) return open_;
        CloseLink();
        reader_ = OggLinkReader(bytes_->data(), ogg_, link);
        int error = 0;
        open_ = op_open_callbacks(&reader_, &kLinkCallbacks, nullptr, 0, &error);
        if (open_ != nullptr) open_link_ = link;
        return open_;
    }
    void CloseLink() {
        if (open_ != nullptr) op_free(open_);
        open_ = nullptr;
        open_link_ = kNoLink;
    }

    SoundBytes bytes_;
    OggLinks ogg_;
    std::vector<Link> links_;
    size_t current_ = 0;
    OggLinkReader reader_;  // what the open link reads
    OggOpusFile* open_ = nullptr;
    size_t open_link_ = kNoLink;
};

}  // namespace

std::unique_ptr<Decoder> OpenOpusDecoder(SoundBytes bytes) {
    auto decoder = std::make_unique<OpusDecoder>();
    if (!decoder->Open(std::move(bytes))) return nullptr;
    return decoder;
}

}  // namespace kit
