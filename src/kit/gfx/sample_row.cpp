#include "kit/gfx/sample_row.h"

#include <immintrin.h>

namespace kit {
namespace {

// (a * (256 - w) + b * w) / 256 on the four channels at once; w is 0..255.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0xFF00FFu) * iw + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((a >> 8) & 0xFF00FFu) * iw + ((b >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// a + floor((b - a) * w / 256) in each 16-bit lane, with w2 = 2 * w: exactly the one-pixel
// Lerp's (a * (256 - w) + b * w) >> 8, one multiply for both products.
__attribute__((target("avx2"), always_inline)) inline __m128i LerpLanes(__m128i a, __m128i b,
                                                                        __m128i w2) {
    return _mm_add_epi16(a, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b, a), 7), w2));
}

// Twice the sampling weights (bits 8..15 of the 16.16 positions) of four samples, in both
// 16-bit lanes of each.
__attribute__((target("avx2"), always_inline)) inline __m128i Weights(__m128i positions) {
    const __m128i doubled = _mm_and_si128(_mm_srli_epi32(positions, 7), _mm_set1_epi32(0x1FE));
    return _mm_or_si128(doubled, _mm_slli_epi32(doubled, 16));
}

// Two pixels at once: the 8 bytes at `a` in the low half, those at `b` in the high half.
__attribute__((target("avx2"), always_inline)) inline __m128i LoadPairs(const uint32_t* a,
                                                                        const uint32_t* b) {
    return _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                     reinterpret_cast<const double*>(b)));
}

// Four bilinear samples at a time while all four neighbours of all four lie inside the source;
// returns how many pixels it wrote (the rest, and the edges, go one at a time). Each sample
// reads its two neighbour pairs with two 8-byte loads; the channels are split into 16-bit
// lanes (blue and red, green and alpha) and mixed with the one-pixel code's arithmetic, so
// both give the same pixels.
__attribute__((target("avx2"))) int BilinearX4(uint32_t* out, int count, int64_t& u, int64_t& v,
                                               int64_t du, int64_t dv, const SampleSource& source) {
    const uint32_t* base = source.pixels;
    const int stride = source.stride;
    const __m128i low = _mm_set1_epi32(0x00FF00FF);
    const __m128i opaque = _mm_set1_epi32(int32_t(source.alpha_or));
    const __m128i steps_u = _mm_setr_epi32(0, int32_t(du), int32_t(2 * du), int32_t(3 * du));
    const __m128i steps_v = _mm_setr_epi32(0, int32_t(dv), int32_t(2 * dv), int32_t(3 * dv));
    // Inside: 0 <= u >> 16 < w - 1 and 0 <= v >> 16 < h - 1. The samples lie on a line, so the
    // first and the last of a group inside means all four are.
    const int64_t end_u = int64_t(source.width - 1) << 16, end_v = int64_t(source.height - 1) << 16;
    auto inside = [&](int64_t uu, int64_t vv) {
        return uu >= 0 && vv >= 0 && uu < end_u && vv < end_v;
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        if (!inside(u, v) || !inside(u + 3 * du, v + 3 * dv)) break;
        const uint32_t* at[4];
        for (int k = 0; k < 4; ++k)
            at[k] = base + ((v + k * dv) >> 16) * stride + ((u + k * du) >> 16);
        const __m128i top01 = LoadPairs(at[0], at[1]), top23 = LoadPairs(at[2], at[3]);
        const __m128i bottom01 = LoadPairs(at[0] + stride, at[1] + stride);
        const __m128i bottom23 = LoadPairs(at[2] + stride, at[3] + stride);
        auto pick = [](__m128i a, __m128i b, bool right) {
            const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
            return _mm_castps_si128(right ? _mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))
                                          : _mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
        };
        const __m128i tl = pick(top01, top23, false), tr = pick(top01, top23, true);
        const __m128i bl = pick(bottom01, bottom23, false), br = pick(bottom01, bottom23, true);
        const __m128i wx = Weights(_mm_add_epi32(_mm_set1_epi32(int32_t(u)), steps_u));
        const __m128i wy = Weights(_mm_add_epi32(_mm_set1_epi32(int32_t(v)), steps_v));
        const __m128i top_rb = LerpLanes(_mm_and_si128(tl, low), _mm_and_si128(tr, low), wx);
        const __m128i top_ag = LerpLanes(_mm_srli_epi16(tl, 8), _mm_srli_epi16(tr, 8), wx);
        const __m128i bottom_rb = LerpLanes(_mm_and_si128(bl, low), _mm_and_si128(br, low), wx);
        const __m128i bottom_ag = LerpLanes(_mm_srli_epi16(bl, 8), _mm_srli_epi16(br, 8), wx);
        const __m128i rb = LerpLanes(top_rb, bottom_rb, wy);
        const __m128i ag = LerpLanes(top_ag, bottom_ag, wy);
        // Forcing the alpha of the neighbours forces the mixed alpha; colours do not depend on it.
        const __m128i result = _mm_or_si128(_mm_or_si128(rb, _mm_slli_epi16(ag, 8)), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
        u += 4 * du;
        v += 4 * dv;
    }
    return i;
}

// One bilinear sample at (u, v).
uint32_t BilinearOne(int64_t u, int64_t v, const SampleSource& s) {
    const int64_t iu = u >> 16, iv = v >> 16;
    const uint32_t wx = uint32_t(u >> 8) & 0xFF, wy = uint32_t(v >> 8) & 0xFF;
    uint32_t p00, p10, p01, p11;
    if (iu >= 0 && iv >= 0 && iu + 1 < s.width && iv + 1 < s.height) {
        const uint32_t* at = s.pixels + iv * s.stride + iu;
        p00 = at[0] | s.alpha_or;
        p10 = at[1] | s.alpha_or;
        p01 = at[s.stride] | s.alpha_or;
        p11 = at[s.stride + 1] | s.alpha_or;
    } else {
        if (iu < -1 || iv < -1 || iu >= s.width || iv >= s.height) return 0;
        auto fetch = [&](int64_t x, int64_t y) -> uint32_t {
            if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
            return s.pixels[y * s.stride + x] | s.alpha_or;
        };
        p00 = fetch(iu, iv);
        p10 = fetch(iu + 1, iv);
        p01 = fetch(iu, iv + 1);
        p11 = fetch(iu + 1, iv + 1);
    }
    return Lerp(Lerp(p00, p10, wx), Lerp(p01, p11, wx), wy);
}

}  // namespace

void SampleRowBilinear(uint32_t* out, int count, int64_t u, int64_t v, int64_t du, int64_t dv,
                       const SampleSource& source, bool wide) {
    for (int i = 0; i < count;) {
        // Groups start at multiples of four; after a failed try one sample goes alone.
        if (wide && (i & 3) == 0) {
            i += BilinearX4(out + i, count - i, u, v, du, dv, source);
            if (i >= count) break;
        }
        out[i++] = BilinearOne(u, v, source);
        u += du;
        v += dv;
    }
}

void SampleRowNearest(uint32_t* out, int count, int64_t u, int64_t v, int64_t du, int64_t dv,
                      const SampleSource& source) {
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const int64_t iu = u >> 16, iv = v >> 16;
        out[i] = (iu >= 0 && iv >= 0 && iu < source.width && iv < source.height)
                     ? source.pixels[iv * source.stride + iu] | source.alpha_or
                     : 0;
    }
}

}  // namespace kit
