#include "kit/gfx/sample_row.h"

#include <immintrin.h>

#include <algorithm>

namespace kit {
namespace {

// (a * (256 - w) + b * w) / 256 on the four channels at once; w is 0..255.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0xFF00FFu) * iw + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((a >> 8) & 0xFF00FFu) * iw + ((b >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// a + floor((b - a) * w / 256) in each 16-bit lane, with w128 = 128 * w: exactly the one-pixel
// Lerp's (a * (256 - w) + b * w) >> 8, one multiply for both products. (b - a) * 2 and 128 * w
// both fit a signed lane and their product is 256 * (b - a) * w, so the high half is the floor.
__attribute__((target("avx2"), always_inline)) inline __m128i LerpLanes(__m128i a, __m128i b,
                                                                        __m128i w128) {
    const __m128i d = _mm_sub_epi16(b, a);
    return _mm_add_epi16(a, _mm_mulhi_epi16(_mm_add_epi16(d, d), w128));
}

// 128 times the sampling weights (bits 8..15 of the 16.16 positions) of four samples, in both
// 16-bit lanes of each: the weight byte moved to the top of each lane, then halved.
__attribute__((target("avx2"), always_inline)) inline __m128i Weights(__m128i positions) {
    const __m128i to_top = _mm_setr_epi8(-1, 1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13);
    return _mm_srli_epi16(_mm_shuffle_epi8(positions, to_top), 1);
}

// Two pixels at once: the 8 bytes at `a` in the low half, those at `b` in the high half.
__attribute__((target("avx2"), always_inline)) inline __m128i LoadPairs(const uint32_t* a,
                                                                        const uint32_t* b) {
    return _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                     reinterpret_cast<const double*>(b)));
}

// Groups of four bilinear samples whose neighbours all lie inside the source. Each sample reads
// its two neighbour pairs with two 8-byte loads; the channels are split into 16-bit lanes
// (blue and red, green and alpha) and mixed with the one-pixel code's arithmetic, so both give
// the same pixels.
__attribute__((target("avx2"))) void BilinearGroups(uint32_t* out, int groups, int64_t u, int64_t v,
                                                    int64_t du, int64_t dv,
                                                    const SampleSource& source) {
    const uint32_t* base = source.pixels;
    const int64_t stride = source.stride;
    const __m128i low = _mm_set1_epi32(0x00FF00FF);
    const __m128i opaque = _mm_set1_epi32(int32_t(source.alpha_or));
    // The positions' low 32 bits are enough for the weights.
    __m128i uu =
        _mm_setr_epi32(int32_t(u), int32_t(u + du), int32_t(u + 2 * du), int32_t(u + 3 * du));
    __m128i vv =
        _mm_setr_epi32(int32_t(v), int32_t(v + dv), int32_t(v + 2 * dv), int32_t(v + 3 * dv));
    const __m128i step_u = _mm_set1_epi32(int32_t(4 * du)),
                  step_v = _mm_set1_epi32(int32_t(4 * dv));
    auto pick = [](__m128i a, __m128i b, bool right) {
        const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
        return _mm_castps_si128(right ? _mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))
                                      : _mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
    };
    // Inside the source the positions fit 32 bits (the caller checks the size): stepping their
    // low halves gives the same pixels with cheaper arithmetic.
    uint32_t pu = uint32_t(u), pv = uint32_t(v);
    const uint32_t step_pu = uint32_t(du), step_pv = uint32_t(dv);
    auto next = [&]() {
        const uint32_t* at = base + size_t(pv >> 16) * size_t(stride) + (pu >> 16);
        pu += step_pu;
        pv += step_pv;
        return at;
    };
    // Two groups a step: more independent loads for the processor to overlap.
