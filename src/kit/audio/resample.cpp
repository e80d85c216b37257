/*
 * Mixes n output frames of one voice into interleaved stereo `out`: each output reads the source
 * at a 32.32 fixed-point position, interpolates it with Catmull-Rom (or copies frame i when rates
 * match), scales it by `gain` and adds it to what `out` already holds. With SSE2, a vector loop
 * handles four mono outputs or two stereo outputs per pass and keeps the positions' fractions in
 * 32-bit lanes. A scalar loop then finishes the rest from the position the vector loop reached, so
 * results match whichever path ran.
 */
#include "kit/audio/resample.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace kit {

namespace {

// Shifting the low 32 bits right by one makes them fit a positive int32 for the float conversion;
// times 2^-31 gives 0..1. Example: low bits 0x80000000 become 2^30, which gives 0.5.
inline float Fraction(uint64_t position) {
    return float(int32_t(uint32_t(position) >> 1)) * (1.0f / 2147483648.0f);
}

// Catmull-Rom through xm1, x0, x1, x2 at t (0..1) past x0.
inline float Cubic(float xm1, float x0, float x1, float x2, float t) {
    // The polynomial is in Horner form: t = 0 gives x0, and a + b + c adds up to x1 - x0, so t = 1
    // gives x1.
    const float a = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    const float b = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c = 0.5f * (x1 - xm1);
    return ((a * t + b) * t + c) * t + x0;
}

#if defined(__SSE2__)
inline __m128 Cubic4(__m128 xm1, __m128 x0, __m128 x1, __m128 x2, __m128 t) {
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 a = _mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(x2, xm1)),
                                _mm_mul_ps(_mm_set1_ps(1.5f), _mm_sub_ps(x0, x1)));
    // Same b as Cubic, with 2 x1 written as x1 + x1.
    const __m128 b = _mm_sub_ps(
        _mm_add_ps(_mm_sub_ps(xm1, _mm_mul_ps(_mm_set1_ps(2.5f), x0)), _mm_add_ps(x1, x1)),
        _mm_mul_ps(half, x2));
    const __m128 c = _mm_mul_ps(half, _mm_sub_ps(x1, xm1));
    __m128 y = _mm_add_ps(_mm_mul_ps(a, t), b);
    y = _mm_add_ps(_mm_mul_ps(y, t), c);
    return _mm_add_ps(_mm_mul_ps(y, t), x0);
}

// The fractions of four positions as 0..1: the low 32 bits, which wrap as the positions do.
inline __m128 Fractions(__m128i low_bits) {
    return _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(low_bits, 1)),
                      _mm_set1_ps(1.0f / 2147483648.0f));
}

inline __m128i LowBits(uint64_t p0, uint64_t p1, uint64_t p2, uint64_t p3) {
    // _mm_set_epi32 takes the highest lane first, so p0 lands in lane 0.
    return _mm_set_epi32(int32_t(uint32_t(p3)), int32_t(uint32_t(p2)), int32_t(uint32_t(p1)),
                         int32_t(uint32_t(p0)));
}
#endif

}  // namespace

void MixCubicMono(float* out, const float* source, uint64_t position, uint64_t step, size_t n,
                  float gain) {
    size_t i = 0;
#if defined(__SSE2__)
    // Four outputs at a time: each one's four frames are one unaligned load, and a transpose
    // turns the four loads into the four taps of all four outputs.
    const __m128 g = _mm_set1_ps(gain);
    __m128i fractions =
        LowBits(position, position + step, position + 2 * step, position + 3 * step);
    // Only the low 32 bits of a sum depend only on the low 32 bits of its terms, so each lane
    // stays equal to its position's fraction as positions advance by 4 x step.
    const __m128i fractions_step = _mm_set1_epi32(int32_t(uint32_t(4 * step)));
    for (; i + 4 <= n; i += 4) {
        const uint64_t p0 = position, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step;
        position = p3 + step;
        // Each load holds frames -1..2 of one output; after the transpose, each register holds one
        // tap for all four outputs.
        __m128 xm1 = _mm_loadu_ps(source + StepFrame(p0) - 1);
        __m128 x0 = _mm_loadu_ps(source + StepFrame(p1) - 1);
        __m128 x1 = _mm_loadu_ps(source + StepFrame(p2) - 1);
        __m128 x2 = _mm_loadu_ps(source + StepFrame(p3) - 1);
        _MM_TRANSPOSE4_PS(xm1, x0, x1, x2);
        const __m128 y = _mm_mul_ps(Cubic4(xm1, x0, x1, x2, Fractions(fractions)), g);
        fractions = _mm_add_epi32(fractions, fractions_step);
        float* to = out + 2 * i;
        // unpacklo gives y0 y0 y1 y1, the left and right of outputs i and i+1; unpackhi covers i+2
        // and i+3.
        _mm_storeu_ps(to, _mm_add_ps(_mm_loadu_ps(to), _mm_unpacklo_ps(y, y)));
        _mm_storeu_ps(to + 4, _mm_add_ps(_mm_loadu_ps(to + 4), _mm_unpackhi_ps(y, y)));
    }
#endif
    for (; i < n; ++i, position += step) {
        const float* p = source + StepFrame(position);
        const float y = Cubic(p[-1], p[0], p[1], p[2], Fraction(position)) * gain;
        out[2 * i] += y;
        out[2 * i + 1] += y;
    }
}

