#pragma once

// Band-limited sample-rate conversion of a whole decoded sound, done once when it is loaded so
// that it plays at the output's rate without the images a short interpolation leaves (a
// 22.05 kHz effect's content near its top would otherwise come back mirrored above 11 kHz).
// The mixer's cheap interpolation stays for voices played at another pitch. The same filter
// converts a stream as it comes (the links of a chained file that change their rate).

#include <cstddef>
#include <cstdint>
#include <vector>

struct SpeexResamplerState_;

namespace kit {

// `samples` (interleaved, `channels` of 1 or 2) at `from_rate` as the same sound at `to_rate`:
// round(frames x to_rate / from_rate) frames, aligned with the input (frame i of the input
// falls at i x to_rate / from_rate of the output).
std::vector<float> ConvertRate(const std::vector<float>& samples, int channels, int from_rate,
                               int to_rate);

// Frame `frame` of a sound at `from_rate` counted at `to_rate`, rounded to the nearest.
int64_t FrameAtRate(int64_t frame, int from_rate, int to_rate);

// Interleaved frames converted as they come, aligned like ConvertRate's: the input's frame i
// falls at i x to_rate / from_rate of the output.
class RateStream {
  public:
    RateStream(int channels, int from_rate, int to_rate);
    ~RateStream();
    RateStream(const RateStream&) = delete;
    RateStream& operator=(const RateStream&) = delete;

    // Converts `frames` frames of `in` and appends what comes out to `out`.
    void Convert(const float* in, size_t frames, std::vector<float>& out);
    // Appends exactly `frames` more frames: what the filter still holds of the input, then
    // silence.
    void Finish(size_t frames, std::vector<float>& out);

  private:
    SpeexResamplerState_* state_ = nullptr;
    int channels_;
    int from_rate_;
    int to_rate_;
};

}  // namespace kit
