#include "kit/gfx/blend_row.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
KIT_AVX2 __m256i OverEight(__m256i s, __m256i d, __m256i inverse) {
    const __m256i t =
        _mm256_add_epi16(_mm256_mullo_epi16(wide::HighBytes(d), inverse), _mm256_set1_epi16(0x80));
    const __m256i scaled = _mm256_blendv_epi8(wide::MulDiv255Lo(wide::LowBytes(d), inverse),
                                              _mm256_add_epi16(t, _mm256_srli_epi16(t, 8)),
                                              _mm256_set1_epi16(static_cast<int16_t>(0xFF00)));
    return _mm256_adds_epu8(s, scaled);
}

KIT_AVX2 __m256i Load(const uint32_t* from) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

KIT_AVX2 void Store(uint32_t* to, __m256i x) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), x);
}

// 255 - alpha of each source pixel, in both 16-bit lanes of the pixel.
KIT_AVX2 __m256i InverseAlphas(__m256i s) {
    return _mm256_xor_si256(wide::AlphaLanesOfWord(s), _mm256_set1_epi16(0xFF));
}

// Pixels from the target's start to its first 32-byte boundary (0 to 7), where the groups of a
// row should start: a group stored across two cache lines costs about two stores on some
// processors, and a row that starts 16 bytes past a line splits every other group.
int GroupStart(const uint32_t* dst) {
    return int((-reinterpret_cast<uintptr_t>(dst) & 31) / 4);
}

// Whether the source and target of a row share no byte. A draw into its own pixels keeps the
// plain walk, whose groups read and write in the order they always did.
bool Apart(const uint32_t* dst, const void* src, int count) {
    const auto to = reinterpret_cast<uintptr_t>(dst), from = reinterpret_cast<uintptr_t>(src);
    const uintptr_t bytes = uintptr_t(count) * 4;
    return from >= to + bytes || to >= from + bytes;
}

// The walk over a row of eight-pixel groups. `Groups` blends the group at a pixel by its full
// arithmetic (Blend, the result returned) or with its shortcuts (Step, stored), and the last
// few pixels of a row from padded copies (Padded). Where the row has eight pixels or more and
// its source does not overlap it, the first group is blended unaligned and the others go on
// from the target's first 32-byte boundary, and a ragged end is blended as the row's last
// eight pixels: both overlap the groups beside them, and all three read the target before any
// is written, so the pixels they share are written twice with the same value.
template <class Groups>
KIT_AVX2 void WalkRow(uint32_t* dst, const void* src, int count, const Groups& groups) {
    int i = 0;
    if (count >= 8 && Apart(dst, src, count)) {
        const int start = count >= 16 ? GroupStart(dst) : 0;
        const int first_end = start == 0 ? 0 : start + 8;
        const bool ragged_end = (count - first_end) % 8 != 0;
        // A wholly clear group is left alone, as the walk's steps leave it: a sparse row (a
        // line of text) then reads and writes no more of the target than the plain walk.
        const bool blend_first = start != 0 && !groups.Clear(0);
        const bool blend_second = start != 0 && !groups.Clear(start);
        const bool blend_last = ragged_end && !groups.Clear(count - 8);
        __m256i first{}, second{}, last{};
        if (blend_first) first = groups.Blend(0);
        if (blend_second) second = groups.Blend(start);
        if (blend_last) last = groups.Blend(count - 8);
        if (blend_second) Store(dst + start, second);
        if (blend_first) Store(dst, first);
        for (i = first_end; i <= count - 8; i += 8) groups.Step(i);
        if (blend_last) Store(dst + count - 8, last);
        return;
    }
    for (; i <= count - 8; i += 8) groups.Step(i);
    if (i < count) groups.Padded(i, count - i);
}

// The source over the target, eight pixels at a time, the source scaled by the opacity first
// where kScale. A group whose source is all clear leaves the target alone, one that is all
// opaque is copied: one test of the inverse alphas the blend needs anyway, a few hundredths of a
// group's arithmetic where no group is either.
template <bool kScale>
struct OverGroups {
    uint32_t* dst;
    const uint32_t* src;
    __m256i factor;