#pragma GCC unroll 2
    for (int g = 0; g < groups; ++g, out += 4) {
        const uint32_t* a0 = next();
        const uint32_t* a1 = next();
        const uint32_t* a2 = next();
        const uint32_t* a3 = next();
        const __m128i top01 = LoadPairs(a0, a1), top23 = LoadPairs(a2, a3);
        const __m128i bottom01 = LoadPairs(a0 + stride, a1 + stride);
        const __m128i bottom23 = LoadPairs(a2 + stride, a3 + stride);
        const __m128i tl = pick(top01, top23, false), tr = pick(top01, top23, true);
        const __m128i bl = pick(bottom01, bottom23, false), br = pick(bottom01, bottom23, true);
        const __m128i wx = Weights(uu), wy = Weights(vv);
        uu = _mm_add_epi32(uu, step_u);
        vv = _mm_add_epi32(vv, step_v);
        const __m128i top_rb = LerpLanes(_mm_and_si128(tl, low), _mm_and_si128(tr, low), wx);
        const __m128i top_ag = LerpLanes(_mm_srli_epi16(tl, 8), _mm_srli_epi16(tr, 8), wx);
        const __m128i bottom_rb = LerpLanes(_mm_and_si128(bl, low), _mm_and_si128(br, low), wx);
        const __m128i bottom_ag = LerpLanes(_mm_srli_epi16(bl, 8), _mm_srli_epi16(br, 8), wx);
        const __m128i rb = LerpLanes(top_rb, bottom_rb, wy);
        const __m128i ag = LerpLanes(top_ag, bottom_ag, wy);
        // Forcing the alpha of the neighbours forces the mixed alpha; colours do not depend on it.
        const __m128i result = _mm_or_si128(_mm_or_si128(rb, _mm_slli_epi16(ag, 8)), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
    }
}

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Narrows [lo, hi) to the samples i with 0 <= pos + i * step < end.
void KeepInside(int64_t pos, int64_t step, int64_t end, int& lo, int& hi) {
    int64_t first = 0, last = hi;  // last is exclusive
    if (step == 0) {
        if (pos < 0 || pos >= end) last = first;
    } else if (step > 0) {
        if (pos < 0) first = FloorDiv(-pos + step - 1, step);
        last = pos >= end ? 0 : FloorDiv(end - 1 - pos, step) + 1;
    } else {
        const int64_t back = -step;
        if (pos >= end) first = FloorDiv(pos - end, back) + 1;
        last = pos < 0 ? 0 : FloorDiv(pos, back) + 1;
    }
    lo = int(std::max<int64_t>(lo, first));
    hi = int(std::min<int64_t>(hi, last));
}

// The groups step positions in 32 bits: 16.16 positions inside a source this wide fit.
constexpr int kMaxGroupSide = 65536;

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
    // The samples whose four neighbours all lie inside go four at a time, the last group ending
    // at the last of them (it may take up to three samples again, which gives the same pixels);
    // the edges, and runs too short for a group, one at a time.
    int lo = 0, hi = 0;
    if (wide && source.width > 1 && source.height > 1 && source.width <= kMaxGroupSide &&
        source.height <= kMaxGroupSide) {
        hi = count;
        KeepInside(u, du, int64_t(source.width - 1) << 16, lo, hi);
        KeepInside(v, dv, int64_t(source.height - 1) << 16, lo, hi);
    }
    if (hi - lo < 4) lo = hi = count;
    for (int i = 0; i < lo; ++i) out[i] = BilinearOne(u + i * du, v + i * dv, source);
    if (hi > lo) {
        const int groups = (hi - lo) / 4;
        BilinearGroups(out + lo, groups, u + lo * du, v + lo * dv, du, dv, source);
        if ((hi - lo) % 4 != 0)
            BilinearGroups(out + hi - 4, 1, u + (hi - 4) * du, v + (hi - 4) * dv, du, dv, source);
    }
    for (int i = hi; i < count; ++i) out[i] = BilinearOne(u + i * du, v + i * dv, source);
}

void SampleRowNearest(uint32_t* out, int count, int64_t u, int64_t v, int64_t du, int64_t dv,
                      const SampleSource& source) {
    // Outside the source the samples are clear; inside, no check per sample.
    int lo = 0, hi = count;
    KeepInside(u, du, int64_t(source.width) << 16, lo, hi);
    KeepInside(v, dv, int64_t(source.height) << 16, lo, hi);
    if (lo >= hi) lo = hi = count;
    for (int i = 0; i < lo; ++i) out[i] = 0;
    const uint32_t* base = source.pixels;
    const int64_t stride = source.stride;
    int64_t pu = u + lo * du, pv = v + lo * dv;
    for (int i = lo; i < hi; ++i, pu += du, pv += dv)
        out[i] = base[(pv >> 16) * stride + (pu >> 16)] | source.alpha_or;
    for (int i = hi; i < count; ++i) out[i] = 0;
}

}  // namespace kit
