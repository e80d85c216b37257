#pragma once

// Band-limited sample-rate conversion of a whole decoded sound, done once when it is loaded so
// that it plays at the output's rate without the images a short interpolation leaves (a
// 22.05 kHz effect's content near its top would otherwise come back mirrored above 11 kHz).
// The mixer's cheap interpolation stays for voices played at another pitch.

#include <cstdint>
#include <vector>

namespace kit {

// `samples` (interleaved, `channels` of 1 or 2) at `from_rate` as the same sound at `to_rate`:
// round(frames x to_rate / from_rate) frames, aligned with the input (frame i of the input
// falls at i x to_rate / from_rate of the output).
std::vector<float> ConvertRate(const std::vector<float>& samples, int channels, int from_rate,
                               int to_rate);

// Frame `frame` of a sound at `from_rate` counted at `to_rate`, rounded to the nearest.
int64_t FrameAtRate(int64_t frame, int from_rate, int to_rate);

}  // namespace kit
