// Ogg Vorbis through libvorbisfile, from a file image in memory.

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "kit/audio/decoder.h"
#include "kit/audio/rate_convert.h"

namespace kit {

namespace {

struct MemoryFile {
    SoundBytes bytes;
    size_t position = 0;
    bool opening = false;
};

size_t ReadBytes(void* out, size_t size, size_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    if (size == 0) return 0;
    // libvorbisfile's open reads every link of a chain; asked to stop, it is told of a read
    // error (nothing read, errno set), which ends the open as a failure.
    if (file->opening && OpenGivenUp()) {
        errno = EINTR;
        return 0;
    }
    const size_t left = file->bytes->size() - file->position;
    const size_t items = std::min(count, left / size);
    std::memcpy(out, file->bytes->data() + file->position, items * size);
    file->position += items * size;
    return items;
}

int SeekTo(void* user, ogg_int64_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(user);
    const ogg_int64_t size = ogg_int64_t(file->bytes->size());
    ogg_int64_t target = offset;
    if (whence == SEEK_CUR) target = ogg_int64_t(file->position) + offset;
    if (whence == SEEK_END) target = size + offset;
    if (target < 0 || target > size) return -1;
    file->position = size_t(target);
    return 0;
}

long Tell(void* user) {
    return long(static_cast<MemoryFile*>(user)->position);
}

// A chained file (several files joined end to end) plays at its first link's rate and channel
// count: a link of another rate is converted as it is read, a link of other channels hands out
// its first channels (its first one for those it lacks).
class VorbisDecoder final : public Decoder {
  public:
    bool Open(SoundBytes bytes) {
        file_.bytes = std::move(bytes);
        ov_callbacks callbacks{ReadBytes, SeekTo, nullptr, Tell};
        file_.opening = true;
        const int opened = ov_open_callbacks(&file_, &vorbis_, nullptr, 0, callbacks);
        file_.opening = false;
        if (opened != 0) return false;
        opened_ = true;
        const vorbis_info* info = ov_info(&vorbis_, 0);
        if (info == nullptr || !PlayableRate(info->rate) || info->channels < 1 ||
            info->channels > 8) {
            return false;
        }
        rate_ = int(info->rate);
        channels_ = info->channels;
        speakers_ = VorbisSpeakers(channels_);
        ReadLinks();
        chunk_.resize(kChunkFrames * size_t(channels_));
        // Opened, the library may stand at a later link of a chain whose first link is short (a
        // few kilobytes): reading would start there, so the chain starts where it starts.
        if (links_.size() > 1 && ov_pcm_seek(&vorbis_, 0) != 0) return false;
        return true;
    }
    ~VorbisDecoder() override {
        if (opened_) ov_clear(&vorbis_);
    }
    size_t Read(float* out, size_t frames) override {
        size_t done = 0;
        // A hole in the stream (OV_HOLE) is skipped; other errors end the sound.
        int holes = 0;
        while (done < frames) {
            if (TakeConverted(out, frames, done)) continue;
            float** pcm = nullptr;
            int section = 0;
            const size_t ask = std::min(frames - done, kChunkFrames);
            const long got = ov_read_float(&vorbis_, &pcm, int(ask), &section);
            if (got == OV_HOLE && ++holes < 8) continue;
            if (got <= 0) {
                FinishLink();
                if (TakeConverted(out, frames, done)) continue;
                break;
            }
            if (section != link_) {
                FinishLink();
                StartLink(section);
            }
            const vorbis_info* info = ov_info(&vorbis_, -1);
            const int have = info ? info->channels : channels_;
            float* to = converter_ ? chunk_.data() : out + done * size_t(channels_);
            for (long i = 0; i < got; ++i) {
                for (int c = 0; c < channels_; ++c) {
                    to[size_t(i) * size_t(channels_) + size_t(c)] =
                        c < have ? pcm[c][i] : pcm[0][i];
                }
            }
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
        if (length_ > 0) frame = std::clamp<int64_t>(frame, 0, length_);
        converter_.reset();
        converted_.clear();
        taken_ = 0;
        link_ = -1;
        if (links_.empty()) return ov_pcm_seek(&vorbis_, frame) == 0;
        size_t at = 0;
        while (at + 1 < links_.size() && links_[at + 1].first_frame <= frame) ++at;
        const Link& link = links_[at];
        const int64_t within = std::clamp<int64_t>(
            FrameAtRate(frame - link.first_frame, rate_, link.rate), 0, link.file_frames);
        if (ov_pcm_seek(&vorbis_, link.first_file_frame + within) != 0) return false;
        StartLink(int(at));
        link_read_ = within;
        link_made_ = frame - link.first_frame;
        return true;
    }

  private:
    static constexpr size_t kChunkFrames = 4096;

    struct Link {
        int rate = 0;
        int64_t file_frames = 0;       // at its own rate
        int64_t first_file_frame = 0;  // where it starts in the file, at the links' own rates
        int64_t first_frame = 0;       // where it starts in what the decoder hands out
    };

    static bool PlayableRate(long rate) { return rate >= 1000 && rate <= 384000; }

    void ReadLinks() {
        const long count = ov_streams(&vorbis_);
        int64_t file_at = 0;
        int64_t at = 0;
        for (long i = 0; i < count; ++i) {
            const vorbis_info* info = ov_info(&vorbis_, int(i));
            Link link;
            link.rate = info != nullptr && PlayableRate(info->rate) ? int(info->rate) : rate_;
            link.file_frames = std::max<ogg_int64_t>(ov_pcm_total(&vorbis_, int(i)), 0);
            link.first_file_frame = file_at;
            link.first_frame = at;
            file_at += link.file_frames;
            at += FrameAtRate(link.file_frames, link.rate, rate_);
            links_.push_back(link);
        }
        length_ = at;
    }

    void StartLink(int section) {
        link_ = section;
        link_read_ = 0;
        link_made_ = 0;
        converter_.reset();
        if (section < 0 || size_t(section) >= links_.size()) return;
        const int rate = links_[size_t(section)].rate;
        if (rate != rate_) converter_ = std::make_unique<RateStream>(channels_, rate, rate_);
    }

    // The converted link's last frames, so that it hands out as many as its length says.
    void FinishLink() {
        if (!converter_) return;
        const int64_t due = FrameAtRate(link_read_, links_[size_t(link_)].rate, rate_);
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

    MemoryFile file_;
    OggVorbis_File vorbis_{};
    bool opened_ = false;
    std::vector<Link> links_;
    int link_ = -1;          // the link read last
    int64_t link_read_ = 0;  // its frames read, at its own rate, from its start
    int64_t link_made_ = 0;  // its frames handed out or waiting, from its start
    std::unique_ptr<RateStream> converter_;
    std::vector<float> chunk_;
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
