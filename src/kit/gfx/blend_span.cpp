/*
 * Composites source pixels onto a target row for each blend mode, and prepares sources to be drawn
 * many times. Combine first runs a source pixel through Prepare (transparency flag, brightness,
 * inversion, opacity) and then applies the mode's formula. CompositePixel, CompositeSpan and
 * SpanCompositor's one-pixel path all go through Combine; SpanCompositor and PrepareSpan hand off
 * to the AVX2 routines when HasFastBlendRow holds. On the prepared path, PrepareSpan runs once and
 * records in `vanished` each pixel that became zero. PreparedRowCompositor later blends by the
 * mode alone and FillVanishedAlpha restores the alpha those pixels would have filled.
 */
#include "kit/gfx/blend_span.h"

#include <algorithm>

#include "kit/gfx/blend_row.h"
#include "kit/gfx/blend_span_avx2.h"
#include "kit/gfx/pixel.h"

namespace kit {
namespace {

inline uint32_t Channel(uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The source after brightness, the inverted source and the opacity: premultiplied (a, r, g, b).
struct Prepared {
    uint32_t a, r, g, b;
};

// The order is brightness, then inversion, then opacity. For example, a = 200 and r = 50 inverted
// give r = 150, and opacity 128 then scales that to about 75.
inline Prepared Prepare(uint32_t s, uint32_t opacity, const SpanBlend& k) {
    Prepared p{Channel(s, 24), Channel(s, 16), Channel(s, 8), Channel(s, 0)};
    if (k.force_opaque) p.a = 255;
    if (k.bright_r != 255) p.r = MulDiv255(p.r, k.bright_r);
    if (k.bright_g != 255) p.g = MulDiv255(p.g, k.bright_g);
    if (k.bright_b != 255) p.b = MulDiv255(p.b, k.bright_b);
    if (k.mode == BlendMode::kInvertedSource) {
        // Straight colour 1 - c, premultiplied: a - c'.
        p.r = p.a - (p.r > p.a ? p.a : p.r);
        p.g = p.a - (p.g > p.a ? p.a : p.g);
        p.b = p.a - (p.b > p.a ? p.a : p.b);
    }
    if (opacity != 255) {
        p.a = MulDiv255(p.a, opacity);
        p.r = MulDiv255(p.r, opacity);
        p.g = MulDiv255(p.g, opacity);
        p.b = MulDiv255(p.b, opacity);
    }
    return p;
}

inline uint32_t Over(uint32_t d, const Prepared& s, bool target_alpha) {
    uint32_t inverse = 255 - s.a;
    auto mix = [inverse](uint32_t sc, uint32_t dc) {
        // The clamp at 255 covers source colours that exceed their alpha; a valid premultiplied
        // source never reaches it.
        uint32_t c = sc + MulDiv255(dc, inverse);
        return c > 255 ? 255 : c;
    };
    // A target without an alpha channel always gets 255, which is what FillsClearedAlpha and
    // FillVanishedAlpha rely on.
    uint32_t a = target_alpha ? mix(s.a, Channel(d, 24)) : 255;
    return Pack(a, mix(s.r, Channel(d, 16)), mix(s.g, Channel(d, 8)), mix(s.b, Channel(d, 0)));
}

inline uint32_t Add(uint32_t d, const Prepared& s, bool target_alpha) {
    auto add = [](uint32_t sc, uint32_t dc) {
        uint32_t c = sc + dc;
        return c > 255 ? 255 : c;
    };
    uint32_t a = target_alpha ? add(s.a, Channel(d, 24)) : 255;
    return Pack(a, add(s.r, Channel(d, 16)), add(s.g, Channel(d, 8)), add(s.b, Channel(d, 0)));
}

inline uint32_t Subtract(uint32_t d, const Prepared& s) {
    // Floors each channel at 0, and the target's alpha is kept.
    auto sub = [](uint32_t sc, uint32_t dc) { return dc > sc ? dc - sc : 0; };
    return Pack(Channel(d, 24), sub(s.r, Channel(d, 16)), sub(s.g, Channel(d, 8)),
                sub(s.b, Channel(d, 0)));
}

// D * lerp(1, S, As): with premultiplied s the factor is (255 - a + s) / 255.
inline uint32_t Multiply(uint32_t d, const Prepared& s) {
    // For a = 255 and c = 128 the factor is 128, so d = 200 becomes about 100. A clear source (a =
    // 0, c = 0) gives 255 and leaves d as it was.
    uint32_t base = 255 - s.a;
    auto mul = [base](uint32_t sc, uint32_t dc) {
        uint32_t f = base + sc;
        return MulDiv255(dc, f > 255 ? 255 : f);
    };
    return Pack(Channel(d, 24), mul(s.r, Channel(d, 16)), mul(s.g, Channel(d, 8)),
                mul(s.b, Channel(d, 0)));
}

inline uint32_t Combine(uint32_t d, uint32_t src, uint32_t opacity, const SpanBlend& k) {
    Prepared s = Prepare(src, opacity, k);
    switch (k.mode) {
        case BlendMode::kAdd:
            return Add(d, s, k.target_alpha);
        case BlendMode::kSubtract:
            return Subtract(d, s);
        case BlendMode::kMultiply:
        case BlendMode::kMultiplyAlpha:
            return Multiply(d, s);
        default:
            return Over(d, s, k.target_alpha);
    }
}

}  // namespace

uint32_t EffectiveOpacity(BlendMode mode, int param) {
    // Out-of-range parameters clamp: 300 gives 255 and -5 gives 0.
    if (mode == BlendMode::kNone || mode == BlendMode::kMultiply) return 255;
    return static_cast<uint32_t>(param < 0 ? 0 : (param > 255 ? 255 : param));
}

uint32_t CompositePixel(uint32_t dst, uint32_t src, const SpanBlend& blend) {
    return Combine(dst, src, blend.opacity, blend);
}

bool PreparesSource(const SpanBlend& blend) {
    return blend.force_opaque || blend.opacity != 255 || blend.bright_r != 255 ||
           blend.bright_g != 255 || blend.bright_b != 255 ||
           blend.mode == BlendMode::kInvertedSource;
}

uint64_t PreparationOf(const SpanBlend& blend) {
    const uint64_t inverted = blend.mode == BlendMode::kInvertedSource ? 1 : 0;
    // Bit 0 is always set, so the result is never 0. Bit 1 holds the inversion, bits 2-9 the
    // opacity, and bits 10-17, 18-25 and 26-33 the three brightnesses.
    return 1 | inverted << 1 | uint64_t(std::min(blend.opacity, 255u)) << 2 |
           uint64_t(blend.bright_r) << 10 | uint64_t(blend.bright_g) << 18 |
           uint64_t(blend.bright_b) << 26;
}

SpanBlend PreparedBlend(const SpanBlend& blend) {
    // Every other field keeps its default (opacity and brightness 255, flags off), so the prepared
    // source is not prepared again.
    SpanBlend prepared;
    // The inversion is part of the prepared source; what is left is source-over.
    prepared.mode = blend.mode == BlendMode::kInvertedSource ? BlendMode::kAlpha : blend.mode;
    prepared.target_alpha = blend.target_alpha;
    return prepared;
}

bool FillsClearedAlpha(const SpanBlend& blend) {
    // Subtract and multiply keep the target's alpha, so a clear source leaves nothing to fill.
    return !blend.target_alpha && blend.mode != BlendMode::kSubtract &&
           blend.mode != BlendMode::kMultiply && blend.mode != BlendMode::kMultiplyAlpha;
}

void PrepareSpan(uint32_t* out, const uint32_t* src, int count, const SpanBlend& blend,
                 uint32_t first_index, std::vector<uint32_t>& vanished) {
    if (HasFastBlendRow()) {
        PrepareSpanAvx2(out, src, count, blend, first_index, vanished);
        return;
    }
    for (int i = 0; i < count; ++i) {
        // A clear source stays 0 and is not listed. With the transparency flag its alpha becomes
        // 255, so it is not clear.
        if (!blend.force_opaque && src[i] == 0) {
            out[i] = 0;
            continue;
        }
        const Prepared p = Prepare(src[i], blend.opacity, blend);
        out[i] = Pack(p.a, p.r, p.g, p.b);
        // A pixel can vanish when a small opacity or brightness rounds every channel to 0.
        if (out[i] == 0) vanished.push_back(first_index + uint32_t(i));
    }
}

ClearEnds FindClearEnds(const uint32_t* pixels, int count) {
    ClearEnds ends;
    while (ends.lead < count && pixels[ends.lead] == 0) ++ends.lead;
    // When every pixel is clear, lead equals count and trail stays 0.
    if (ends.lead == count) return ends;
    while (pixels[count - 1 - ends.trail] == 0) ++ends.trail;
    for (int i = ends.lead; i < count - ends.trail && !ends.between; ++i)
        ends.between = pixels[i] == 0;
    return ends;
}

void FillVanishedAlpha(uint32_t* dst, uint32_t first_index, int count,
                       const std::vector<uint32_t>& vanished) {
    // The binary search needs `vanished` in ascending order, as PrepareSpan appends it for
    // increasing first_index.
    auto it = std::lower_bound(vanished.begin(), vanished.end(), first_index);
    for (; it != vanished.end() && *it < first_index + uint32_t(count); ++it)
        dst[*it - first_index] |= 0xFF000000u;
}

namespace {

SpanBlend WithoutClearPixels(SpanBlend blend) {
    blend.no_clear_pixels = true;
    return blend;
}

}  // namespace

// fills_ comes from the original blend, because PreparedBlend drops the inversion that
// FillsClearedAlpha's check depends on.
PreparedRowCompositor::PreparedRowCompositor(const SpanBlend& blend)
    : with_clear_(PreparedBlend(blend)),
      without_clear_(WithoutClearPixels(PreparedBlend(blend))),
      fills_(FillsClearedAlpha(blend)) {}

void PreparedRowCompositor::Composite(uint32_t* dst, const uint32_t* row, int row_width,
                                      uint32_t row_index, int left, int count,
                                      const ClearEnds& ends,
                                      const std::vector<uint32_t>& vanished) const {
    // The span is clipped to the row's non-clear middle. For left 2, count 10, width 16, lead 4
    // and trail 3, from = 4 and until = 12, so 8 pixels are composited starting at dst + 2.
    const int from = std::max(left, ends.lead),
              until = std::min(left + count, row_width - ends.trail);
    if (from < until)
        (ends.between ? with_clear_ : without_clear_)
            .Composite(dst + (from - left), row + from, until - from);
    // This covers the whole requested span, including the clear ends skipped above.
    if (fills_ && !vanished.empty())
        FillVanishedAlpha(dst, row_index + uint32_t(left), count, vanished);
}

void CompositeSpan(uint32_t* dst, const uint32_t* src, const uint8_t* coverage, int count,
                   const SpanBlend& blend) {
    // An opacity of 0 changes no pixel in any mode.
    if (blend.opacity == 0) return;
    if (coverage) {
        for (int i = 0; i < count; ++i) {
            if (coverage[i] == 0) continue;
            uint32_t opacity =
                coverage[i] == 255 ? blend.opacity : MulDiv255(blend.opacity, coverage[i]);
            if (opacity != 0) dst[i] = Combine(dst[i], src[i], opacity, blend);
        }
        return;
    }
    SpanCompositor(blend).Composite(dst, src, count);
}

SpanCompositor::SpanCompositor(const SpanBlend& blend) : blend_(blend) {
    // Without AVX2, rows_ stays null and constants_ is never filled, so CompositeRows takes the
    // one-pixel loop.
    if (HasFastBlendRow()) rows_ = ResolveSpanAvx2(blend, constants_);
}

void SpanCompositor::CompositeRows(uint32_t* dst, ptrdiff_t dst_stride, const uint32_t* src,
                                   ptrdiff_t src_stride, int width, int height) const {
    if (blend_.opacity == 0) return;
    if (rows_) {
        rows_(dst, dst_stride, src, src_stride, width, height, constants_);
        return;
    }
    // The transparency flag makes clear pixels opaque, so they cannot be skipped. no_clear_pixels
    // makes the test needless.
    const bool skips_clear = !blend_.force_opaque && !blend_.no_clear_pixels;
    for (int row = 0; row < height; ++row, dst += dst_stride, src += src_stride) {
        for (int i = 0; i < width; ++i) {
            // A clear source pixel changes nothing in any mode.
            if (skips_clear && src[i] == 0) continue;
            dst[i] = Combine(dst[i], src[i], blend_.opacity, blend_);
        }
    }
}

}  // namespace kit
