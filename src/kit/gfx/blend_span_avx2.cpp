// The span compositor's common case eight pixels at a time: no coverage, no brightness, the
// transparency honoured. Every mode computes exactly what the one-pixel code computes (the same
// rounding, the same saturation), and a clear source pixel leaves its target pixel untouched.

#include "kit/gfx/blend_span_avx2.h"

#include <immintrin.h>

namespace kit {
namespace {

// Products of 16-bit lanes rounded like MulDiv255: (t + 128) * 257 >> 16.
__attribute__((target("avx2"))) inline __m256i MulDiv255x16(__m256i a, __m256i b) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(0x80));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x0101));
}

__attribute__((target("avx2"))) inline __m256i AlphaOf(__m256i x16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x16, 0xFF), 0xFF);
}

// One half (four pixels in 16-bit lanes) of the source prepared and combined with the target.
__attribute__((target("avx2"))) inline __m256i CombineHalf(__m256i s, __m256i d, BlendMode mode,
                                                           __m256i opacity, bool scale,
                                                           __m256i alpha_lanes) {
    const __m256i ff = _mm256_set1_epi16(0xFF);
    __m256i sa = AlphaOf(s);
    if (mode == BlendMode::kInvertedSource) {
        // Straight 1 - c, premultiplied: a - min(c, a); the alpha lane keeps a.
        const __m256i inverted = _mm256_sub_epi16(sa, _mm256_min_epi16(s, sa));
        s = _mm256_blendv_epi8(inverted, s, alpha_lanes);
    }
    if (scale) {
        s = MulDiv255x16(s, opacity);
        sa = AlphaOf(s);
    }
    switch (mode) {
        case BlendMode::kAdd:
            return _mm256_add_epi16(s, d);  // saturated when packed
        case BlendMode::kSubtract:
            return _mm256_subs_epu16(d, _mm256_andnot_si256(alpha_lanes, s));
        case BlendMode::kMultiply:
        case BlendMode::kMultiplyAlpha: {
            __m256i f = _mm256_min_epi16(_mm256_add_epi16(_mm256_sub_epi16(ff, sa), s), ff);
            f = _mm256_or_si256(f, _mm256_and_si256(alpha_lanes, ff));  // the alpha stays
            return MulDiv255x16(d, f);
        }
        default:
            return _mm256_add_epi16(s, MulDiv255x16(d, _mm256_sub_epi16(ff, sa)));
    }
}

}  // namespace

__attribute__((target("avx2"))) int CompositeSpanAvx2(uint32_t* dst, const uint32_t* src, int count,
                                                      BlendMode mode, uint32_t opacity,
                                                      bool target_alpha) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha_bytes = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i alpha_lanes = _mm256_set1_epi64x(int64_t(0xFFFF000000000000ull));
    const __m256i opacity16 = _mm256_set1_epi16(short(opacity));
    const bool scale = opacity != 255;
    // Modes whose alpha is the source's combined with the target's; without an alpha channel in
    // the target its alpha is 255.
    const bool alpha_to_255 =
        !target_alpha && (mode != BlendMode::kSubtract && mode != BlendMode::kMultiply &&
                          mode != BlendMode::kMultiplyAlpha);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i clear = _mm256_cmpeq_epi32(s, zero);
        if (_mm256_movemask_epi8(clear) == -1) continue;
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i lo = CombineHalf(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero),
                                       mode, opacity16, scale, alpha_lanes);
        const __m256i hi = CombineHalf(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero),
                                       mode, opacity16, scale, alpha_lanes);
        __m256i out = _mm256_packus_epi16(lo, hi);
        if (alpha_to_255) out = _mm256_or_si256(out, alpha_bytes);
        out = _mm256_blendv_epi8(out, d, clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    return i;
}

}  // namespace kit
