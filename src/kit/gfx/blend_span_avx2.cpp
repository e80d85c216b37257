// The span compositor eight pixels at a time, for every mode, opacity and brightness, with or
// without the transparency flag (coverage goes one pixel at a time). Every mode computes exactly
// what the one-pixel code computes (the same rounding, the same saturation), and a clear source
// pixel leaves its target pixel untouched.
//
// The mode, the opacity scaling, the brightness, the transparency flag and whether clear pixels
// need keeping by hand are template parameters, so the loop holds no branch but the one that
// skips wholly clear groups.

#include "kit/gfx/blend_span_avx2.h"

#include <algorithm>
#include <cstring>

#include "kit/gfx/wide_pixels.h"

namespace kit {
namespace {

using namespace wide;

enum class Kind { kOver, kInverted, kAdd, kSubtract, kMultiply };

// A group of eight pixels split in two, as wide_pixels.h describes.
struct Halves {
    __m256i rb, ag;
};

struct Constants {
    // The opacity as its factor for the rounding multiply (see kOpacityFactors).
    __m256i opacity_factor, bright_rb, bright_ag, alpha_or, alpha_fill;
};

__attribute__((target("avx2"))) Constants ConstantsOf(const SpanBlend& blend) {
    Constants k;
    k.opacity_factor = _mm256_set1_epi16(kOpacityFactors[std::min(blend.opacity, 255u)]);
    k.bright_rb = _mm256_set1_epi32(int32_t(blend.bright_r << 16 | blend.bright_b));
    k.bright_ag = _mm256_set1_epi32(int32_t(255u << 16 | blend.bright_g));
    k.alpha_or = _mm256_set1_epi32(blend.force_opaque ? int32_t(0xFF000000u) : 0);
    // Over and add combine the alphas; a target without an alpha channel keeps 255.
    k.alpha_fill = _mm256_set1_epi32(blend.target_alpha ? 0 : int32_t(0xFF000000u));
    return k;
}

// A source without brightness inverted as the one-pixel code inverts it: straight 1 - c,
// premultiplied a - min(c, a), which is a - c saturated, on whole words; the alpha byte keeps a.
KIT_AVX2 __m256i InvertWords(__m256i s) {
    const __m256i alpha_everywhere = _mm256_shuffle_epi8(
        s, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7,
                            7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
    return _mm256_blendv_epi8(_mm256_subs_epu8(alpha_everywhere, s), s,
                              _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)));
}

// The source of eight pixels prepared as the one-pixel code prepares it (brightness, the
// inversion, then the opacity), as its two halves: the modes that blend by the source alpha
// work on halves anyway, so the prepared source is never joined and split again.
template <Kind kKind, bool kScale, bool kBright>
KIT_AVX2 Halves PrepareHalves(__m256i s, const Constants& k) {
    Halves p;
    if constexpr (kBright) {
        p.rb = MulDiv255Lo(LowBytes(s), k.bright_rb);
        p.ag = MulDiv255Lo(HighBytes(s), k.bright_ag);  // the alpha lane is times 255
        if constexpr (kKind == Kind::kInverted) {
            // As InvertWords, on the halves.
            const __m256i a = AlphaLanes(p.ag);
            p.rb = _mm256_subs_epu16(a, p.rb);
            p.ag = _mm256_blend_epi16(_mm256_subs_epu16(a, p.ag), p.ag, 0xAA);
        }
    } else {
        if constexpr (kKind == Kind::kInverted) s = InvertWords(s);
        p.rb = LowBytes(s);
        p.ag = HighBytes(s);
    }
    if constexpr (kScale) {
        p.rb = _mm256_mulhrs_epi16(p.rb, k.opacity_factor);
        p.ag = _mm256_mulhrs_epi16(p.ag, k.opacity_factor);
    }
    return p;
}

// The same source as whole words, for the modes that work on words.
template <Kind kKind, bool kScale, bool kBright>
KIT_AVX2 __m256i PrepareWords(__m256i s, const Constants& k) {
    if constexpr (!kBright && !kScale) {
        return kKind == Kind::kInverted ? InvertWords(s) : s;
    } else {
        const Halves p = PrepareHalves<kKind, kScale, kBright>(s, k);
        return Join(p.rb, p.ag);
    }
}

// Whether clear source pixels must be kept out by hand: over, add and the inverted source give
// the target back unchanged for a clear pixel, except that they fill in the alpha of a target
// without an alpha channel. Subtract and multiply always give it back unchanged.
constexpr bool FillsAlpha(Kind kind) {
    return kind == Kind::kOver || kind == Kind::kInverted || kind == Kind::kAdd;
}

// One group of eight pixels. kOpaque: the source was made opaque (no pixel is clear).
// kKeepClear: clear source pixels take the target pixel back as it was.
template <Kind kKind, bool kScale, bool kBright, bool kOpaque, bool kKeepClear>
KIT_AVX2 __m256i CompositeEight(__m256i d, __m256i s, const Constants& k) {
    if constexpr (kOpaque) s = _mm256_or_si256(s, k.alpha_or);
    const __m256i ff = _mm256_set1_epi16(0xFF);

    __m256i out;
    if constexpr (kKind == Kind::kAdd) {
        const __m256i p = PrepareWords<kKind, kScale, kBright>(s, k);
        out = _mm256_or_si256(_mm256_adds_epu8(p, d), k.alpha_fill);
    } else if constexpr (kKind == Kind::kSubtract) {
        // The target's alpha stays.
        const __m256i p = PrepareWords<kKind, kScale, kBright>(s, k);
        out = _mm256_subs_epu8(d, _mm256_and_si256(p, _mm256_set1_epi32(0x00FFFFFF)));
    } else if constexpr (kKind == Kind::kMultiply) {
        // D * (255 - a + c) / 255; the alpha lane's factor is 255, so the target's alpha stays.
        const Halves p = PrepareHalves<kKind, kScale, kBright>(s, k);
        const __m256i base = _mm256_xor_si256(AlphaLanes(p.ag), ff);
        const __m256i f_rb = _mm256_min_epu16(_mm256_add_epi16(base, p.rb), ff);
        const __m256i f_ag = _mm256_min_epu16(_mm256_add_epi16(base, p.ag), ff);
        out = _mm256_or_si256(MulDiv255Lo(LowBytes(d), f_rb), MulDiv255Hi(HighBytes(d), f_ag));
    } else if constexpr (kKind == Kind::kInverted && (kScale || kBright)) {
        // Every prepared colour is at most the prepared alpha a (the inversion leaves a - min(c,
        // a), and the opacity scales both alike), so c + d * (255 - a) / 255 stays within 255:
        // the halves add without saturating and join once.
        const Halves p = PrepareHalves<kKind, kScale, kBright>(s, k);
        const __m256i inverse = _mm256_xor_si256(AlphaLanes(p.ag), ff);
        const __m256i rb = _mm256_add_epi16(p.rb, MulDiv255Lo(LowBytes(d), inverse));
        const __m256i ag = _mm256_add_epi16(p.ag, MulDiv255Lo(HighBytes(d), inverse));
        out = _mm256_or_si256(Join(rb, ag), k.alpha_fill);
    } else {
        // Over, and the inverted source prepared on whole words alone. Any source may come
        // here, so the sum saturates as the one-pixel code's does.
        const __m256i p = PrepareWords<kKind, kScale, kBright>(s, k);
        const __m256i inverse = _mm256_xor_si256(AlphaLanesOfWord(p), ff);
        out = _mm256_or_si256(_mm256_adds_epu8(p, ScaleWords(d, inverse)), k.alpha_fill);
    }
    if constexpr (kKeepClear)
        out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(s, _mm256_setzero_si256()));
    return out;
}