void MixCubicStereo(float* out, const float* source, uint64_t position, uint64_t step, size_t n,
                    float gain) {
    size_t i = 0;
#if defined(__SSE2__)
    // Two outputs at a time, both sides in one vector: [left, right, left, right].
    const __m128 g = _mm_set1_ps(gain);
    // Left and right of one output share a fraction, so each position fills two lanes.
    __m128i fractions = LowBits(position, position, position + step, position + step);
    const __m128i fractions_step = _mm_set1_epi32(int32_t(uint32_t(2 * step)));
    for (; i + 2 <= n; i += 2) {
        const uint64_t p0 = position, p1 = p0 + step;
        position = p1 + step;
        const float* s0 = source + 2 * StepFrame(p0);
        const float* s1 = source + 2 * StepFrame(p1);
        // a holds frames -1 and 0 of one output, b holds frames 1 and 2; movelh and movehl pair
        // the two outputs' halves into [L, R, L, R] per tap.
        const __m128 a0 = _mm_loadu_ps(s0 - 2), b0 = _mm_loadu_ps(s0 + 2);
        const __m128 a1 = _mm_loadu_ps(s1 - 2), b1 = _mm_loadu_ps(s1 + 2);
        const __m128 xm1 = _mm_movelh_ps(a0, a1);
        const __m128 x0 = _mm_movehl_ps(a1, a0);
        const __m128 x1 = _mm_movelh_ps(b0, b1);
        const __m128 x2 = _mm_movehl_ps(b1, b0);
        const __m128 y = _mm_mul_ps(Cubic4(xm1, x0, x1, x2, Fractions(fractions)), g);
        fractions = _mm_add_epi32(fractions, fractions_step);
        _mm_storeu_ps(out + 2 * i, _mm_add_ps(_mm_loadu_ps(out + 2 * i), y));
    }
#endif
    for (; i < n; ++i, position += step) {
        const float* p = source + 2 * StepFrame(position);
        const float t = Fraction(position);
        // Frames are two floats apart: even offsets are left, odd offsets are right.
        out[2 * i] += Cubic(p[-2], p[0], p[2], p[4], t) * gain;
        out[2 * i + 1] += Cubic(p[-1], p[1], p[3], p[5], t) * gain;
    }
}

void MixCopyMono(float* out, const float* source, size_t n, float gain) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 g = _mm_set1_ps(gain);
    for (; i + 4 <= n; i += 4) {
        const __m128 y = _mm_mul_ps(_mm_loadu_ps(source + i), g);
        float* to = out + 2 * i;
        _mm_storeu_ps(to, _mm_add_ps(_mm_loadu_ps(to), _mm_unpacklo_ps(y, y)));
        _mm_storeu_ps(to + 4, _mm_add_ps(_mm_loadu_ps(to + 4), _mm_unpackhi_ps(y, y)));
    }
#endif
    for (; i < n; ++i) {
        const float y = source[i] * gain;
        out[2 * i] += y;
        out[2 * i + 1] += y;
    }
}

void MixCopyStereo(float* out, const float* source, size_t n, float gain) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 g = _mm_set1_ps(gain);
    // Both sides are added alike, so the 2n floats are mixed as one flat array.
    for (; i + 4 <= 2 * n; i += 4) {
        _mm_storeu_ps(out + i,
                      _mm_add_ps(_mm_loadu_ps(out + i), _mm_mul_ps(_mm_loadu_ps(source + i), g)));
    }
#endif
    for (; i < 2 * n; ++i) out[i] += source[i] * gain;
}

}  // namespace kit
