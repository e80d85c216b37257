#pragma once

// Stereo down-mix of sounds with more than two channels. The mixer plays one or two channels,
// so a decoder or a stream with more hands its frames through a fixed matrix built from the
// speaker each channel feeds: front left and right go to their side at full level, the centre
// to both sides at -3 dB, surround (side and back) channels to their side at -3 dB, a back
// centre to both sides at -6 dB, and the low-frequency channel is left out. The matrix is not
// normalised, so a centre-only dialogue keeps its loudness (each side at 0.707).

#include <cstddef>
#include <vector>

namespace kit {

enum class Speaker {
    kFrontLeft,
    kFrontRight,
    kCenter,
    kLowFrequency,
    kSurroundLeft,   // side or back left
    kSurroundRight,  // side or back right
    kBackCenter,
    kOther,  // no usual speaker (an auxiliary or height channel): both sides at -6 dB
};

// The speakers of a WAV or FLAC file without a channel mask, and of interleaved PCM from a
// producer (the usual order: front left, front right, centre, low frequency, back left, back
// right, then sides).
std::vector<Speaker> WaveSpeakers(int channels);
// The speakers of a Vorbis stream (front left, centre, front right, then surrounds, low
// frequency last).
std::vector<Speaker> VorbisSpeakers(int channels);

class StereoDownmix {
  public:
    explicit StereoDownmix(const std::vector<Speaker>& speakers);
    int channels() const { return int(left_.size()); }
    // `frames` frames of channels() floats from `in` to stereo `out` (which may not overlap).
    void Apply(const float* in, size_t frames, float* out) const;

  private:
    std::vector<float> left_;
    std::vector<float> right_;
};

}  // namespace kit