KIT_AVX2 __m256i Load(const uint32_t* from) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

KIT_AVX2 void Store(uint32_t* to, __m256i x) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), x);
}

// Whole groups of eight.
template <Kind kKind, bool kScale, bool kBright, bool kOpaque, bool kKeepClear>
KIT_AVX2 void CompositeGroups(uint32_t* dst, const uint32_t* src, int count, const Constants& k) {
    for (int i = 0; i < count; i += 8) {
        const __m256i s = Load(src + i);
        if (!kOpaque && _mm256_testz_si256(s, s)) continue;
        Store(dst + i,
              CompositeEight<kKind, kScale, kBright, kOpaque, kKeepClear>(Load(dst + i), s, k));
    }
}

// Groups of eight; a group whose source is wholly clear is skipped (one test, a few hundredths
// of a group's arithmetic where none is). A span of eight or more that does not end on a whole
// group ends with the group of its last eight pixels, computed from the pixels as they were
// before the span: the ones it shares with the group before come out the same again.
template <Kind kKind, bool kScale, bool kBright, bool kOpaque, bool kKeepClear>
__attribute__((target("avx2"))) void CompositeAll(uint32_t* dst, const uint32_t* src, int count,
                                                  const Constants& k) {
    const int rest = count % 8;
    if (count >= 8 && rest != 0) {
        const __m256i last_s = Load(src + count - 8), last_d = Load(dst + count - 8);
        CompositeGroups<kKind, kScale, kBright, kOpaque, kKeepClear>(dst, src, count - rest, k);
        if (kOpaque || !_mm256_testz_si256(last_s, last_s))
            Store(dst + count - 8,
                  CompositeEight<kKind, kScale, kBright, kOpaque, kKeepClear>(last_d, last_s, k));
        return;
    }
    CompositeGroups<kKind, kScale, kBright, kOpaque, kKeepClear>(dst, src, count - rest, k);
    if (rest == 0) return;
    // A span of fewer than eight through a padded group; the padding is never copied back.
    uint32_t s[8] = {}, d[8] = {};
    std::memcpy(s, src, size_t(rest) * 4);
    std::memcpy(d, dst, size_t(rest) * 4);
    Store(d, CompositeEight<kKind, kScale, kBright, kOpaque, kKeepClear>(Load(d), Load(s), k));
    std::memcpy(dst, d, size_t(rest) * 4);
}

