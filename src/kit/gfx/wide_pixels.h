#pragma once

// Pixel arithmetic on eight a8r8g8b8 words at once (AVX2), shared by the wide row routines.
// Internal to kit/gfx; include only from code compiled for, or guarded by, AVX2.
//
// A word is split into two halves of 16-bit lanes: `rb` (x & 0x00FF00FF: blue low, red high)
// and `ag` (x >> 8 per lane: green low, alpha high). Each channel then sits alone in a 16-bit
// lane, and neither unpacking nor packing is needed.

#include <immintrin.h>

#include <array>
#include <cstdint>

#define KIT_AVX2 __attribute__((target("avx2"), always_inline)) inline

namespace kit::wide {

// For each opacity m, the factor f for which the rounding multiply (c * f + 2^14) >> 15 gives
// exactly round(c * m / 255) for every channel c in 0..255: one multiply per lane where the
// plain product and the division by 255 take three operations. Each c bounds f to an interval;
// the table keeps the lowest f in all of them (the tests check every m and c).
constexpr std::array<int16_t, 256> MakeOpacityFactors() {
    std::array<int16_t, 256> factors{};
    for (int32_t m = 0; m < 256; ++m) {
        int32_t lowest = 0;
        for (int32_t c = 1; c < 256; ++c) {
            const int32_t t = c * m + 128;
            const int32_t wanted = (t + (t >> 8)) >> 8;
            // wanted * 32768 - 16384 <= c * f
            const int32_t bound = wanted * 32768 - 16384;
            const int32_t at_least = bound <= 0 ? 0 : (bound + c - 1) / c;
            if (at_least > lowest) lowest = at_least;
        }
        factors[size_t(m)] = static_cast<int16_t>(lowest);
    }
    return factors;
}
inline constexpr std::array<int16_t, 256> kOpacityFactors = MakeOpacityFactors();

// The factor by which source-over scales the target under a source pixel of alpha a, in both
// 16-bit lanes of the pixel: that of the opacity 255 - a, except that a clear pixel's is 0x7FFF
// (as exact: it keeps every channel). A group of factors thus tells by one bit test whether it is
// all opaque (every factor 0) or all clear (every factor 0x7FFF).
constexpr uint32_t BlendFactorOfAlpha(uint32_t a) {
    const uint32_t f = a == 0 ? 0x7FFFu : uint16_t(kOpacityFactors[255 - (a & 0xFF)]);
    return f | f << 16;
}

KIT_AVX2 __m256i LowBytes(__m256i x) {
    return _mm256_and_si256(x, _mm256_set1_epi32(0x00FF00FF));
}

KIT_AVX2 __m256i HighBytes(__m256i x) {
    return _mm256_srli_epi16(x, 8);
}

// round(x * y / 255) in each 16-bit lane (x, y in 0..255), the result in the lane's low byte;
// the same rounding as MulDiv255.
KIT_AVX2 __m256i MulDiv255Lo(__m256i x, __m256i y) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(0x80));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x0101));
}

// The same, with the result in the lane's high byte and the low byte zero. Rounded by shifts,
// (t + (t >> 8)) >> 8 with t = x * y + 128, whose quotient already sits in the high byte: one
// multiply fewer than MulDiv255Lo and no shift back. t + (t >> 8) stays below 65536.
KIT_AVX2 __m256i MulDiv255Hi(__m256i x, __m256i y) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(0x80));
    return _mm256_and_si256(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)),
                            _mm256_set1_epi16(static_cast<int16_t>(0xFF00)));
}

// The alpha of an `ag` half copied into both 16-bit lanes of its pixel.
KIT_AVX2 __m256i AlphaLanes(__m256i ag) {
    const __m256i pick =
        _mm256_setr_epi8(2, -1, 2, -1, 6, -1, 6, -1, 10, -1, 10, -1, 14, -1, 14, -1, 2, -1, 2, -1,
                         6, -1, 6, -1, 10, -1, 10, -1, 14, -1, 14, -1);
    return _mm256_shuffle_epi8(ag, pick);
}

// The alpha of a whole word copied into both 16-bit lanes of its pixel.
KIT_AVX2 __m256i AlphaLanesOfWord(__m256i x) {
    const __m256i pick =
        _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1,
                         7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    return _mm256_shuffle_epi8(x, pick);
}

// round(c * m / 255) for each channel of the words, m in 16-bit lanes (the same for both
// halves of a pixel, such as an opacity).
KIT_AVX2 __m256i ScaleWords(__m256i x, __m256i m) {
    return _mm256_or_si256(MulDiv255Lo(LowBytes(x), m), MulDiv255Hi(HighBytes(x), m));
}

// rb and ag halves back into words.
KIT_AVX2 __m256i Join(__m256i rb, __m256i ag) {
    return _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
}

// round(c * m / 255) for each channel of the words with one constant opacity m, given its
// factor kOpacityFactors[m] in every lane.
KIT_AVX2 __m256i ScaleWordsByOpacity(__m256i x, __m256i factor) {
    return Join(_mm256_mulhrs_epi16(LowBytes(x), factor),
                _mm256_mulhrs_epi16(HighBytes(x), factor));
}

}  // namespace kit::wide
