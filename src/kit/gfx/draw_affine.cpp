// Turned and mirrored draws: every target row of the box is mapped back into the source with
// 16.16 fixed-point steps, sampled (nearest, or bilinear with 8-bit weights) into the row
// buffer, and composited like any other row. Samples beyond the source are clear, so turned
// edges fade over one pixel with bilinear sampling.

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "kit/gfx/blend_row.h"
#include "kit/gfx/blend_span.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_table.h"
#include "kit/gfx/placement.h"

namespace kit {
namespace {

// (a * (256 - w) + b * w) / 256 on the four channels at once; w is 0..255.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0xFF00FFu) * iw + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((a >> 8) & 0xFF00FFu) * iw + ((b >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// The part of a row (t = 0, 1, ...) where lo < a + b * t < hi can hold, widened by one pixel
// on each side (the samples are checked one by one anyway).
void Narrow(double a, double b, double lo, double hi, double& t_lo, double& t_hi) {
    if (b == 0) {
        if (!(a > lo && a < hi)) t_hi = t_lo - 1;
        return;
    }
    double t1 = (lo - a) / b, t2 = (hi - a) / b;
    if (t1 > t2) std::swap(t1, t2);
    t_lo = std::max(t_lo, std::floor(t1) - 1);
    t_hi = std::min(t_hi, std::ceil(t2) + 1);
}

constexpr double kOne = 65536.0;

__attribute__((target("avx2"))) inline __m256i LerpX8(__m256i a, __m256i b, __m256i w) {
    const __m256i mask = _mm256_set1_epi32(0xFF00FF);
    const __m256i iw = _mm256_sub_epi32(_mm256_set1_epi32(256), w);
    const __m256i rb = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(a, mask), iw),
                                           _mm256_mullo_epi32(_mm256_and_si256(b, mask), w)),
                          8),
        mask);
    const __m256i ag = _mm256_and_si256(
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(a, 8), mask), iw),
                         _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(b, 8), mask), w)),
        _mm256_set1_epi32(int(0xFF00FF00u)));
    return _mm256_or_si256(rb, ag);
}

// Eight bilinear samples at a time while all four neighbours of all eight lie inside the
// source; returns how many pixels it wrote (the rest, and the edges, go one at a time). The
// arithmetic is the one-pixel code's, so both give the same pixels.
__attribute__((target("avx2"))) int BilinearX8(uint32_t* out, int count, int64_t& u, int64_t& v,
                                               int64_t du, int64_t dv, const uint32_t* base,
                                               int stride, int src_w, int src_h,
                                               uint32_t alpha_or) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i du8 = _mm256_set1_epi32(int32_t(du)), dv8 = _mm256_set1_epi32(int32_t(dv));
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i opaque = _mm256_set1_epi32(int32_t(alpha_or));
    const __m256i stride8 = _mm256_set1_epi32(stride);
    const __m256i max_x = _mm256_set1_epi32(src_w - 1), max_y = _mm256_set1_epi32(src_h - 1);
    const __m256i zero = _mm256_setzero_si256();
    const int* at = reinterpret_cast<const int*>(base);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i uu =
            _mm256_add_epi32(_mm256_set1_epi32(int32_t(u)), _mm256_mullo_epi32(lanes, du8));
        const __m256i vv =
            _mm256_add_epi32(_mm256_set1_epi32(int32_t(v)), _mm256_mullo_epi32(lanes, dv8));
        const __m256i iu = _mm256_srai_epi32(uu, 16), iv = _mm256_srai_epi32(vv, 16);
        // Inside: 0 <= iu < w - 1 and 0 <= iv < h - 1.
        const __m256i outside = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(iu, _mm256_sub_epi32(max_x, _mm256_set1_epi32(1))),
                            _mm256_cmpgt_epi32(zero, iu)),
            _mm256_or_si256(_mm256_cmpgt_epi32(iv, _mm256_sub_epi32(max_y, _mm256_set1_epi32(1))),
                            _mm256_cmpgt_epi32(zero, iv)));
        if (!_mm256_testz_si256(outside, outside)) break;
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(iv, stride8), iu);
        const __m256i p00 = _mm256_or_si256(_mm256_i32gather_epi32(at, index, 4), opaque);
        const __m256i p10 = _mm256_or_si256(_mm256_i32gather_epi32(at + 1, index, 4), opaque);
        const __m256i p01 = _mm256_or_si256(_mm256_i32gather_epi32(at + stride, index, 4), opaque);
        const __m256i p11 =
            _mm256_or_si256(_mm256_i32gather_epi32(at + stride + 1, index, 4), opaque);
        const __m256i wx = _mm256_and_si256(_mm256_srli_epi32(uu, 8), byte);
        const __m256i wy = _mm256_and_si256(_mm256_srli_epi32(vv, 8), byte);
        const __m256i result = LerpX8(LerpX8(p00, p10, wx), LerpX8(p01, p11, wx), wy);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
        u += 8 * du;
        v += 8 * dv;
    }
    return i;
}

}  // namespace