// Rows of spans, the blend resolved by the template.
template <Kind kKind, bool kScale, bool kBright, bool kOpaque, bool kKeepClear>
__attribute__((target("avx2"))) void CompositeRowsOf(uint32_t* dst, ptrdiff_t dst_stride,
                                                     const uint32_t* src, ptrdiff_t src_stride,
                                                     int width, int height, const void* constants) {
    const Constants& k = *static_cast<const Constants*>(constants);
    for (int row = 0; row < height; ++row, dst += dst_stride, src += src_stride)
        CompositeAll<kKind, kScale, kBright, kOpaque, kKeepClear>(dst, src, width, k);
}

template <Kind kKind, bool kScale, bool kBright>
SpanRowsFunction PickClear(bool opaque, bool fills_alpha) {
    if (opaque) return CompositeRowsOf<kKind, kScale, kBright, true, false>;
    if (FillsAlpha(kKind) && fills_alpha)
        return CompositeRowsOf<kKind, kScale, kBright, false, FillsAlpha(kKind)>;
    return CompositeRowsOf<kKind, kScale, kBright, false, false>;
}

template <Kind kKind>
SpanRowsFunction Pick(bool scale, bool bright, bool opaque, bool fills_alpha) {
    if (scale)
        return bright ? PickClear<kKind, true, true>(opaque, fills_alpha)
                      : PickClear<kKind, true, false>(opaque, fills_alpha);
    return bright ? PickClear<kKind, false, true>(opaque, fills_alpha)
                  : PickClear<kKind, false, false>(opaque, fills_alpha);
}

// Eight source pixels prepared; those of the first `valid` that were not clear and came out
// clear are listed by index.
template <bool kInverted, bool kScale, bool kBright, bool kOpaque>
KIT_AVX2 void PrepareEight(uint32_t* to, __m256i s, const Constants& k, uint32_t index, int skip,
                           int valid, std::vector<uint32_t>& vanished) {
    constexpr Kind kKind = kInverted ? Kind::kInverted : Kind::kOver;
    if constexpr (kOpaque) s = _mm256_or_si256(s, k.alpha_or);
    const __m256i p = PrepareWords<kKind, kScale, kBright>(s, k);
    Store(to, p);
    if constexpr (!kOpaque) {
        // An opaque source keeps an alpha of at least the opacity, which is above zero.
        const __m256i zero = _mm256_setzero_si256();
        const __m256i gone =
            _mm256_andnot_si256(_mm256_cmpeq_epi32(s, zero), _mm256_cmpeq_epi32(p, zero));
        int lanes = _mm256_movemask_ps(_mm256_castsi256_ps(gone)) & ((1 << valid) - (1 << skip));
        for (; lanes != 0; lanes &= lanes - 1)
            vanished.push_back(index + uint32_t(__builtin_ctz(unsigned(lanes))));
    }
}

