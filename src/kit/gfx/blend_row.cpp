#include "kit/gfx/blend_row.h"

#include <algorithm>
#include <cstring>

#include "kit/gfx/pixel.h"
#include "kit/gfx/wide_pixels.h"

namespace kit {
namespace {

uint32_t ScalePixel(uint32_t s, uint32_t opacity) {
    return (MulDiv255(s >> 24, opacity) << 24) | (MulDiv255((s >> 16) & 0xFF, opacity) << 16) |
           (MulDiv255((s >> 8) & 0xFF, opacity) << 8) | MulDiv255(s & 0xFF, opacity);
}

uint32_t OverPixel(uint32_t d, uint32_t s, uint32_t opacity) {
    if (opacity != 255) s = ScalePixel(s, opacity);
    uint32_t inverse = 255 - (s >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = ((s >> shift) & 0xFF) + MulDiv255((d >> shift) & 0xFF, inverse);
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// The source of eight pixels, scaled by the opacity where it is below 255 (with the rounding
// multiply, one multiply per lane, see kOpacityFactors).
template <bool kScale>
KIT_AVX2 __m256i LoadSource(const uint32_t* from, __m256i factor) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    if constexpr (kScale) return wide::ScaleWordsByOpacity(s, factor);
    return s;
}

// Eight pixels: the source over the target, given 255 - alpha of each source pixel in both
// 16-bit lanes of the pixel. The target scaled as wide::ScaleWords scales it, except that the
// green-alpha half's quotient, which sits in the high byte over a low byte of rounding left
// overs, is merged by a byte blend rather than masked and or-ed: one operation fewer.
KIT_AVX2 void OverEight(uint32_t* to, __m256i s, __m256i inverse) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
    const __m256i t =
        _mm256_add_epi16(_mm256_mullo_epi16(wide::HighBytes(d), inverse), _mm256_set1_epi16(0x80));
    const __m256i scaled = _mm256_blendv_epi8(wide::MulDiv255Lo(wide::LowBytes(d), inverse),
                                              _mm256_add_epi16(t, _mm256_srli_epi16(t, 8)),
                                              _mm256_set1_epi16(static_cast<int16_t>(0xFF00)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_adds_epu8(s, scaled));
}

// Eight pixels a step. A group whose source is all clear leaves the target alone, one that is
// all opaque is copied: one test of the inverse alphas the blend needs anyway, a few hundredths
// of a group's arithmetic where no group is either.
template <bool kScale>
__attribute__((target("avx2"))) void BlendRowWide(uint32_t* dst, const uint32_t* src, int count,
                                                  uint32_t opacity) {
    const __m256i factor = _mm256_set1_epi16(wide::kOpacityFactors[std::min(opacity, 255u)]);
    const __m256i ff = _mm256_set1_epi16(0xFF);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = LoadSource<kScale>(src + i, factor);
        const __m256i inverse = _mm256_xor_si256(wide::AlphaLanesOfWord(s), ff);
        if (!_mm256_testnzc_si256(inverse, ff)) {
            // Every inverse 0 (all opaque) or every inverse 255 (all clear).
            if (_mm256_testz_si256(inverse, ff))
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        OverEight(dst + i, s, inverse);
    }
    const int rest = count - i;
    if (rest == 0) return;
    // The last few pixels through the same arithmetic: clear padding changes nothing.
    uint32_t s[8] = {}, d[8] = {};
    std::memcpy(s, src + i, size_t(rest) * 4);
    std::memcpy(d, dst + i, size_t(rest) * 4);
    const __m256i last = LoadSource<kScale>(s, factor);
    OverEight(d, last, _mm256_xor_si256(wide::AlphaLanesOfWord(last), ff));
    std::memcpy(dst + i, d, size_t(rest) * 4);
}

__attribute__((target("avx2"))) void ScaleRowWide(uint32_t* dst, const uint32_t* src, int count,
                                                  uint32_t opacity) {
    const __m256i factor = _mm256_set1_epi16(wide::kOpacityFactors[std::min(opacity, 255u)]);
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), LoadSource<true>(src + i, factor));
    for (; i < count; ++i) dst[i] = ScalePixel(src[i], opacity);
}

// Eight pixels: the source over the target, given each source pixel's blend factor: the target's
// channels scaled by one rounding multiply each.
KIT_AVX2 void OverEightByFactors(uint32_t* to, __m256i s, __m256i f) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
    const __m256i rb = _mm256_mulhrs_epi16(wide::LowBytes(d), f);
    const __m256i ag = _mm256_mulhrs_epi16(wide::HighBytes(d), f);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_adds_epu8(s, wide::Join(rb, ag)));
}

// Eight pixels a step, with the same shortcuts as BlendRowWide, told by one test of the factors.
__attribute__((target("avx2"))) void BlendRowByFactorsWide(uint32_t* dst, const uint32_t* src,
                                                           const uint32_t* factors, int count) {
    const __m256i factor_bits = _mm256_set1_epi16(0x7FFF);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(factors + i));
        if (!_mm256_testnzc_si256(f, factor_bits)) {
            // Every factor 0 (all opaque) or every factor 0x7FFF (all clear).
            if (_mm256_testz_si256(f, factor_bits))
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        OverEightByFactors(dst + i, s, f);
    }
    const int rest = count - i;
    if (rest == 0) return;
    // The last few pixels through the same arithmetic: the padding is never copied back.
    uint32_t s[8] = {}, f[8] = {}, d[8] = {};
    std::memcpy(s, src + i, size_t(rest) * 4);
    std::memcpy(f, factors + i, size_t(rest) * 4);
    std::memcpy(d, dst + i, size_t(rest) * 4);
    OverEightByFactors(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)),
                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f)));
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

void BlendFactorRow(uint32_t* factors, const uint32_t* src, int count) {
    for (int i = 0; i < count; ++i) factors[i] = wide::BlendFactorOfAlpha(src[i] >> 24);
}

void BlendRowOverByFactors(uint32_t* dst, const uint32_t* src, const uint32_t* factors, int count) {
    if (HasFastBlendRow()) {
        BlendRowByFactorsWide(dst, src, factors, count);
        return;
    }
    BlendRowOver(dst, src, count, 255);
}

void ScaleRowByOpacity(uint32_t* dst, const uint32_t* src, int count, uint32_t opacity) {
    if (HasFastBlendRow()) {
        ScaleRowWide(dst, src, count, opacity);
        return;
    }
    for (int i = 0; i < count; ++i) dst[i] = ScalePixel(src[i], opacity);
}

}  // namespace kit
