// The span compositor eight pixels at a time, for every mode, opacity and brightness, with or
// without the transparency flag (coverage goes one pixel at a time). Every mode computes exactly
// what the one-pixel code computes (the same rounding, the same saturation), and a clear source
// pixel leaves its target pixel untouched.
//
// The mode, the opacity scaling and the brightness are template parameters, so the loop holds no
// branch but the one that skips wholly clear groups.

#include "kit/gfx/blend_span_avx2.h"

#include <cstring>

#include "kit/gfx/wide_pixels.h"

namespace kit {
namespace {

using namespace wide;

enum class Kind { kOver, kInverted, kAdd, kSubtract, kMultiply };

struct Constants {
    // The opacity as its factor for the rounding multiply (see kOpacityFactors).
    __m256i opacity_factor, bright_rb, bright_ag, alpha_or, alpha_fill;
};

// The source of eight pixels prepared as the one-pixel code prepares it: brightness, the
// inversion, then the opacity; premultiplied words again.
template <Kind kKind, bool kScale, bool kBright>
KIT_AVX2 __m256i Prepare(__m256i s, const Constants& k) {
    if constexpr (!kBright && !kScale && kKind != Kind::kInverted) {
        return s;
    } else {
        __m256i rb = LowBytes(s), ag = HighBytes(s);
        if constexpr (kBright) {
            rb = MulDiv255Lo(rb, k.bright_rb);
            ag = MulDiv255Lo(ag, k.bright_ag);  // the alpha lane is multiplied by 255
        }
        if constexpr (kKind == Kind::kInverted) {
            // Straight 1 - c, premultiplied: a - min(c, a); the alpha lane keeps a.
            const __m256i a = AlphaLanes(ag);
            rb = _mm256_sub_epi16(a, _mm256_min_epu16(rb, a));
            ag = _mm256_blend_epi16(_mm256_sub_epi16(a, _mm256_min_epu16(ag, a)), ag, 0xAA);
        }
        if constexpr (kScale) {
            rb = _mm256_mulhrs_epi16(rb, k.opacity_factor);
            ag = _mm256_mulhrs_epi16(ag, k.opacity_factor);
        }
        return Join(rb, ag);
    }
}

// One group of eight pixels.
template <Kind kKind, bool kScale, bool kBright>
KIT_AVX2 void CompositeEight(uint32_t* dst, const uint32_t* src, const Constants& k) {
    const __m256i s =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), k.alpha_or);
    const __m256i clear = _mm256_cmpeq_epi32(s, _mm256_setzero_si256());
    if (_mm256_movemask_epi8(clear) == -1) return;
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    const __m256i ff = _mm256_set1_epi16(0xFF);
    const __m256i p = Prepare<kKind, kScale, kBright>(s, k);

    __m256i out;
    if constexpr (kKind == Kind::kAdd) {
        out = _mm256_or_si256(_mm256_adds_epu8(p, d), k.alpha_fill);
    } else if constexpr (kKind == Kind::kSubtract) {
        // The target's alpha stays.
        out = _mm256_subs_epu8(d, _mm256_and_si256(p, _mm256_set1_epi32(0x00FFFFFF)));
    } else if constexpr (kKind == Kind::kMultiply) {
        // D * (255 - a + c) / 255; the alpha lane's factor is 255, so the target's alpha stays.
        const __m256i base = _mm256_xor_si256(AlphaLanesOfWord(p), ff);
        const __m256i f_rb = _mm256_min_epu16(_mm256_add_epi16(base, LowBytes(p)), ff);
        const __m256i f_ag = _mm256_min_epu16(_mm256_add_epi16(base, HighBytes(p)), ff);
        out = _mm256_or_si256(MulDiv255Lo(LowBytes(d), f_rb), MulDiv255Hi(HighBytes(d), f_ag));
    } else {
        const __m256i inverse = _mm256_xor_si256(AlphaLanesOfWord(p), ff);
        out = _mm256_or_si256(_mm256_adds_epu8(p, ScaleWords(d, inverse)), k.alpha_fill);
    }
    out = _mm256_blendv_epi8(out, d, clear);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
}

template <Kind kKind, bool kScale, bool kBright>
__attribute__((target("avx2"))) void CompositeAll(uint32_t* dst, const uint32_t* src, int count,
                                                  const Constants& k) {
    int i = 0;
    for (; i + 8 <= count; i += 8) CompositeEight<kKind, kScale, kBright>(dst + i, src + i, k);
    const int rest = count - i;
    if (rest == 0) return;
    // The last few pixels through the same arithmetic: clear source padding changes nothing.
    uint32_t s[8] = {}, d[8] = {};
    std::memcpy(s, src + i, size_t(rest) * 4);
    std::memcpy(d, dst + i, size_t(rest) * 4);
    CompositeEight<kKind, kScale, kBright>(d, s, k);
    std::memcpy(dst + i, d, size_t(rest) * 4);
}

template <Kind kKind>
__attribute__((target("avx2"))) void Dispatch(uint32_t* dst, const uint32_t* src, int count,
                                              bool scale, bool bright, const Constants& k) {
    if (scale) {
        if (bright)
            CompositeAll<kKind, true, true>(dst, src, count, k);
        else
            CompositeAll<kKind, true, false>(dst, src, count, k);
    } else {
        if (bright)
            CompositeAll<kKind, false, true>(dst, src, count, k);
        else
            CompositeAll<kKind, false, false>(dst, src, count, k);
    }
}

}  // namespace

__attribute__((target("avx2"))) void CompositeSpanAvx2(uint32_t* dst, const uint32_t* src,
                                                       int count, const SpanBlend& blend) {
    Kind kind;
    switch (blend.mode) {
        case BlendMode::kInvertedSource:
            kind = Kind::kInverted;
            break;
        case BlendMode::kAdd:
            kind = Kind::kAdd;
            break;
        case BlendMode::kSubtract:
            kind = Kind::kSubtract;
            break;
        case BlendMode::kMultiply:
        case BlendMode::kMultiplyAlpha:
            kind = Kind::kMultiply;
            break;
        default:
            kind = Kind::kOver;
            break;
    }
    Constants k;
    k.opacity_factor = _mm256_set1_epi16(kOpacityFactors[blend.opacity & 0xFF]);
    k.bright_rb = _mm256_set1_epi32(int32_t(blend.bright_r << 16 | blend.bright_b));
    k.bright_ag = _mm256_set1_epi32(int32_t(255u << 16 | blend.bright_g));
    k.alpha_or = _mm256_set1_epi32(blend.force_opaque ? int32_t(0xFF000000u) : 0);
    // Over and add combine the alphas; a target without an alpha channel keeps 255.
    k.alpha_fill = _mm256_set1_epi32(blend.target_alpha ? 0 : int32_t(0xFF000000u));
    const bool scale = blend.opacity != 255;
    const bool bright = blend.bright_r != 255 || blend.bright_g != 255 || blend.bright_b != 255;
    switch (kind) {
        case Kind::kOver:
            Dispatch<Kind::kOver>(dst, src, count, scale, bright, k);
            break;
        case Kind::kInverted:
            Dispatch<Kind::kInverted>(dst, src, count, scale, bright, k);
            break;
        case Kind::kAdd:
            Dispatch<Kind::kAdd>(dst, src, count, scale, bright, k);
            break;
        case Kind::kSubtract:
            Dispatch<Kind::kSubtract>(dst, src, count, scale, bright, k);
            break;
        case Kind::kMultiply:
            Dispatch<Kind::kMultiply>(dst, src, count, scale, bright, k);
            break;
    }
}

}  // namespace kit
