// Ogg Vorbis through libvorbisfile, from a file image in memory.

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "kit/audio/decoder.h"

namespace kit {

namespace {

struct MemoryFile {
    SoundBytes bytes;
    size_t position = 0;
};

size_t ReadBytes(void* out, size_t size, size_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    if (size == 0) return 0;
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

class VorbisDecoder final : public Decoder {
  public:
    bool Open(SoundBytes bytes) {
        file_.bytes = std::move(bytes);
        ov_callbacks callbacks{ReadBytes, SeekTo, nullptr, Tell};
        if (ov_open_callbacks(&file_, &vorbis_, nullptr, 0, callbacks) != 0) return false;
        opened_ = true;
        const vorbis_info* info = ov_info(&vorbis_, -1);
        if (info == nullptr || info->channels < 1 || info->channels > 8 || info->rate < 1000 ||
            info->rate > 384000) {
            return false;
        }
        rate_ = int(info->rate);
        channels_ = info->channels;
        speakers_ = VorbisSpeakers(channels_);
        const ogg_int64_t total = ov_pcm_total(&vorbis_, -1);
        length_ = total > 0 ? total : 0;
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
            float** pcm = nullptr;
            int section = 0;
            const long got =
                ov_read_float(&vorbis_, &pcm, int(std::min<size_t>(frames - done, 4096)), &section);
            if (got == OV_HOLE && ++holes < 8) continue;
            if (got <= 0) break;
            // Chained streams may change their channel count; only the first channels count.
            const vorbis_info* info = ov_info(&vorbis_, -1);
            const int have = info ? info->channels : channels_;
            for (long i = 0; i < got; ++i) {
                for (int c = 0; c < channels_; ++c) {
                    out[(done + size_t(i)) * size_t(channels_) + size_t(c)] =
                        c < have ? pcm[c][i] : pcm[0][i];
                }
            }
            done += size_t(got);
        }
        return done;
    }
    bool Seek(int64_t frame) override {
        if (length_ > 0) frame = std::clamp<int64_t>(frame, 0, length_);
        return ov_pcm_seek(&vorbis_, frame) == 0;
    }

  private:
    MemoryFile file_;
    OggVorbis_File vorbis_{};
    bool opened_ = false;
};

}  // namespace

std::unique_ptr<Decoder> OpenVorbisDecoder(SoundBytes bytes) {
    auto decoder = std::make_unique<VorbisDecoder>();
    if (!decoder->Open(std::move(bytes))) return nullptr;
    return decoder;
}

}  // namespace kit
