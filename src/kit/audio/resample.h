#pragma once

// The mixer's resampling kernels: a voice's source frames, read at a fixed-point position
// that moves by `step` a frame (32 bits of fraction: 1 << 32 is the source's own rate), are
// interpolated, scaled by the voice's gain and added into interleaved stereo output. A mono
// source is interpolated once and spread to both sides afterwards.
//
// Interpolation is cubic (Catmull-Rom over four frames), so every kernel reads one frame
// before and two frames after the frame an output starts from: `source` points at the frame
// the position counts from, and frames -1 .. (last position >> 32) + 2 must be readable.

#include <cstddef>
#include <cstdint>

namespace kit {

constexpr uint64_t kUnitStep = uint64_t(1) << 32;

// The frame a position falls in, and its fraction as 0..1.
inline size_t StepFrame(uint64_t position) {
    return size_t(position >> 32);
}

void MixCubicMono(float* out, const float* source, uint64_t position, uint64_t step, size_t n,
                  float gain);
void MixCubicStereo(float* out, const float* source, uint64_t position, uint64_t step, size_t n,
                    float gain);

// The source at the output's rate: frame i to output i.
void MixCopyMono(float* out, const float* source, size_t n, float gain);
void MixCopyStereo(float* out, const float* source, size_t n, float gain);

}  // namespace kit
