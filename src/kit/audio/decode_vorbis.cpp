// Ogg Vorbis through libvorbisfile, from a file image in memory.

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "kit/audio/decoder.h"
#include "kit/audio/ogg_links.h"
#include "kit/audio/rate_convert.h"

namespace kit {

namespace {

// The bytes of one link (or of the whole file), read from `begin` to `end` as if alone.
struct MemoryFile {
    SoundBytes bytes;
    size_t begin = 0;
    size_t end = 0;
    size_t position = 0;  // from `begin`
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
    const size_t left = file->end - file->begin - file->position;
    const size_t items = std::min(count, left / size);
    std::memcpy(out, file->bytes->data() + file->begin + file->position, items * size);
    file->position += items * size;
    return items;
}

int SeekTo(void* user, ogg_int64_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(user);
    const ogg_int64_t size = ogg_int64_t(file->end - file->begin);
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
//
// A chain laid end to end is read link by link, each link opened alone by libvorbisfile over its
// own bytes, one link open at a time: opened whole, the library keeps every link's setup (some
// 26 KB a link, unpacked) for the life of the file, and when it refuses a later link it loses the
// serial numbers it had gathered. A file whose links are not laid end to end is opened whole, as
// one piece, and the library finds its links (its sections).
class VorbisDecoder final : public Decoder {
  public:
    bool Open(SoundBytes bytes) {
        bytes_ = std::move(bytes);
        std::vector<size_t> starts = OggLinkStarts(bytes_->data(), bytes_->size());
        if (starts.empty()) {
            if (OpenGivenUp()) return false;
            starts = {0};
        }
        links_.reserve(starts.size());
        int64_t at = 0;
        for (size_t i = 0; i < starts.size(); ++i) {
            if (i > 0 && OpenGivenUp()) return false;
            Link piece;
            piece.begin = starts[i];
            piece.end = i + 1 < starts.size() ? starts[i + 1] : bytes_->size();
            piece.piece_first = links_.size();
            if (!OpenPiece(piece)) return false;
            if (i == 0) {
                const vorbis_info* info = ov_info(&vorbis_, 0);
                if (info == nullptr || !PlayableRate(info->rate) || info->channels < 1 ||
                    info->channels > 8) {
                    return false;
                }
                rate_ = int(info->rate);
                channels_ = info->channels;
                speakers_ = VorbisSpeakers(channels_);
            }
            int64_t file_at = 0;
            const long sections = ov_streams(&vorbis_);
            for (long section = 0; section < sections; ++section) {
                Link link = piece;
                const vorbis_info* info = ov_info(&vorbis_, int(section));
                link.rate = info != nullptr && PlayableRate(info->rate) ? int(info->rate) : rate_;
                link.file_frames = std::max<ogg_int64_t>(ov_pcm_total(&vorbis_, int(section)), 0);
                link.first_file_frame = file_at;
                link.first_frame = at;
                file_at += link.file_frames;
                at += FrameAtRate(link.file_frames, link.rate, rate_);
                links_.push_back(link);
            }
            if (sections < 1) return false;
        }
        length_ = at;
        chunk_.resize(kChunkFrames * size_t(channels_));
        // Opened, the library may stand at a later section of a piece whose first one is short
        // (a few kilobytes): reading would start there, so the file starts where it starts.
        return OpenLink(0) && ov_pcm_seek(&vorbis_, 0) == 0;
    }
    ~VorbisDecoder() override { ClosePiece(); }
    size_t Read(float* out, size_t frames) override {
        size_t done = 0;
        // A hole in the stream (OV_HOLE) is skipped; other errors end the sound.
        int holes = 0;
        while (done < frames) {
            if (TakeConverted(out, frames, done)) continue;
            if (!opened_) break;
            float** pcm = nullptr;
            int section = 0;
            const size_t ask = std::min(frames - done, kChunkFrames);
            const long got = ov_read_float(&vorbis_, &pcm, int(ask), &section);
            if (got == OV_HOLE && ++holes < 8) continue;
            if (got <= 0) {
                FinishLink();
                if (TakeConverted(out, frames, done)) continue;
                // The next piece, opened afresh, from its start.
                const size_t next = NextPiece();
                if (got == 0 && next < links_.size() && OpenLink(next)) continue;
                break;
            }
            const int link = int(open_piece_) + section;
            if (link != link_) {
                FinishLink();
                StartLink(link);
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
        frame = std::clamp<int64_t>(frame, 0, length_);
        converter_.reset();
        converted_.clear();
        taken_ = 0;
        link_ = -1;
        // The link that holds the frame: the last that starts at or before it.
        const auto after =
            std::upper_bound(links_.begin() + 1, links_.end(), frame,
                             [](int64_t at, const Link& link) { return at < link.first_frame; });
        const size_t at = size_t(after - links_.begin()) - 1;
        const Link& link = links_[at];
        const int64_t within = std::clamp<int64_t>(
            FrameAtRate(frame - link.first_frame, rate_, link.rate), 0, link.file_frames);
        if (!OpenLink(at) || ov_pcm_seek(&vorbis_, link.first_file_frame + within) != 0)
            return false;
        StartLink(int(at));
        link_read_ = within;
        link_made_ = frame - link.first_frame;
        return true;
    }

  private:
    static constexpr size_t kChunkFrames = 4096;
    static constexpr size_t kNoPiece = size_t(-1);

    struct Link {
        size_t begin = 0;  // the bytes of the piece that holds it
        size_t end = 0;
        size_t piece_first = 0;  // the first link of that piece
        int rate = 0;
        int64_t file_frames = 0;       // at its own rate
        int64_t first_file_frame = 0;  // where it starts in its piece, at the links' own rates
        int64_t first_frame = 0;       // where it starts in what the decoder hands out
    };

    static bool PlayableRate(long rate) { return rate >= 1000 && rate <= 384000; }

    // libvorbisfile over the bytes of `piece`; false when it refuses them.
    bool OpenPiece(const Link& piece) {
        ClosePiece();
        file_.bytes = bytes_;
        file_.begin = piece.begin;
        file_.end = piece.end;
        file_.position = 0;
        ov_callbacks callbacks{ReadBytes, SeekTo, nullptr, Tell};
        file_.opening = true;
        const int opened = ov_open_callbacks(&file_, &vorbis_, nullptr, 0, callbacks);
        file_.opening = false;
        if (opened != 0) return false;
        opened_ = true;
        open_piece_ = piece.piece_first;
        return true;
    }
    // The piece of link `link`, opened from its start when it was not open already.
    bool OpenLink(size_t link) {
        if (opened_ && open_piece_ == links_[link].piece_first) return true;
        return OpenPiece(links_[link]);
    }
    void ClosePiece() {
        if (opened_) ov_clear(&vorbis_);
        opened_ = false;
        open_piece_ = kNoPiece;
    }
    // The first link of the piece after the open one, or the count of links.
    size_t NextPiece() const {
        size_t next = open_piece_ == kNoPiece ? links_.size() : open_piece_;
        while (next < links_.size() && links_[next].piece_first == open_piece_) ++next;
        return next;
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

    SoundBytes bytes_;
    MemoryFile file_;
    OggVorbis_File vorbis_{};
    bool opened_ = false;
    size_t open_piece_ = kNoPiece;  // the first link of the piece open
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
