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

// Four pixels in a 128-bit register. The row routine works on pairs of them rather than on
// 256-bit registers: processors that split 256-bit operations into two halves run the same
// arithmetic either way, and the shortcut tests and the merge below cost less on halves
// (measured: about a tenth less time per pixel where every group needs the full blend).

KIT_AVX2 __m128i Words(const uint32_t* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}

KIT_AVX2 void Store(uint32_t* to, __m128i x) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), x);
}

// 255 - alpha of each pixel in both 16-bit lanes of the pixel.
KIT_AVX2 __m128i InverseAlphaLanes(__m128i x) {
    const __m128i pick = _mm_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    return _mm_xor_si128(_mm_shuffle_epi8(x, pick), _mm_set1_epi16(0xFF));
}

// round(c * m / 255) for each channel, m in both 16-bit lanes of each pixel: the blue and red
// lanes by the multiply rounding (t * 257) >> 16, the green and alpha lanes by shifts, whose
// quotient lands in the high byte over a low byte the final blend drops.
KIT_AVX2 __m128i ScaleFour(__m128i x, __m128i m) {
    const __m128i round = _mm_set1_epi16(0x80);
    const __m128i rb =
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(x, _mm_set1_epi32(0x00FF00FF)), m), round);
    const __m128i ag = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(x, 8), m), round);
    return _mm_blendv_epi8(_mm_mulhi_epu16(rb, _mm_set1_epi16(0x0101)),
                           _mm_add_epi16(ag, _mm_srli_epi16(ag, 8)),
                           _mm_set1_epi16(static_cast<int16_t>(0xFF00)));
}

// The source of four pixels, scaled by the opacity where it is below 255 (with the rounding
// multiply, one multiply per lane, see kOpacityFactors).
template <bool kScale>
KIT_AVX2 __m128i LoadSource(const uint32_t* from, __m128i factor) {
    const __m128i s = Words(from);
    if constexpr (!kScale) return s;
    const __m128i rb = _mm_mulhrs_epi16(_mm_and_si128(s, _mm_set1_epi32(0x00FF00FF)), factor);
    const __m128i ag = _mm_mulhrs_epi16(_mm_srli_epi16(s, 8), factor);
    return _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
}

// Eight pixels: the source over the target. Eight decide together whether to take a shortcut:
// all clear leaves the target alone, all opaque is copied (one test of the inverse alphas the
// blend needs anyway, a few hundredths of the arithmetic where no group is either).
template <bool kScale>
KIT_AVX2 void OverEight(uint32_t* to, const uint32_t* from, __m128i factor) {
    const __m128i ff = _mm_set1_epi16(0xFF);
    const __m128i s0 = LoadSource<kScale>(from, factor), s1 = LoadSource<kScale>(from + 4, factor);
    const __m128i inverse0 = InverseAlphaLanes(s0), inverse1 = InverseAlphaLanes(s1);
    const __m128i either = _mm_or_si128(inverse0, inverse1);
    if (!_mm_testnzc_si128(either, ff)) {
        if (_mm_testz_si128(either, ff)) {  // every inverse 0: all opaque
            Store(to, s0);
            Store(to + 4, s1);
            return;
        }
        if (_mm_testc_si128(_mm_and_si128(inverse0, inverse1), ff)) return;  // all clear
    }
    Store(to, _mm_adds_epu8(s0, ScaleFour(Words(to), inverse0)));
    Store(to + 4, _mm_adds_epu8(s1, ScaleFour(Words(to + 4), inverse1)));
}

template <bool kScale>
__attribute__((target("avx2"))) void BlendRowWide(uint32_t* dst, const uint32_t* src, int count,
                                                  uint32_t opacity) {
    const __m128i factor = _mm_set1_epi16(wide::kOpacityFactors[std::min(opacity, 255u)]);
    int i = 0;
    for (; i + 8 <= count; i += 8) OverEight<kScale>(dst + i, src + i, factor);
    const int rest = count - i;
    if (rest == 0) return;
    // The last few pixels through the same arithmetic: clear padding changes nothing.
    uint32_t s[8] = {}, d[8] = {};
    std::memcpy(s, src + i, size_t(rest) * 4);
    std::memcpy(d, dst + i, size_t(rest) * 4);
    OverEight<kScale>(d, s, factor);
    std::memcpy(dst + i, d, size_t(rest) * 4);
}

__attribute__((target("avx2"))) void ScaleRowWide(uint32_t* dst, const uint32_t* src, int count,
                                                  uint32_t opacity) {
    const __m256i factor = _mm256_set1_epi16(wide::kOpacityFactors[std::min(opacity, 255u)]);
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(dst + i),
            wide::ScaleWordsByOpacity(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)),
                                      factor));
    for (; i < count; ++i) dst[i] = ScalePixel(src[i], opacity);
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

void ScaleRowByOpacity(uint32_t* dst, const uint32_t* src, int count, uint32_t opacity) {
    if (HasFastBlendRow()) {
        ScaleRowWide(dst, src, count, opacity);
        return;
    }
    for (int i = 0; i < count; ++i) dst[i] = ScalePixel(src[i], opacity);
}

}  // namespace kit
