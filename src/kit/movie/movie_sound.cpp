#include "kit/movie/movie_sound.h"

#include <algorithm>
#include <cmath>

#include "kit/audio/audio.h"

namespace kit {
namespace {

// Sound handed to the mixer ahead of what it plays (ms at normal speed): enough to cover a
// late frame or two, short enough that a game that stops calling Advance falls silent soon.
constexpr int kLeadMs = 200;
// Sound decoded ahead of the lead, so that a worker thread has it ready in time.
constexpr int kDecodeAheadMs = 300;
// How far the voice may run from the movie's clock before it is put back (ms of movie time);
// an output device that takes its sound in larger blocks widens it to one block.
constexpr int kToleranceMs = 20;
// Silence is pushed in blocks of this many frames.
constexpr size_t kSilenceBlock = 1024;

int FrequencyFor(int rate, double speed) {
    return speed == 1.0 ? -1 : int(std::lround(rate * speed));
}

}  // namespace

MovieSound::MovieSound(int rate, int channels)
    : rate_(rate), channels_(std::clamp(channels, 1, 2)), voice_(kNoSound) {}

MovieSound::~MovieSound() {
    CloseStreamVoice(voice_);
}

void MovieSound::Add(std::vector<float>& samples, int64_t first) {
    if (samples.empty()) return;
    // Sound that does not follow on from what is held replaces it (it comes after a seek).
    if (Held() > 0 && first != held_first_ + int64_t(Held())) {
        held_.clear();
        held_at_ = 0;
    }
    if (Held() == 0) {
        held_.clear();
        held_at_ = 0;
        held_first_ = first;
    }
    held_.insert(held_.end(), samples.begin(), samples.end());
    samples.clear();
}

void MovieSound::Clear() {
    CloseStreamVoice(voice_);
    voice_ = kNoSound;
    held_.clear();
    held_at_ = 0;
}

int64_t MovieSound::WantedAheadMs(double speed) {
    return int64_t(std::ceil(kLeadMs * std::max(speed, 1.0))) + kDecodeAheadMs;
}

void MovieSound::DropHeldBefore(int64_t frame) {
    if (frame <= held_first_) return;
    const size_t frames = size_t(std::min<int64_t>(frame - held_first_, int64_t(Held())));
    held_at_ += frames * size_t(channels_);
    held_first_ += int64_t(frames);
    // What was pushed goes once it is half of what is held.
    if (held_at_ > held_.size() / 2) {
        held_.erase(held_.begin(), held_.begin() + ptrdiff_t(held_at_));
        held_at_ = 0;
    }
}

size_t MovieSound::PushSilence(size_t frames) {
    static const std::vector<float> silence(kSilenceBlock * 2, 0.0f);
    size_t pushed = 0;
    while (pushed < frames) {
        const size_t taken =
            PushStreamSamples(voice_, silence.data(), std::min(frames - pushed, kSilenceBlock));
        if (taken == 0) break;
        pushed += taken;
    }
    return pushed;
}

void MovieSound::Pause() {
    if (voice_ != kNoSound) StopSound(voice_);
}

void MovieSound::SetSpeed(double speed) {
    // The movie's clock takes the new speed over the whole frame it is next moved on by, which
    // the voice has partly played at the old one: a new voice starts in step at the next pump.
    if (voice_ != kNoSound && speed != voice_speed_) {
        CloseStreamVoice(voice_);
        voice_ = kNoSound;
    }
}

void MovieSound::SetGain(double gain) {
    if (voice_ != kNoSound) SetStreamGain(voice_, gain);
}

void MovieSound::Play(double position_ms, double speed, double gain) {
    if (voice_ != kNoSound && IsSoundPlaying(voice_) < 0) voice_ = kNoSound;  // audio reset
    if (CurrentAudioOutput() == AudioOutputKind::kNone) {
        // Nothing would take the sound: it is dropped as it comes.
        Clear();
        return;
    }
    const int64_t now = std::llround(position_ms * rate_ / 1000.0);
    if (voice_ == kNoSound) {
        voice_ = OpenStreamVoice(rate_, channels_);
        if (voice_ == kNoSound) return;
        SetStreamGain(voice_, gain);
        SetSoundFrequency(voice_, FrequencyFor(rate_, speed));
        voice_speed_ = speed;
    }
    if (IsSoundPlaying(voice_) == 0) PlaySound(voice_, PlayMode::kLoop, false);

    size_t queued = StreamQueuedFrames(voice_);
    if (queued == 0) {
        // Fresh, or run dry: the voice goes on from the position.
        voice_next_ = now;
    } else {
        // The output device takes its sound a block at a time: just after it took one, the
        // voice is that block further on than what is heard; half a block on average.
        const int out_rate = std::max(OutputRate(), 1);
        const double block = double(OutputBufferFrames()) * rate_ * speed / out_rate;
        const double early = double(voice_next_ - int64_t(queued) - now) - block / 2;
        const double tolerance = std::max(rate_ * kToleranceMs / 1000.0, block);
        if (early > tolerance) {
            // Ahead of the picture: silence before what is still to come holds it back.
            queued += PushSilence(size_t(std::llround(early)));
        } else if (early < -tolerance) {
            // Behind: what the voice has not been given yet is skipped.
            voice_next_ += std::llround(-early);
        }
    }

    // What the voice played is not needed again; what it still holds is kept, so that a voice
    // opened anew (after a speed change) takes it up from the position.
    DropHeldBefore(std::min(now, voice_next_ - int64_t(queued)));

    const size_t lead = size_t(std::ceil(double(rate_) * kLeadMs / 1000 * std::max(speed, 1.0)));
    while (queued < lead && Held() > 0) {
        size_t pushed = 0;
        size_t wanted = 0;
        if (voice_next_ < held_first_) {
            // The sound starts later (or has a gap): silence until it does.
            wanted = std::min(size_t(held_first_ - voice_next_), lead - queued);
            pushed = PushSilence(wanted);
        } else {
            const size_t from = size_t(voice_next_ - held_first_);
            if (from >= Held()) break;  // not decoded yet
            wanted = std::min(Held() - from, lead - queued);
            pushed = PushStreamSamples(voice_, held_.data() + held_at_ + from * size_t(channels_),
                                       wanted);
        }
        voice_next_ += int64_t(pushed);
        queued += pushed;
        if (pushed < wanted) break;  // the voice is full
    }
}

}  // namespace kit