// Eight pixels a step, the last few as CompositeAll does them (the source may be the output).
template <bool kInverted, bool kScale, bool kBright, bool kOpaque>
__attribute__((target("avx2"))) void PrepareAll(uint32_t* out, const uint32_t* src, int count,
                                                const Constants& k, uint32_t first_index,
                                                std::vector<uint32_t>& vanished) {
    const int rest = count % 8, whole = count - rest;
    const __m256i last = count >= 8 && rest != 0 ? Load(src + count - 8) : __m256i{};
    for (int i = 0; i < whole; i += 8)
        PrepareEight<kInverted, kScale, kBright, kOpaque>(
            out + i, Load(src + i), k, first_index + uint32_t(i), 0, 8, vanished);
    if (rest == 0) return;
    if (count >= 8) {
        // Only the pixels past the whole groups are listed again.
        PrepareEight<kInverted, kScale, kBright, kOpaque>(
            out + count - 8, last, k, first_index + uint32_t(count - 8), 8 - rest, 8, vanished);
        return;
    }
    uint32_t s[8] = {}, p[8];
    std::memcpy(s, src, size_t(rest) * 4);
    PrepareEight<kInverted, kScale, kBright, kOpaque>(p, Load(s), k, first_index, 0, rest,
                                                      vanished);
    std::memcpy(out, p, size_t(rest) * 4);
}

template <bool kInverted, bool kScale, bool kBright>
__attribute__((target("avx2"))) void DispatchOpaque(uint32_t* out, const uint32_t* src, int count,
                                                    bool opaque, const Constants& k,
                                                    uint32_t first_index,
                                                    std::vector<uint32_t>& vanished) {
    if (opaque)
        PrepareAll<kInverted, kScale, kBright, true>(out, src, count, k, first_index, vanished);
    else
        PrepareAll<kInverted, kScale, kBright, false>(out, src, count, k, first_index, vanished);
}

template <bool kInverted>
__attribute__((target("avx2"))) void DispatchPrepare(uint32_t* out, const uint32_t* src, int count,
                                                     const SpanBlend& blend, const Constants& k,
                                                     uint32_t first_index,
                                                     std::vector<uint32_t>& vanished) {
    const bool scale = blend.opacity != 255, opaque = blend.force_opaque;
    const bool bright = blend.bright_r != 255 || blend.bright_g != 255 || blend.bright_b != 255;
    if (scale && bright)
        DispatchOpaque<kInverted, true, true>(out, src, count, opaque, k, first_index, vanished);
    else if (scale)
        DispatchOpaque<kInverted, true, false>(out, src, count, opaque, k, first_index, vanished);
    else if (bright)
        DispatchOpaque<kInverted, false, true>(out, src, count, opaque, k, first_index, vanished);
    else
        DispatchOpaque<kInverted, false, false>(out, src, count, opaque, k, first_index, vanished);
}

}  // namespace

__attribute__((target("avx2"))) void PrepareSpanAvx2(uint32_t* out, const uint32_t* src, int count,
                                                     const SpanBlend& blend, uint32_t first_index,
                                                     std::vector<uint32_t>& vanished) {
    const Constants k = ConstantsOf(blend);
    if (blend.mode == BlendMode::kInvertedSource)
        DispatchPrepare<true>(out, src, count, blend, k, first_index, vanished);
    else
        DispatchPrepare<false>(out, src, count, blend, k, first_index, vanished);
}

__attribute__((target("avx2"))) SpanRowsFunction ResolveSpanAvx2(const SpanBlend& blend,
                                                                 void* constants) {
    static_assert(sizeof(Constants) <= kSpanConstantBytes);
    static_assert(alignof(Constants) <= 32);
    *static_cast<Constants*>(constants) = ConstantsOf(blend);
    const bool scale = blend.opacity != 255;
    const bool bright = blend.bright_r != 255 || blend.bright_g != 255 || blend.bright_b != 255;
    // Without clear source pixels the opaque source's code serves: it neither looks for them
    // nor keeps them out, and its alpha mask is 0 unless the source is made opaque.
    const bool opaque = blend.force_opaque || blend.no_clear_pixels;
    const bool fills_alpha = !blend.target_alpha;
    switch (blend.mode) {
        case BlendMode::kInvertedSource:
            return Pick<Kind::kInverted>(scale, bright, opaque, fills_alpha);
        case BlendMode::kAdd:
            return Pick<Kind::kAdd>(scale, bright, opaque, fills_alpha);
        case BlendMode::kSubtract:
            return Pick<Kind::kSubtract>(scale, bright, opaque, fills_alpha);
        case BlendMode::kMultiply:
        case BlendMode::kMultiplyAlpha:
            return Pick<Kind::kMultiply>(scale, bright, opaque, fills_alpha);
        default:
            return Pick<Kind::kOver>(scale, bright, opaque, fills_alpha);
    }
}

}  // namespace kit
