// Ogg Vorbis through libvorbisfile, from a file image in memory.

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "kit/audio/decoder.h"
#include "kit/audio/downmix.h"
#include "kit/audio/ogg_links.h"
#include "kit/audio/rate_convert.h"

namespace kit {

namespace {

// What libvorbisfile reads: the pages of one link.
struct LinkFile {
    OggLinkReader reader;
    bool opening = false;
};

size_t ReadBytes(void* out, size_t size, size_t count, void* user) {
    auto* file = static_cast<LinkFile*>(user);
    if (size == 0) return 0;
    // libvorbisfile's open reads the whole link; asked to stop, it is told of a read error
    // (nothing read, errno set), which ends the open as a failure.
    if (file->opening && OpenGivenUp()) {
        errno = EINTR;
        return 0;
    }
    const size_t left = file->reader.Size() - size_t(file->reader.Tell());
    const size_t items = std::min(count, left / size);
    return file->reader.Read(static_cast<uint8_t*>(out), items * size) / size;
}

int SeekTo(void* user, ogg_int64_t offset, int whence) {
    return static_cast<LinkFile*>(user)->reader.Seek(offset, whence) ? 0 : -1;
}

long Tell(void* user) {
    return long(static_cast<LinkFile*>(user)->reader.Tell());
}

// A chained file (several files joined end to end) is read link by link, each link opened alone
// by libvorbisfile over the pages of its Vorbis stream, one link open at a time: opened whole,
// the library keeps every link's setup (some 26 KB a link, unpacked) for the life of the file,
// and when it refuses a later link it loses the serial numbers it had gathered.
//
// Each link keeps its own rate and channels: the file plays at the highest rate of its links,
// and a link of a lower rate is converted as it is read; when the links' channel counts differ
// the file plays in stereo, a mono link on both sides and a larger layout mixed down by its
// speakers. A file whose links all have one layout plays in it.
class VorbisDecoder final : public Decoder {
  public:
    bool Open(SoundBytes bytes) {
        bytes_ = std::move(bytes);
        ogg_ = FindOggLinks(bytes_->data(), bytes_->size());
        if (ogg_.links.empty()) return false;
        links_.reserve(ogg_.links.size());
        bool one_layout = true;
        for (size_t i = 0; i < ogg_.links.size(); ++i) {
            if (i > 0 && OpenGivenUp()) return false;
            if (ogg_.links[i].codec != OggCodec::kVorbis || !OpenLink(i)) return false;
            const vorbis_info* info = ov_info(&vorbis_, -1);
            if (info == nullptr || !PlayableRate(info->rate) || info->channels < 1 ||
                info->channels > 8) {
                return false;
            }
            Link link;
            link.rate = int(info->rate);
            link.channels = info->channels;
            link.file_frames = std::max<ogg_int64_t>(ov_pcm_total(&vorbis_, -1), 0);
            links_.push_back(link);
            rate_ = std::max(rate_, link.rate);
            one_layout = one_layout && link.channels == links_[0].channels;
        }
        channels_ = one_layout ? links_[0].channels : 2;
        NoteLinkRates();
        int64_t at = 0;
        for (Link& link : links_) {
            link.first_frame = at;
            at += FrameAtRate(link.file_frames, link.rate, rate_);
        }
        length_ = at;
        speakers_ = one_layout ? VorbisSpeakers(channels_) : WaveSpeakers(channels_);
        chunk_.resize(kChunkFrames * size_t(channels_));
        return OpenLink(0);
    }
    ~VorbisDecoder() override { CloseLink(); }
    size_t Read(float* out, size_t frames) override {
        size_t done = 0;
        // A hole in the stream (OV_HOLE) is skipped; other errors end the sound.
        int holes = 0;
        while (done < frames) {
            if (TakeConverted(out, frames, done)) continue;
            if (open_link_ == kNoLink) break;
            if (link_ != open_link_) StartLink(open_link_);
            float** pcm = nullptr;
            int section = 0;
            const size_t ask = std::min(frames - done, kChunkFrames);
            const long got = ov_read_float(&vorbis_, &pcm, int(ask), &section);
            if (got == OV_HOLE && ++holes < 8) continue;
            if (got <= 0) {
                FinishLink();
                if (TakeConverted(out, frames, done)) continue;
                // The next link, opened afresh, from its start.
                const size_t next = open_link_ + 1;
                if (got == 0 && next < links_.size() && OpenLink(next)) continue;
                break;
            }
            float* to = converter_ ? chunk_.data() : out + done * size_t(channels_);
            Lay(pcm, size_t(got), to);
            link_read_ += got;
            if (converter_) {
                const size_t before = converted_.size();
                converter_->Convert(chunk_.data(), size_t(got), converted_);
                link_made_ += int64_t(converted_.size() - before) / channels_;
            } else {
                link_made_ += got;
                done += size_t(got);
            }
        }
        return done;
    }
    bool Seek(int64_t frame) override {
        frame = std::clamp<int64_t>(frame, 0, length_);
        converter_.reset();
        converted_.clear();
        taken_ = 0;
        link_ = kNoLink;
        // The link that holds the frame: the last that starts at or before it.
        const auto after =
            std::upper_bound(links_.begin() + 1, links_.end(), frame,
                             [](int64_t at, const Link& link) { return at < link.first_frame; });
        const size_t at = size_t(after - links_.begin()) - 1;
        const Link& link = links_[at];
        const int64_t within = std::clamp<int64_t>(
            FrameAtRate(frame - link.first_frame, rate_, link.rate), 0, link.file_frames);
        if (!OpenLink(at) || ov_pcm_seek(&vorbis_, within) != 0) return false;
        StartLink(at);
        link_read_ = within;
        link_made_ = frame - link.first_frame;
        return true;
    }

