#pragma once

// Sampling one target row of a turned or scaled draw out of the source. Internal to kit/gfx.
//
// Positions are 16.16 fixed point in source pixels: sample i of the row reads around
// (u + i * du, v + i * dv). Samples beyond the source are clear; with bilinear sampling a
// sample needs its four neighbours, and those outside count as clear, so edges fade over one
// pixel.

#include <cstdint>

namespace kit {

struct SampleSource {
    const uint32_t* pixels;  // the source's top-left pixel
    int stride;              // in pixels
    int width, height;
    uint32_t alpha_or;  // 0xFF000000 draws every source pixel opaque, 0 keeps its alpha
};

// Bilinear, with 8-bit weights: each channel is (a * (256 - w) + b * w) >> 8, across first,
// then down. `wide` lets groups inside the source go four at a time (AVX2 processors only);
// the pixels are the same either way.
void SampleRowBilinear(uint32_t* out, int count, int64_t u, int64_t v, int64_t du, int64_t dv,
                       const SampleSource& source, bool wide);

void SampleRowNearest(uint32_t* out, int count, int64_t u, int64_t v, int64_t du, int64_t dv,
                      const SampleSource& source);

}  // namespace kit