void Graphics::DrawAffine(ImageEntry& target, ImageEntry& source, int src_x, int src_y, int src_w,
                          int src_h, const Placement& p, int x1, int y1, int x2, int y2,
                          bool force_opaque) {
    const double det = p.m00 * p.m11 - p.m01 * p.m10;
    const double i00 = p.m11 / det, i01 = -p.m01 / det, i10 = -p.m10 / det, i11 = p.m00 / det;
    const bool bilinear = state_.sampling == Sampling::kBilinear;
    // Bilinear samples sit half a pixel back, so that a pixel centre reads its own source pixel.
    const double shift = bilinear ? 0.5 : 0.0;
    const int stride = source.StrideBytes() / 4;
    const uint32_t* base = source.Pixels() + size_t(src_y) * stride + src_x;
    const uint32_t alpha_or = force_opaque ? 0xFF000000u : 0u;
    const int64_t du = std::llround(i00 * kOne), dv = std::llround(i10 * kOne);
    const int width = x2 - x1;
    scratch_.resize(size_t(width));
    const bool span = NeedsSpanCompositor();
    const uint32_t opacity = EffectiveOpacity(state_.blend, state_.blend_param);
    const int target_stride = target.StrideBytes() / 4;
    const double lo = bilinear ? -1.0 : 0.0;
    for (int y = y1; y < y2; ++y) {
        const double ox = x1 + 0.5 - p.tx, oy = y + 0.5 - p.ty;
        const double u0 = i00 * ox + i01 * oy - shift, v0 = i10 * ox + i11 * oy - shift;
        double t_lo = 0, t_hi = width - 1;
        Narrow(u0, i00, lo, src_w, t_lo, t_hi);
        Narrow(v0, i10, lo, src_h, t_lo, t_hi);
        if (t_lo > t_hi) continue;
        const int first = int(t_lo), count = int(t_hi) - first + 1;
        int64_t u = std::llround((u0 + i00 * first) * kOne);
        int64_t v = std::llround((v0 + i10 * first) * kOne);
        uint32_t* out = scratch_.data();
        if (bilinear) {
            // The wide path runs while its samples stay inside the source (the steps fit 32
            // bits there); the edges and the rest go one pixel at a time.
            const bool wide = HasFastBlendRow() && src_w < (1 << 14) && src_h < (1 << 14) &&
                              std::llabs(du) < (1 << 26) && std::llabs(dv) < (1 << 26);
            // One sample at the present (u, v).
            auto one = [&]() -> uint32_t {
                const int64_t iu = u >> 16, iv = v >> 16;
                const uint32_t wx = uint32_t(u >> 8) & 0xFF, wy = uint32_t(v >> 8) & 0xFF;
                uint32_t p00, p10, p01, p11;
                if (iu >= 0 && iv >= 0 && iu + 1 < src_w && iv + 1 < src_h) {
                    const uint32_t* at = base + iv * stride + iu;
                    p00 = at[0] | alpha_or;
                    p10 = at[1] | alpha_or;
                    p01 = at[stride] | alpha_or;
                    p11 = at[stride + 1] | alpha_or;
                } else {
                    if (iu < -1 || iv < -1 || iu >= src_w || iv >= src_h) return 0;
                    auto fetch = [&](int64_t x, int64_t yy) -> uint32_t {
                        if (x < 0 || yy < 0 || x >= src_w || yy >= src_h) return 0;
                        return base[yy * stride + x] | alpha_or;
                    };
                    p00 = fetch(iu, iv);
                    p10 = fetch(iu + 1, iv);
                    p01 = fetch(iu, iv + 1);
                    p11 = fetch(iu + 1, iv + 1);
                }
                return Lerp(Lerp(p00, p10, wx), Lerp(p01, p11, wx), wy);
            };
            for (int i = 0; i < count;) {
                if (wide && (i & 7) == 0) {
                    i += BilinearX8(out + i, count - i, u, v, du, dv, base, stride, src_w, src_h,
                                    alpha_or);
                    if (i >= count) break;
                }
                out[i++] = one();
                u += du;
                v += dv;
            }
        } else {
            for (int i = 0; i < count; ++i, u += du, v += dv) {
                const int64_t iu = u >> 16, iv = v >> 16;
                out[i] = (iu >= 0 && iv >= 0 && iu < src_w && iv < src_h)
                             ? base[iv * stride + iu] | alpha_or
                             : 0;
            }
        }
        if (span) {
            CompositeRows(target, x1 + first, y, count, 1, out, count, nullptr, false);
        } else {
            BlendRowOver(target.Pixels() + size_t(y) * target_stride + x1 + first, out, count,
                         opacity);
        }
    }
    target.MarkChanged();
}

}  // namespace kit
