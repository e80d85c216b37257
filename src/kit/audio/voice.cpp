#include "kit/audio/voice.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

// Source frames read per step; also the size of the resampler's input buffer.
constexpr size_t kChunkFrames = 1024;
// Quality of the pitch resampler (0..10): 3 keeps aliasing out of hearing at a small cost.
constexpr int kResamplerQuality = 3;
// A loop that yields no frames this many times in a row ends the sound.
constexpr int kEmptyLoopLimit = 4;

}  // namespace

StreamRing::StreamRing(size_t frames, int channels)
    : buffer_(frames * size_t(channels)), capacity_frames_(frames), channels_(channels) {}

size_t StreamRing::Write(const float* data, size_t frames) {
    const size_t write = write_.load(std::memory_order_relaxed);
    const size_t read = read_.load(std::memory_order_acquire);
    const size_t n = std::min(frames, capacity_frames_ - (write - read));
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(&buffer_[((write + i) % capacity_frames_) * size_t(channels_)],
                    data + i * size_t(channels_), sizeof(float) * size_t(channels_));
    }
    write_.store(write + n, std::memory_order_release);
    return n;
}

size_t StreamRing::Read(float* data, size_t frames) {
    const size_t read = read_.load(std::memory_order_relaxed);
    const size_t write = write_.load(std::memory_order_acquire);
    const size_t n = std::min(frames, write - read);
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(data + i * size_t(channels_),
                    &buffer_[((read + i) % capacity_frames_) * size_t(channels_)],
                    sizeof(float) * size_t(channels_));
    }
    read_.store(read + n, std::memory_order_release);
    return n;
}

size_t StreamRing::Queued() const {
    return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}

Voice::Voice(std::shared_ptr<const SoundData> data, std::unique_ptr<Decoder> decoder,
             std::shared_ptr<VoiceStatus> status)
    : data_(std::move(data)), decoder_(std::move(decoder)), status_(std::move(status)) {
    rate_ = data_->rate;
    channels_ = data_->channels;
    length_ = data_->frames;
    in_buffer_.resize(kChunkFrames * 2);
    raw_.resize(kChunkFrames * size_t(std::max(channels_, 1)));
}

Voice::Voice(int rate, int channels, std::shared_ptr<StreamRing> ring,
             std::shared_ptr<VoiceStatus> status)
    : ring_(std::move(ring)), status_(std::move(status)), rate_(rate), channels_(channels) {
    in_buffer_.resize(kChunkFrames * 2);
    raw_.resize(kChunkFrames * size_t(std::max(channels_, 1)));
    playing_ = true;
}

Voice::~Voice() {
    if (resampler_ != nullptr) speex_resampler_destroy(resampler_);
}

void Voice::Play(PlayMode mode, bool from_start, uint32_t play) {
    mode_ = mode;
    play_ = play;
    playing_ = true;
    if (from_start) SetPosition(0);
}

void Voice::SetLoop(int64_t start, int64_t end) {
    loop_start_ = std::max<int64_t>(start, 0);
    loop_end_ = std::max<int64_t>(end, 0);
}

void Voice::SetPosition(int64_t frame) {
    frame = std::max<int64_t>(frame, 0);
    if (length_ > 0) frame = std::min(frame, length_);
    SeekSource(frame);
    ResetResampler();
    status_->position.store(position_, std::memory_order_relaxed);
}

void Voice::SeekSource(int64_t frame) {
    position_ = frame;
    if (decoder_ && !decoder_->Seek(frame)) position_ = length_;
}

void Voice::ResetResampler() {
    in_at_ = in_count_ = 0;
    if (resampler_ != nullptr) {
        speex_resampler_reset_mem(resampler_);
        speex_resampler_skip_zeros(resampler_);
    }
}

void Voice::Finish() {
    playing_ = false;
    status_->ended_play.store(play_, std::memory_order_release);
}

size_t Voice::ReadRaw(float* raw, size_t frames) {
    if (ring_) return ring_->Read(raw, frames);
    if (decoder_) return decoder_->Read(raw, frames);
    const int64_t left = data_->frames - position_;
    const size_t n = size_t(std::clamp<int64_t>(left, 0, int64_t(frames)));
    std::memcpy(raw, data_->pcm.data() + size_t(position_) * size_t(channels_),
                n * size_t(channels_) * sizeof(float));
    return n;
}