    KIT_AVX2 __m256i Blend(int i) const {
        const __m256i s = LoadSource<kScale>(src + i, factor);
        return OverEight(s, Load(dst + i), InverseAlphas(s));
    }
    // Every inverse 255: the group Step leaves alone.
    KIT_AVX2 bool Clear(int i) const {
        return _mm256_testc_si256(InverseAlphas(LoadSource<kScale>(src + i, factor)),
                                  _mm256_set1_epi16(0xFF));
    }
    KIT_AVX2 void Step(int i) const {
        const __m256i s = LoadSource<kScale>(src + i, factor);
        const __m256i inverse = InverseAlphas(s);
        const __m256i ff = _mm256_set1_epi16(0xFF);
        if (!_mm256_testnzc_si256(inverse, ff)) {
            // Every inverse 0 (all opaque) or every inverse 255 (all clear).
            if (_mm256_testz_si256(inverse, ff)) Store(dst + i, s);
            return;
        }
        Store(dst + i, OverEight(s, Load(dst + i), inverse));
    }
    // Clear padding changes nothing.
    KIT_AVX2 void Padded(int i, int rest) const {
        uint32_t s[8] = {}, d[8] = {};
        std::memcpy(s, src + i, size_t(rest) * 4);
        std::memcpy(d, dst + i, size_t(rest) * 4);
        const __m256i padded = LoadSource<kScale>(s, factor);
        Store(d, OverEight(padded, Load(d), InverseAlphas(padded)));
        std::memcpy(dst + i, d, size_t(rest) * 4);
    }
};

template <bool kScale>
__attribute__((target("avx2"))) void BlendRowWide(uint32_t* dst, const uint32_t* src, int count,
                                                  uint32_t opacity) {
    const __m256i factor = _mm256_set1_epi16(wide::kOpacityFactors[std::min(opacity, 255u)]);
    WalkRow(dst, src, count, OverGroups<kScale>{dst, src, factor});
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
KIT_AVX2 __m256i OverEightByFactors(__m256i s, __m256i d, __m256i f) {
    const __m256i rb = _mm256_mulhrs_epi16(wide::LowBytes(d), f);
    const __m256i ag = _mm256_mulhrs_epi16(wide::HighBytes(d), f);
    return _mm256_adds_epu8(s, wide::Join(rb, ag));
}

// The same by kept factors, with the same shortcuts, told by one test of the factors.
struct OverByFactorsGroups {
    uint32_t* dst;
    const uint32_t* src;
    const uint32_t* factors;

    KIT_AVX2 __m256i Blend(int i) const {
        return OverEightByFactors(Load(src + i), Load(dst + i), Load(factors + i));
    }
    // Every factor 0x7FFF: the group Step leaves alone.
    KIT_AVX2 bool Clear(int i) const {
        return _mm256_testc_si256(Load(factors + i), _mm256_set1_epi16(0x7FFF));
    }
    KIT_AVX2 void Step(int i) const {
        const __m256i s = Load(src + i);
        const __m256i f = Load(factors + i);
        const __m256i factor_bits = _mm256_set1_epi16(0x7FFF);
        if (!_mm256_testnzc_si256(f, factor_bits)) {
            // Every factor 0 (all opaque) or every factor 0x7FFF (all clear).
            if (_mm256_testz_si256(f, factor_bits)) Store(dst + i, s);
            return;
        }
        Store(dst + i, OverEightByFactors(s, Load(dst + i), f));
    }
    // The padding is never copied back.
    KIT_AVX2 void Padded(int i, int rest) const {
        uint32_t s[8] = {}, f[8] = {}, d[8] = {};
        std::memcpy(s, src + i, size_t(rest) * 4);
        std::memcpy(f, factors + i, size_t(rest) * 4);
        std::memcpy(d, dst + i, size_t(rest) * 4);
        Store(d, OverEightByFactors(Load(s), Load(d), Load(f)));
        std::memcpy(dst + i, d, size_t(rest) * 4);
    }
};

__attribute__((target("avx2"))) void BlendRowByFactorsWide(uint32_t* dst, const uint32_t* src,
                                                           const uint32_t* factors, int count) {
    WalkRow(dst, src, count, OverByFactorsGroups{dst, src, factors});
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

void CopyRowOpaque(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha_bits) {
    int i = 0;
#if defined(__SSE2__)
    // Sixteen pixels a step, then four: a backdrop the size of the screen is copied as fast as
    // the library copies it (four a step alone took a fifth longer).
    const __m128i bits = _mm_set1_epi32(static_cast<int>(alpha_bits));
    const auto copy_four = [&](int at) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), _mm_or_si128(four, bits));
    };
    for (; i + 16 <= count; i += 16) {
        copy_four(i);
        copy_four(i + 4);
        copy_four(i + 8);
        copy_four(i + 12);
    }
    for (; i + 4 <= count; i += 4) copy_four(i);
#endif
    for (; i < count; ++i) dst[i] = src[i] | alpha_bits;
}

}  // namespace kit
