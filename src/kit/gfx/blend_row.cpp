#include "kit/gfx/blend_row.h"

#include <algorithm>
#include <cstring>

#include "kit/gfx/pixel.h"
#include "kit/gfx/wide_pixels.h"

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

// Eight pixels: the source (already scaled by the opacity) over the target.
KIT_AVX2 __m256i OverEight(__m256i s, __m256i d) {
    const __m256i inverse = _mm256_xor_si256(wide::AlphaLanesOfWord(s), _mm256_set1_epi16(0xFF));
    return _mm256_adds_epu8(s, wide::ScaleWords(d, inverse));
}

// Sixteen pixels.
template <bool kScale>
KIT_AVX2 void BlendSixteen(uint32_t* to, const uint32_t* from, __m256i factor) {
    __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8));
    if constexpr (kScale) {
        s0 = wide::ScaleWordsByOpacity(s0, factor);
        s1 = wide::ScaleWordsByOpacity(s1, factor);
    }
    const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
    const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), OverEight(s0, d0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 8), OverEight(s1, d1));
}

// Sixteen pixels a step. At opacity 255 the source words go in as they are; below it they are
// scaled first, with the rounding multiply (one multiply per lane, see kOpacityFactors).
//
// Whole groups of clear source pixels leave the target alone, and at opacity 255 whole groups
// of opaque ones are copied. Looking costs about a tenth of a group's arithmetic, so after a
// look that finds a mixed group the next few groups are blended without looking: long runs are
// still found within a few groups, and mixed pictures pay for only one look in five.
template <bool kScale>
__attribute__((target("avx2"))) void BlendRowWide(uint32_t* dst, const uint32_t* src, int count,
                                                  uint32_t opacity) {
    constexpr int kGroupsBetweenLooks = 4;
    const __m256i factor = _mm256_set1_epi16(wide::kOpacityFactors[std::min(opacity, 255u)]);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    int i = 0;
    while (i + 16 <= count) {
        const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
        const __m256i any = _mm256_or_si256(s0, s1);
        if (_mm256_testz_si256(any, any)) {  // all clear
            i += 16;
            continue;
        }
        if (!kScale && _mm256_testc_si256(_mm256_and_si256(s0, s1), alpha)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s0);  // all opaque
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), s1);
            i += 16;
            continue;
        }
        const int stop = std::min(i + 16 * (kGroupsBetweenLooks + 1), count - 15);
        for (; i < stop; i += 16) BlendSixteen<kScale>(dst + i, src + i, factor);
    }
    const int rest = count - i;
    if (rest == 0) return;
    // The last few pixels through the same arithmetic: clear padding changes nothing.
    uint32_t s[16] = {}, d[16] = {};
    std::memcpy(s, src + i, size_t(rest) * 4);
    std::memcpy(d, dst + i, size_t(rest) * 4);
    BlendSixteen<kScale>(d, s, factor);
    std::memcpy(dst + i, d, size_t(rest) * 4);
}

}  // namespace

bool HasFastBlendRow() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

void BlendRowOver(uint32_t* dst, const uint32_t* src, int count, uint32_t opacity) {
    if (HasFastBlendRow()) {
        if (opacity == 255)
            BlendRowWide<false>(dst, src, count, opacity);
        else
            BlendRowWide<true>(dst, src, count, opacity);
        return;
    }
    for (int i = 0; i < count; ++i) dst[i] = OverPixel(dst[i], src[i], opacity);
}

}  // namespace kit