  private:
    static constexpr size_t kChunkFrames = 4096;
    static constexpr size_t kNoLink = size_t(-1);

    struct Link {
        int rate = 0;
        int channels = 0;
        int64_t file_frames = 0;  // at its own rate
        int64_t first_frame = 0;  // where it starts in what the decoder hands out
    };

    static bool PlayableRate(long rate) { return rate >= 1000 && rate <= 384000; }

    // A tag that a tagging tool wrote into a link counts that link's samples, whatever the rate
    // the file plays at.
    void NoteLinkRates() {
        for (size_t i = 0; i < links_.size(); ++i) {
            if (i == 0 || links_[i].rate != part_rates_.back().rate)
                part_rates_.push_back({i == 0 ? 0 : ogg_.links[i].begin, links_[i].rate});
        }
        if (part_rates_.size() == 1) part_rates_.clear();
    }

    // Link `link` opened by libvorbisfile, from its start when it was not open already; false
    // when the library refuses it.
    bool OpenLink(size_t link) {
        if (open_link_ == link) return true;
        CloseLink();
        file_.reader = OggLinkReader(bytes_->data(), ogg_, link);
        ov_callbacks callbacks{ReadBytes, SeekTo, nullptr, Tell};
        file_.opening = true;
        const int opened = ov_open_callbacks(&file_, &vorbis_, nullptr, 0, callbacks);
        file_.opening = false;
        if (opened != 0) return false;
        open_link_ = link;
        return true;
    }
    void CloseLink() {
        if (open_link_ != kNoLink) ov_clear(&vorbis_);
        open_link_ = kNoLink;
    }

    void StartLink(size_t link) {
        link_ = link;
        link_read_ = 0;
        link_made_ = 0;
        converter_.reset();
        downmix_.reset();
        const Link& at = links_[link];
        if (at.rate != rate_) converter_ = std::make_unique<RateStream>(channels_, at.rate, rate_);
        if (at.channels > channels_)
            downmix_ = std::make_unique<StereoDownmix>(VorbisSpeakers(at.channels));
    }

    // `frames` frames of the link being read, in the file's layout, interleaved into `to`.
    void Lay(float** pcm, size_t frames, float* to) {
        const int have = links_[link_].channels;
        if (downmix_) {
            laid_.resize(frames * size_t(have));
            for (size_t i = 0; i < frames; ++i) {
                for (int c = 0; c < have; ++c) laid_[i * size_t(have) + size_t(c)] = pcm[c][i];
            }
            downmix_->Apply(laid_.data(), frames, to);
            return;
        }
        for (size_t i = 0; i < frames; ++i) {
            for (int c = 0; c < channels_; ++c)
                to[i * size_t(channels_) + size_t(c)] = pcm[c < have ? c : 0][i];
        }
    }

    // The converted link's last frames, so that it hands out as many as its length says.
    void FinishLink() {
        if (!converter_) return;
        const int64_t due = FrameAtRate(link_read_, links_[link_].rate, rate_);
        if (due > link_made_) converter_->Finish(size_t(due - link_made_), converted_);
        link_made_ = std::max(due, link_made_);
        converter_.reset();
    }

    // Moves converted frames into `out`; false when none wait.
    bool TakeConverted(float* out, size_t frames, size_t& done) {
        const size_t waiting = converted_.size() / size_t(channels_) - taken_;
        if (waiting == 0) {
            converted_.clear();
            taken_ = 0;
            return false;
        }
        const size_t n = std::min(waiting, frames - done);
        std::memcpy(out + done * size_t(channels_), converted_.data() + taken_ * size_t(channels_),
                    n * size_t(channels_) * sizeof(float));
        taken_ += n;
        done += n;
        return true;
    }

    SoundBytes bytes_;
    OggLinks ogg_;
    LinkFile file_;
    OggVorbis_File vorbis_{};
    size_t open_link_ = kNoLink;
    std::vector<Link> links_;
    size_t link_ = kNoLink;  // the link read last
    int64_t link_read_ = 0;  // its frames read, at its own rate, from its start
    int64_t link_made_ = 0;  // its frames handed out or waiting, from its start
    std::unique_ptr<RateStream> converter_;
    std::unique_ptr<StereoDownmix> downmix_;  // a link of more channels than the file's
    std::vector<float> chunk_;
    std::vector<float> laid_;
    std::vector<float> converted_;
    size_t taken_ = 0;  // frames of `converted_` handed out
};

}  // namespace

std::unique_ptr<Decoder> OpenVorbisDecoder(SoundBytes bytes) {
    auto decoder = std::make_unique<VorbisDecoder>();
    if (!decoder->Open(std::move(bytes))) return nullptr;
    return decoder;
}

}  // namespace kit
