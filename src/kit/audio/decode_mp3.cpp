// MPEG audio (MP3) through libmpg123, from a file image in memory.

#include <mpg123.h>

#include <algorithm>
#include <cstring>

#include "kit/audio/decoder.h"

namespace kit {

namespace {

// The image in memory and a read offset, shared by the reader and seek callbacks.
struct MemoryFile {
    SoundBytes bytes;
    size_t position = 0;
};

mpg123_ssize_t ReadBytes(void* user, void* out, size_t count) {
    auto* file = static_cast<MemoryFile*>(user);
    // Copies what is left, up to `count`: with 100 bytes, position 90 and count 32, it copies 10.
    // At the end it returns 0.
    const size_t n = std::min(count, file->bytes->size() - file->position);
    std::memcpy(out, file->bytes->data() + file->position, n);
    file->position += n;
    return mpg123_ssize_t(n);
}

off_t SeekTo(void* user, off_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(user);
    const off_t size = off_t(file->bytes->size());
    off_t target = offset;
    if (whence == SEEK_CUR) target = off_t(file->position) + offset;
    if (whence == SEEK_END) target = size + offset;
    // A target outside the image fails with -1 and leaves the position as it was.
    if (target < 0 || target > size) return -1;
    file->position = size_t(target);
    return target;
}

class Mp3Decoder final : public Decoder {
  public:
    bool Open(SoundBytes bytes) {
        file_.bytes = std::move(bytes);
        int error = 0;
        handle_ = mpg123_new(nullptr, &error);
        if (handle_ == nullptr) return false;
        // Decoded samples are float, and the library prints nothing.
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0.0);
        mpg123_param(handle_, MPG123_RESYNC_LIMIT, 4096, 0.0);
        if (mpg123_replace_reader_handle(handle_, ReadBytes, SeekTo, nullptr) != MPG123_OK) {
            return false;
        }
        if (mpg123_open_handle(handle_, &file_) != MPG123_OK) return false;
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) return false;
        // Refuses rates below 1000 Hz and layouts of more than two channels.
        if (rate < 1000 || channels < 1 || channels > 2) return false;
        mpg123_format_none(handle_);
        // Output is locked to float32 at the stream's own format, so the frame size that Read
        // divides by stays fixed.
        mpg123_format(handle_, rate, channels, MPG123_ENC_FLOAT_32);
        rate_ = int(rate);
        channels_ = channels;
        speakers_ = WaveSpeakers(channels_);
        // Scanning the whole stream first makes mpg123_length give a real frame count; 0 means the
        // length is unknown.
        mpg123_scan(handle_);
        const off_t total = mpg123_length(handle_);
        length_ = total > 0 ? total : 0;
        return true;
    }
    ~Mp3Decoder() override {
        if (handle_ != nullptr) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }
    size_t Read(float* out, size_t frames) override {
        const size_t frame_bytes = sizeof(float) * size_t(channels_);
        size_t done = 0;
        int stalls = 0;
        while (done < frames) {
            size_t got = 0;
            const int result = mpg123_read(
                handle_, reinterpret_cast<unsigned char*>(out + done * size_t(channels_)),
                (frames - done) * frame_bytes, &got);
            done += got / frame_bytes;
            // After a format change the loop simply reads again.
            if (result == MPG123_NEW_FORMAT) continue;
            if (result != MPG123_OK || got == 0) {
                // A read that returns OK with no bytes is retried up to seven times; the eighth
                // such read, or any other result, ends the read.
                if (result == MPG123_OK && ++stalls < 8) continue;
                break;
            }
        }
        return done;
    }
    bool Seek(int64_t frame) override {
        // The frame is clamped only when the length is known.
        if (length_ > 0) frame = std::clamp<int64_t>(frame, 0, length_);
        return mpg123_seek(handle_, off_t(frame), SEEK_SET) >= 0;
    }

  private:
    MemoryFile file_;
    mpg123_handle* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<Decoder> OpenMp3Decoder(SoundBytes bytes) {
    auto decoder = std::make_unique<Mp3Decoder>();
    if (!decoder->Open(std::move(bytes))) return nullptr;
    return decoder;
}

}  // namespace kit
