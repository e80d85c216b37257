#pragma once

// A movie's sound on its way to a stream voice of the mixer, kept in step with the movie's
// clock. Decoded sound is held on the movie's time line (frame n at the track's rate is movie
// time n / rate) and handed to the voice a little ahead of what it plays. At every pump the
// sample the voice will play next is compared with the movie's position: a voice that ran dry
// starts again at the position, and one that drifted (the output device's clock runs apart
// from the game's) is put back by skipping sound or holding it back with silence. So the sound
// mixed after the movie reached a position starts with the movie's sound at that position.
//
// Used on the game thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

class MovieSound {
  public:
    MovieSound(int rate, int channels);
    ~MovieSound();
    MovieSound(const MovieSound&) = delete;
    MovieSound& operator=(const MovieSound&) = delete;

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Decoded sound from time-line frame `first` on, moved out of `samples`.
    void Add(std::vector<float>& samples, int64_t first);
    // The sound held and queued for another position goes, with the voice (a seek).
    void Clear();
    // How far ahead of the position the decoder should have sound ready (ms of movie time).
    static int64_t WantedAheadMs(double speed);
    // The movie plays at `position_ms` at `speed` (above 0): keeps the voice fed and in step.
    void Play(double position_ms, double speed, double gain);
    // The movie is paused: the voice stops where it is.
    void Pause();
    void SetSpeed(double speed);
    void SetGain(double gain);

  private:
    // The frames of silence the voice took.
    size_t PushSilence(size_t frames);
    size_t Held() const { return (held_.size() - held_at_) / size_t(channels_); }
    void DropHeldBefore(int64_t frame);

    int rate_;
    int channels_;
    int32_t voice_;
    double voice_speed_ = 1.0;
    // Time-line frame of the next sample pushed into the voice.
    int64_t voice_next_ = 0;
    // Decoded sound from what the voice plays now on: interleaved, from `held_at_` on,
    // starting at time-line frame `held_first_`.
    std::vector<float> held_;
    size_t held_at_ = 0;
    int64_t held_first_ = 0;
};

}  // namespace kit