size_t Voice::ReadSource(float* stereo, size_t frames) {
    size_t done = 0;
    int empty_loops = 0;
    while (done < frames) {
        if (ring_) {
            const size_t got = ReadRaw(raw_.data(), std::min(frames - done, kChunkFrames));
            if (got == 0) break;  // a stream waits for more; it never ends by itself
            for (size_t i = 0; i < got; ++i) {
                const float* f = &raw_[i * size_t(channels_)];
                stereo[(done + i) * 2] = f[0];
                stereo[(done + i) * 2 + 1] = channels_ > 1 ? f[1] : f[0];
            }
            done += got;
            position_ += int64_t(got);
            continue;
        }
        const bool looping = mode_ == PlayMode::kLoop;
        int64_t end = length_ > 0 ? length_ : INT64_MAX;
        if (looping && loop_end_ > 0 && loop_end_ < end) end = loop_end_;
        if (position_ >= end) {
            if (!looping || ++empty_loops > kEmptyLoopLimit) break;
            SeekSource(loop_start_ < end ? loop_start_ : 0);
            continue;
        }
        const size_t want = size_t(
            std::min<int64_t>({int64_t(frames - done), end - position_, int64_t(kChunkFrames)}));
        const size_t got = ReadRaw(raw_.data(), want);
        if (got == 0) {
            // The decoder ended before the length it announced (or a length it did not know).
            if (length_ == 0 || position_ < length_) length_ = position_;
            if (!looping || ++empty_loops > kEmptyLoopLimit || length_ == 0) break;
            SeekSource(loop_start_ < length_ ? loop_start_ : 0);
            continue;
        }
        empty_loops = 0;
        for (size_t i = 0; i < got; ++i) {
            const float* f = &raw_[i * size_t(channels_)];
            stereo[(done + i) * 2] = f[0];
            stereo[(done + i) * 2 + 1] = channels_ > 1 ? f[1] : f[0];
        }
        done += got;
        position_ += int64_t(got);
    }
    return done;
}

size_t Voice::Produce(float* stereo, size_t frames, int out_rate) {
    const int in_rate = frequency_ > 0 ? frequency_ : rate_;
    if (resampler_ == nullptr && in_rate == out_rate) return ReadSource(stereo, frames);
    if (resampler_ == nullptr) {
        int error = 0;
        resampler_ = speex_resampler_init(2, spx_uint32_t(in_rate), spx_uint32_t(out_rate),
                                          kResamplerQuality, &error);
        if (resampler_ == nullptr) return 0;
        speex_resampler_skip_zeros(resampler_);
        resampler_in_rate_ = in_rate;
        resampler_out_rate_ = out_rate;
    } else if (in_rate != resampler_in_rate_ || out_rate != resampler_out_rate_) {
        speex_resampler_set_rate(resampler_, spx_uint32_t(in_rate), spx_uint32_t(out_rate));
        resampler_in_rate_ = in_rate;
        resampler_out_rate_ = out_rate;
    }
    size_t done = 0;
    while (done < frames) {
        if (in_at_ == in_count_) {
            in_at_ = 0;
            in_count_ = ReadSource(in_buffer_.data(), kChunkFrames);
            if (in_count_ == 0) break;
        }
        spx_uint32_t in_len = spx_uint32_t(in_count_ - in_at_);
        spx_uint32_t out_len = spx_uint32_t(frames - done);
        speex_resampler_process_interleaved_float(resampler_, in_buffer_.data() + in_at_ * 2,
                                                  &in_len, stereo + done * 2, &out_len);
        in_at_ += in_len;
        done += out_len;
        if (in_len == 0 && out_len == 0) break;
    }
    return done;
}

void Voice::MixInto(float* out, size_t frames, int out_rate, float* scratch) {
    if (!playing_) return;
    const size_t got = Produce(scratch, frames, out_rate);
    const float gain = gain_;
    if (gain != 0.0f) {
        for (size_t i = 0; i < got * 2; ++i) out[i] += scratch[i] * gain;
    }
    status_->position.store(position_, std::memory_order_relaxed);
    // A sound played once is over when its last frame was mixed.
    const bool at_end =
        mode_ == PlayMode::kOnce && length_ > 0 && position_ >= length_ && in_at_ == in_count_;
    if (!ring_ && (got < frames || at_end)) Finish();
}

}  // namespace kit
