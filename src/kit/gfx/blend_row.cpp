#include "kit/gfx/blend_row.h"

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

// Eight pixels, in the split halves of wide_pixels.h.
template <bool kScale>
KIT_AVX2 void BlendEight(uint32_t* dst, const uint32_t* src, __m256i opacity) {
    const __m256i ff = _mm256_set1_epi16(0xFF);
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    if constexpr (kScale) s = wide::ScaleWords(s, opacity);
    const __m256i inverse = _mm256_xor_si256(wide::AlphaLanesOfWord(s), ff);
    // One test gives both: every inverse 255 (all transparent) or every inverse 0 (all opaque).
    if (_mm256_testc_si256(inverse, ff)) return;
    if (_mm256_testz_si256(inverse, ff)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), s);  // all opaque
        return;
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    const __m256i out = _mm256_adds_epu8(s, wide::ScaleWords(d, inverse));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
}

template <bool kScale>
__attribute__((target("avx2"))) void BlendRowWide(uint32_t* dst, const uint32_t* src, int count,
                                                  uint32_t opacity) {
    const __m256i m = _mm256_set1_epi16(static_cast<short>(opacity));
    int i = 0;
    for (; i + 8 <= count; i += 8) BlendEight<kScale>(dst + i, src + i, m);
    const int rest = count - i;
    if (rest == 0) return;
    // The last few pixels through the same arithmetic: clear padding changes nothing.
    uint32_t s[8] = {}, d[8] = {};
    std::memcpy(s, src + i, size_t(rest) * 4);
    std::memcpy(d, dst + i, size_t(rest) * 4);
    BlendEight<kScale>(d, s, m);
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
