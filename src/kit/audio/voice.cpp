#include "kit/audio/voice.h"

#include <algorithm>
#include <cstring>

#include "kit/audio/resample.h"

namespace kit {

namespace {

// Source frames converted per step when the source's channel layout is not the mixed one.
constexpr size_t kChunkFrames = 1024;
// Source frames the resampling window holds, besides the frames kept around it.
constexpr size_t kWindowFrames = 4096;
// Frames the cubic interpolation reads before and after the frame an output starts from.
constexpr size_t kHistory = 1;
constexpr size_t kLookahead = 2;
// A voice plays at most 64 times faster than the output rate (a frequency beyond is clamped).
constexpr uint64_t kMaxStep = 64 * kUnitStep;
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
    file_rate_ = data_->file_rate > 0 ? data_->file_rate : rate_;
    channels_ = std::max(data_->channels, 1);
    lanes_ = channels_ >= 2 ? 2 : 1;
    length_ = data_->frames;
    window_.resize((kHistory + kWindowFrames + kLookahead + 1) * size_t(lanes_));
    raw_.resize(kChunkFrames * size_t(channels_));
    // Decoders hand out one or two channels; decoded data of more is read in WAV order.
    if (channels_ > 2) downmix_ = std::make_unique<StereoDownmix>(WaveSpeakers(channels_));
    ClearWindow();
    if (decoder_ && data_->bytes) {
        rewind_ =
            std::make_shared<RewindJob>(data_->bytes, decoder_->channels(), OpenDecoder, nullptr);
    }
}

Voice::Voice(int rate, int channels, std::shared_ptr<StreamRing> ring,
             std::shared_ptr<VoiceStatus> status)
    : ring_(std::move(ring)),
      status_(std::move(status)),
      rate_(rate),
      file_rate_(rate),
      channels_(channels) {
    channels_ = std::max(channels_, 1);
    lanes_ = channels_ >= 2 ? 2 : 1;
    window_.resize((kHistory + kWindowFrames + kLookahead + 1) * size_t(lanes_));
    raw_.resize(kChunkFrames * size_t(channels_));
    // Producers hand frames over in the usual order of WAV files.
    if (channels_ > 2) downmix_ = std::make_unique<StereoDownmix>(WaveSpeakers(channels_));
    ClearWindow();
    playing_ = true;
}

Voice::~Voice() = default;

void Voice::Play(PlayMode mode, bool from_start, uint32_t play) {
    mode_ = mode;
    play_ = play;
    playing_ = true;
    rewind_failed_ = false;
    if (from_start) {
        SetPosition(0);
    } else if (source_ended_) {
        // The silence appended after the end must not play: a loop goes on from the source.
        ClearWindow();
    }
}

void Voice::SetLoop(int64_t start, int64_t end) {
    loop_start_ = std::max<int64_t>(start, 0);
    loop_end_ = std::max<int64_t>(end, 0);
}

void Voice::SetPosition(int64_t frame) {
    frame = std::max<int64_t>(frame, 0);
    if (length_ > 0) frame = std::min(frame, length_);
    SeekSource(frame);
    ClearWindow();
    status_->position.store(position_, std::memory_order_relaxed);
}

void Voice::SeekSource(int64_t frame) {
    position_ = frame;
    waiting_ = false;
    if (!decoder_) return;
    // A decoder the worker made ready for this frame is swapped in without a seek here: a seek
    // may fail only at the seam (a FLAC file cut short refuses once played past its cut), and a
    // failed one costs milliseconds.
    if (TakeReady(frame) || decoder_->Seek(frame)) return;
    // Some decoders cannot move back (GSM in WAV, a FLAC cut short): a fresh one over the same
    // bytes starts at the first frame, and the frames before `frame` are read and dropped.
    // Opening it costs little; reading far into the file costs more than a device's buffer lasts,
    // so with a worker that is the worker's.
    if (rewind_failed_ || !rewind_) {
        position_ = length_;
        return;
    }
    if (frame > 0 && rewind_->on_worker()) {
        waiting_ = true;
        rewind_frame_ = frame;
        TakeRewind();
        return;
    }
    int64_t reached = 0;
    std::unique_ptr<Decoder> fresh = rewind_->OpenAt(frame, reached);
    if (!fresh) {
        rewind_failed_ = true;
        position_ = length_;
        return;
    }
    decoder_ = std::move(fresh);
    position_ = reached;
}

bool Voice::TakeReady(int64_t frame) {
    if (!rewind_ || !rewind_->on_worker() || !rewind_->Answered() || rewind_->frame() != frame) {
        return false;
    }
    std::unique_ptr<Decoder> fresh;
    int64_t reached = 0;
    if (rewind_->Take(fresh, reached) != RewindJob::Answer::kDecoder) return false;
    decoder_ = std::move(fresh);
    position_ = reached;
    return true;
}

bool Voice::TakeRewind() {
    std::unique_ptr<Decoder> fresh;
    int64_t reached = 0;
    const RewindJob::Answer answer = rewind_->Take(fresh, reached);
    if (answer == RewindJob::Answer::kNone || rewind_->frame() != rewind_frame_) {
        // Nothing yet, or a decoder made ready for another frame (the loop moved meanwhile).
        rewind_->Ask(rewind_frame_);
        return false;
    }
    waiting_ = false;
    if (answer == RewindJob::Answer::kFailed) {
        rewind_failed_ = true;
        position_ = length_;
        return true;
    }
    decoder_ = std::move(fresh);
    position_ = reached;
    return true;
}

int64_t Voice::LoopEnd() const {
    const int64_t end = length_ > 0 ? length_ : INT64_MAX;
    return loop_end_ > 0 && loop_end_ < end ? loop_end_ : end;
}

int64_t Voice::LoopTarget() const {
    return loop_start_ < LoopEnd() ? loop_start_ : 0;
}

void Voice::PrepareLoop() {
    if (!rewind_ || !rewind_->on_worker() || waiting_ || rewind_failed_ ||
        mode_ != PlayMode::kLoop) {
        return;
    }
    // Whether the decoder will seek at the seam is known only there, so every seam has a decoder
    // made ready; one that seeks costs the worker an opening and a seek.
    const int64_t target = LoopTarget();
    if (rewind_->Answered() && rewind_->frame() != target) {
        std::unique_ptr<Decoder> stale;
        int64_t reached = 0;
        rewind_->Take(stale, reached);
    }
    rewind_->Ask(target);
}

void Voice::ClearWindow() {
    std::fill(window_.begin(), window_.begin() + ptrdiff_t(kHistory) * lanes_, 0.0f);
    at_ = count_ = kHistory;
    frac_ = 0;
    real_end_ = SIZE_MAX;
    source_ended_ = false;
}

void Voice::Finish() {
    playing_ = false;
    status_->ended_play.store(play_, std::memory_order_release);
}

size_t Voice::ReadRaw(float* raw, size_t frames) {
    if (ring_) return ring_->Read(raw, frames);
    if (decoder_) return decoder_->Read(raw, frames);
    // The frames held, whatever the announced length says: a sound that decoded to nothing
    // holds none (and no buffer to copy from).
    const int64_t held = int64_t(data_->pcm.size() / size_t(channels_));
    const int64_t left = std::min(data_->frames, held) - position_;
    const size_t n = size_t(std::clamp<int64_t>(left, 0, int64_t(frames)));
    if (n == 0) return 0;
    std::memcpy(raw, data_->pcm.data() + size_t(position_) * size_t(channels_),
                n * size_t(channels_) * sizeof(float));
    return n;
}

// Up to `frames` frames in the mixed layout: read straight in when the layouts agree, else
// through `raw_` and the stereo down-mix.
size_t Voice::ReadFrames(float* to, size_t frames) {
    if (channels_ == lanes_) return ReadRaw(to, frames);
    const size_t got = ReadRaw(raw_.data(), std::min(frames, kChunkFrames));
    downmix_->Apply(raw_.data(), got, to);
    return got;
}

size_t Voice::ReadSource(float* to, size_t frames) {
    const size_t lanes = size_t(lanes_);
    size_t done = 0;
    int empty_loops = 0;
    while (done < frames) {
        if (waiting_ && !TakeRewind()) break;  // silent until the worker's decoder is there
        if (ring_) {
            const size_t got = ReadFrames(to + done * lanes, frames - done);
            if (got == 0) break;  // a stream waits for more; it never ends by itself
            done += got;
            position_ += int64_t(got);
            continue;
        }
        const bool looping = mode_ == PlayMode::kLoop;
        const int64_t end = looping ? LoopEnd() : length_ > 0 ? length_ : INT64_MAX;
        if (position_ >= end) {
            if (!looping || ++empty_loops > kEmptyLoopLimit) break;
            SeekSource(LoopTarget());
            continue;
        }
        const size_t want = size_t(std::min<int64_t>(int64_t(frames - done), end - position_));
        const size_t got = ReadFrames(to + done * lanes, want);
        if (got == 0) {
            // The decoder ended before the length it announced (or a length it did not know).
            if (length_ == 0 || position_ < length_) length_ = position_;
            if (!looping || ++empty_loops > kEmptyLoopLimit || length_ == 0) break;
            SeekSource(LoopTarget());
            continue;
        }
        empty_loops = 0;
        done += got;
        position_ += int64_t(got);
    }
    return done;
}

size_t Voice::Fill(size_t outputs, uint64_t step, size_t lookahead) {
    const size_t lanes = size_t(lanes_);
    // Frames the window must hold for all the outputs asked for.
    size_t need = at_ + size_t((uint64_t(frac_) + step * (outputs - 1)) >> 32) + lookahead + 1;
    if (need > count_ && !source_ended_) {
        // Frames before the one kept ahead of `at_` go. A fast voice may have stepped past the
        // window's end: the source frames it stepped over are read and dropped.
        const size_t keep_from = at_ - kHistory;
        bool ended = false;
        if (keep_from >= count_) {
            for (size_t skip = keep_from - count_; skip > 0 && !ended;) {
                const size_t want = std::min(skip, kWindowFrames);
                const size_t got = ReadSource(window_.data(), want);
                ended = got < want;
                skip -= got;
            }
            count_ = 0;
        } else if (keep_from > 0) {
            std::memmove(window_.data(), window_.data() + keep_from * lanes,
                         (count_ - keep_from) * lanes * sizeof(float));
            count_ -= keep_from;
        }
        at_ = kHistory;
        need -= keep_from;
        if (!ended) {
            const size_t want = std::min(need, kHistory + kWindowFrames) - count_;
            const size_t got = ReadSource(window_.data() + count_ * lanes, want);
            count_ += got;
            ended = got < want;
        }
        if (ended && (ring_ || waiting_)) ended = false;  // a stream only waits for more
        if (!ring_ && mode_ == PlayMode::kOnce && length_ > 0 && position_ >= length_) ended = true;
        if (ended) {
            // Silence after the end, so the last frames interpolate towards zero.
            source_ended_ = true;
            real_end_ = count_;
            std::fill(window_.begin() + ptrdiff_t(count_ * lanes),
                      window_.begin() + ptrdiff_t((count_ + kLookahead + 1) * lanes), 0.0f);
            count_ += kLookahead + 1;
        }
    }
    // The last frame an output may start from.
    const size_t last = source_ended_ ? real_end_ : count_ - std::min(count_, lookahead);
    if (last <= at_) return 0;
    const uint64_t room = (uint64_t(last - 1 - at_) << 32) + (kUnitStep - 1) - frac_;
    return size_t(std::min<uint64_t>(outputs, room / step + 1));
}

void Voice::MixInto(float* out, size_t frames, int out_rate) {
    if (!playing_) return;
    PrepareLoop();
    out_rate = std::max(out_rate, 1);
    uint64_t step = 0;
    if (frequency_ <= 0 || frequency_ == file_rate_) {
        step = (uint64_t(std::max(rate_, 1)) << 32) / uint64_t(out_rate);
    } else if (rate_ == file_rate_) {
        step = (uint64_t(frequency_) << 32) / uint64_t(out_rate);
    } else {
        // Converted at load: the frequency asked for scales the converted frames' rate.
        step = uint64_t(double(frequency_) * double(rate_) / double(file_rate_) / double(out_rate) *
                        double(kUnitStep));
    }
    step = std::clamp<uint64_t>(step, 1, kMaxStep);
    if (step == kUnitStep && frac_ != 0) {
        // Back at the output's rate after a pitch change: the nearest source frame, so the
        // voice is copied again (a shift of under half a frame).
        if (frac_ >= kUnitStep / 2) ++at_;
        frac_ = 0;
    }
    const float gain = gain_;
    size_t done = 0;
    while (done < frames) {
        // At the output's own rate a voice is copied sample for sample.
        const bool copy = step == kUnitStep && frac_ == 0;
        const size_t n = Fill(frames - done, step, copy ? 0 : kLookahead);
        if (n == 0) break;
        float* to = out + done * 2;
        const float* base = window_.data() + at_ * size_t(lanes_);
        if (gain == 0.0f) {
            // Silent: only the position moves.
        } else if (copy) {
            (lanes_ == 1 ? MixCopyMono : MixCopyStereo)(to, base, n, gain);
        } else {
            (lanes_ == 1 ? MixCubicMono : MixCubicStereo)(to, base, frac_, step, n, gain);
        }
        const uint64_t moved = uint64_t(frac_) + step * n;
        at_ += size_t(moved >> 32);
        frac_ = uint32_t(moved);
        done += n;
    }
    status_->position.store(position_, std::memory_order_relaxed);
    // A sound played once is over when its last frame was mixed.
    if (!ring_ && !waiting_ && (done < frames || (source_ended_ && at_ >= real_end_))) Finish();
}

}  // namespace kit
