#include "kit/gfx/blend_row.h"

#include <immintrin.h>

#include "kit/gfx/pixel.h"

namespace kit {
namespace {

uint32_t OverPixel(uint32_t d, uint32_t s, uint32_t opacity) {
    if (opacity != 255) {
        s = (MulDiv255(s >> 24, opacity) << 24) | (MulDiv255((s >> 16) & 0xFF, opacity) << 16) |
            (MulDiv255((s >> 8) & 0xFF, opacity) << 8) | MulDiv255(s & 0xFF, opacity);
    }
    uint32_t inverse = 255 - (s >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = ((s >> shift) & 0xFF) + MulDiv255((d >> shift) & 0xFF, inverse);
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// Products of 16-bit lanes rounded like MulDiv255: (t + 128) * 257 >> 16.
__attribute__((target("avx2"))) inline __m256i MulDiv255x16(__m256i a, __m256i b) {
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(0x80));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x0101));
}

__attribute__((target("avx2"))) inline __m256i AlphaOf(__m256i x16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x16, 0xFF), 0xFF);
}

__attribute__((target("avx2"))) void BlendRowAvx2(uint32_t* dst, const uint32_t* src, int count,
                                                  uint32_t opacity) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha_bits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i ff = _mm256_set1_epi16(0xFF);
    const __m256i m = _mm256_set1_epi16(static_cast<short>(opacity));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i a = _mm256_and_si256(s, alpha_bits);
        if (_mm256_testz_si256(a, a)) continue;  // all transparent
        if (opacity == 255 && _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alpha_bits)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);  // all opaque
            continue;
        }
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i s_lo = _mm256_unpacklo_epi8(s, zero), s_hi = _mm256_unpackhi_epi8(s, zero);
        if (opacity != 255) {
            s_lo = MulDiv255x16(s_lo, m);
            s_hi = MulDiv255x16(s_hi, m);
        }
        __m256i inv_lo = _mm256_xor_si256(AlphaOf(s_lo), ff);
        __m256i inv_hi = _mm256_xor_si256(AlphaOf(s_hi), ff);
        __m256i d_lo = MulDiv255x16(_mm256_unpacklo_epi8(d, zero), inv_lo);
        __m256i d_hi = MulDiv255x16(_mm256_unpackhi_epi8(d, zero), inv_hi);
        __m256i out =
            _mm256_adds_epu8(_mm256_packus_epi16(s_lo, s_hi), _mm256_packus_epi16(d_lo, d_hi));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    for (; i < count; ++i) dst[i] = OverPixel(dst[i], src[i], opacity);
}

}  // namespace

bool HasFastBlendRow() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

void BlendRowOver(uint32_t* dst, const uint32_t* src, int count, uint32_t opacity) {
    if (HasFastBlendRow()) {
        BlendRowAvx2(dst, src, count, opacity);
        return;
    }
    for (int i = 0; i < count; ++i) dst[i] = OverPixel(dst[i], src[i], opacity);
}

}  // namespace kit
