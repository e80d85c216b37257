/*
 * Maps each channel of a sound to the speaker it feeds, in WAV order or in Vorbis order, and
 * builds a two-row gain matrix from such a speaker list. Apply sums each interleaved input frame's
 * channels, weighted by those gains, into one left and one right sample. DownmixDecoder builds one
 * from its source's speakers and feeds it chunks of frames.
 */
#include "kit/audio/downmix.h"

namespace kit {

namespace {

// 1/sqrt(2), a -3 dB amplitude gain; -6 dB is taken as 0.5.
constexpr float kMinus3dB = 0.70710678f;
constexpr float kMinus6dB = 0.5f;

struct Gains {
    float left;
    float right;
};

// The low-frequency channel gets zero on both sides, so it drops out of the mix.
Gains GainsFor(Speaker speaker) {
    switch (speaker) {
        case Speaker::kFrontLeft:
            return {1.0f, 0.0f};
        case Speaker::kFrontRight:
            return {0.0f, 1.0f};
        case Speaker::kCenter:
            return {kMinus3dB, kMinus3dB};
        case Speaker::kLowFrequency:
            return {0.0f, 0.0f};
        case Speaker::kSurroundLeft:
            return {kMinus3dB, 0.0f};
        case Speaker::kSurroundRight:
            return {0.0f, kMinus3dB};
        case Speaker::kBackCenter:
        case Speaker::kOther:
            return {kMinus6dB, kMinus6dB};
    }
    // An enum value outside the listed ones contributes silence.
    return {0.0f, 0.0f};
}

}  // namespace

std::vector<Speaker> WaveSpeakers(int channels) {
    using S = Speaker;
    switch (channels) {
        case 1:
            return {S::kCenter};
        case 2:
            return {S::kFrontLeft, S::kFrontRight};
        case 3:
            return {S::kFrontLeft, S::kFrontRight, S::kCenter};
        case 4:  // quadraphonic
            return {S::kFrontLeft, S::kFrontRight, S::kSurroundLeft, S::kSurroundRight};
        case 5:
            return {S::kFrontLeft, S::kFrontRight, S::kCenter, S::kSurroundLeft, S::kSurroundRight};
        case 6:
            return {S::kFrontLeft,    S::kFrontRight,   S::kCenter,
                    S::kLowFrequency, S::kSurroundLeft, S::kSurroundRight};
        case 7:
            return {S::kFrontLeft,  S::kFrontRight,   S::kCenter,       S::kLowFrequency,
                    S::kBackCenter, S::kSurroundLeft, S::kSurroundRight};
        // Back and side pairs both map to the surround speakers, so each side sums two channels at
        // -3 dB.
        case 8:
            return {S::kFrontLeft,    S::kFrontRight,    S::kCenter,       S::kLowFrequency,
                    S::kSurroundLeft, S::kSurroundRight, S::kSurroundLeft, S::kSurroundRight};
        default:
            break;
    }
    // Only counts above eight or below one reach this point. Zero or negative counts give an empty
    // list; larger counts give kOther for every channel.
    std::vector<Speaker> speakers(size_t(channels > 0 ? channels : 0), S::kOther);
    // Example: 10 channels give front left, front right, then eight kOther channels at 0.5 to each
    // side.
    if (channels > 2) speakers[0] = S::kFrontLeft, speakers[1] = S::kFrontRight;
    return speakers;
}

// Vorbis puts the centre second and the low-frequency channel last, unlike WAV.
std::vector<Speaker> VorbisSpeakers(int channels) {
    using S = Speaker;
    switch (channels) {
        case 3:
            return {S::kFrontLeft, S::kCenter, S::kFrontRight};
        case 4:
            return {S::kFrontLeft, S::kFrontRight, S::kSurroundLeft, S::kSurroundRight};
        case 5:
            return {S::kFrontLeft, S::kCenter, S::kFrontRight, S::kSurroundLeft, S::kSurroundRight};
        case 6:
            return {S::kFrontLeft,    S::kCenter,        S::kFrontRight,
                    S::kSurroundLeft, S::kSurroundRight, S::kLowFrequency};
        case 7:
            return {S::kFrontLeft,     S::kCenter,     S::kFrontRight,  S::kSurroundLeft,
                    S::kSurroundRight, S::kBackCenter, S::kLowFrequency};
        case 8:
            return {S::kFrontLeft,     S::kCenter,       S::kFrontRight,    S::kSurroundLeft,
                    S::kSurroundRight, S::kSurroundLeft, S::kSurroundRight, S::kLowFrequency};
        default:
            // One and two channels, and counts with no defined order, as in a WAV file.
            return WaveSpeakers(channels);
    }
}

// One gain pair per speaker; the list's length becomes channels(), the stride Apply steps by.
StereoDownmix::StereoDownmix(const std::vector<Speaker>& speakers) {
    for (Speaker speaker : speakers) {
        const Gains gains = GainsFor(speaker);
        left_.push_back(gains.left);
        right_.push_back(gains.right);
    }
}

void StereoDownmix::Apply(const float* in, size_t frames, float* out) const {
    const size_t channels = left_.size();
    for (size_t i = 0; i < frames; ++i, in += channels) {
        float left = 0.0f, right = 0.0f;
        for (size_t c = 0; c < channels; ++c) {
            left += in[c] * left_[c];
            right += in[c] * right_[c];
        }
        out[i * 2] = left;
        out[i * 2 + 1] = right;
    }
}

}  // namespace kit
