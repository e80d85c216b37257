#include "presentation/effects/pixel_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <numbers>
#include <vector>

#include "kit/gfx/pixel.h"

namespace {

// Colour matrices work in 1/4096 steps.
constexpr int kOne = 4096;
// Luma weights in 1/4096 steps (0.2126, 0.7152, 0.0722); they sum to kOne.
constexpr int kLumaR = 871, kLumaG = 2929, kLumaB = 296;

uint32_t* Row(const kit::WritablePixelRows& rows, int y) {
    return rows.pixels + size_t(y) * size_t(rows.stride_bytes / 4);
}

int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Runs `per_pixel` on the straight colour of every pixel that is not fully transparent and
// stores the result premultiplied again. `per_pixel` is taken by value and the bounds into
// locals: the pixel stores could otherwise alias them and force reloads in every step.
template <typename F>
void ForEachStraightColour(const kit::WritablePixelRows& rows, F per_pixel) {
    const int width = rows.width, height = rows.height;
    for (int y = 0; y < height; ++y) {
        uint32_t* __restrict row = Row(rows, y);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (a == 0) continue;
            int r, g, b;
            if (a == 255) {
                r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            } else {
                const kit::StraightRgba s = kit::Unpremultiply(p);
                r = s.r, g = s.g, b = s.b;
            }
            per_pixel(r, g, b);
            row[x] = a == 255 ? (0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b))
                              : kit::PremultipliedPixel(uint32_t(r), uint32_t(g), uint32_t(b), a);
        }
    }
}

using Matrix = std::array<int, 9>;

// The relative hue and saturation matrix and the brightness table over every pixel of `rows`.
void FilterHsbRelativeRows(const kit::WritablePixelRows& rows, const Matrix& m,
                           const std::array<uint8_t, 256>& bright) {
    const int m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6],
              m7 = m[7], m8 = m[8];
    ForEachStraightColour(rows, [=](int& r, int& g, int& b) {
        const int nr = (m0 * r + m1 * g + m2 * b + kOne / 2) >> 12;
        const int ng = (m3 * r + m4 * g + m5 * b + kOne / 2) >> 12;
        const int nb = (m6 * r + m7 * g + m8 * b + kOne / 2) >> 12;
        r = bright[size_t(Clamp255(nr))];
        g = bright[size_t(Clamp255(ng))];
        b = bright[size_t(Clamp255(nb))];
    });
}

// The hue turn about the grey axis that keeps luma, combined with the saturation change.
Matrix HueSaturationMatrix(int hue_degrees, int saturation) {
    const double angle = hue_degrees * std::numbers::pi / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double lr = kLumaR / double(kOne), lg = kLumaG / double(kOne), lb = kLumaB / double(kOne);
    // The turn about the grey axis in the form that keeps luma (the 0.143, 0.140, 0.283 row
    // keeps green's luma for these weights).
    const double m[9] = {
        lr + c * (1 - lr) - s * lr, lg - c * lg - s * lg,          lb - c * lb + s * (1 - lb),
        lr - c * lr + s * 0.143,    lg + c * (1 - lg) + s * 0.140, lb - c * lb - s * 0.283,
        lr - c * lr - s * (1 - lr), lg - c * lg + s * lg,          lb + c * (1 - lb) + s * lb,
    };
    const double k = std::max(0, 100 + saturation) / 100.0;
    const double grey[3] = {lr, lg, lb};
    Matrix out{};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out[size_t(row * 3 + col)] =
                int(std::lround((grey[col] + k * (m[row * 3 + col] - grey[col])) * kOne));
    return out;
}

std::array<uint8_t, 256> BrightnessTable(int brightness) {
    const int v = std::clamp(brightness, -100, 100);
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = uint8_t(v < 0 ? c * (100 + v) / 100 : c + (255 - c) * v / 100);
    return table;
}

// The fully saturated colour of a hue in degrees.
std::array<int, 3> ColourOfHue(int hue) {
    const int h = ((hue % 360) + 360) % 360;
    const int sector = h / 60, f = (h % 60) * 255 / 60;
    switch (sector) {
        case 0:
            return {255, f, 0};
        case 1:
            return {255 - f, 255, 0};
        case 2:
            return {0, 255, f};
        case 3:
            return {0, 255 - f, 255};
        case 4:
            return {f, 0, 255};
        default:
            return {255, 0, 255 - f};
    }
}

}  // namespace

namespace {

// The drawing brightness of a percentage -100..100 as arithmetic (the same values as its table):
// toward black c x (100 + v) / 100, toward white c + (255 - c) x v / 100. x / 100 for the
// x <= 25500 these give is (x x 5243) >> 19 exactly.
#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i Brighten(__m256i c, int v) {
    if (v == 0) return c;
    // (c x k) x 5243 = c x (k x 5243): one product per channel.
    if (v < 0)
        return _mm256_srli_epi32(_mm256_mullo_epi32(c, _mm256_set1_epi32((100 + v) * 5243)), 19);
    const __m256i x = _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set1_epi32(255), c),
                                         _mm256_set1_epi32(v * 5243));
    return _mm256_add_epi32(c, _mm256_srli_epi32(x, 19));
}

// One output channel of eight pixels: a row of the matrix, rounded, clamped and brightened.
__attribute__((target("avx2"))) inline __m256i MatrixRow(const __m256i* k, int i, __m256i r,
                                                         __m256i g, __m256i b, __m256i half,
                                                         __m256i zero, __m256i ff, int brightness) {
    __m256i v = _mm256_add_epi32(_mm256_mullo_epi32(k[i], r), _mm256_mullo_epi32(k[i + 1], g));
    v = _mm256_add_epi32(v, _mm256_add_epi32(_mm256_mullo_epi32(k[i + 2], b), half));
    v = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(v, 12), zero), ff);
    return Brighten(v, brightness);
}

// The relative hue and saturation matrix and the brightness over runs of eight opaque pixels;
// returns how many pixels of the row it did (the rest, and any group with a pixel that is not
// opaque, go through the one-pixel code).
__attribute__((target("avx2"))) int RelativeHsbOpaqueAvx2(uint32_t* row, int width,
                                                          const std::array<int, 9>& m,
                                                          int brightness) {
    const __m256i ff = _mm256_set1_epi32(0xFF);
    const __m256i half = _mm256_set1_epi32(kOne / 2);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
    __m256i k[9];
    for (int i = 0; i < 9; ++i) k[i] = _mm256_set1_epi32(m[size_t(i)]);
    // Coefficients that fit 16 bits (every saturation a game normally uses): each channel is
    // two pair products, (r, g) . (m0, m1) + (b, 1) . (m2, half), the same sums exactly.
    bool short_matrix = true;
    for (int v : m) short_matrix = short_matrix && v >= -32768 && v <= 32767;
    int x = 0;
    if (short_matrix) {
        const auto pair = [](int low, int high) {
            return int32_t(uint32_t(low) & 0xFFFF) | int32_t(uint32_t(high) << 16);
        };
        const __m256i rg_of =
            _mm256_setr_epi8(2, -1, 1, -1, 6, -1, 5, -1, 10, -1, 9, -1, 14, -1, 13, -1, 2, -1, 1,
                             -1, 6, -1, 5, -1, 10, -1, 9, -1, 14, -1, 13, -1);
        const __m256i b_of =
            _mm256_setr_epi8(0, -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1, -1, -1, 0, -1, -1,
                             -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1, -1, -1);
        const __m256i one_high = _mm256_set1_epi32(0x10000);
        __m256i rg_k[3], b_k[3];
        for (int i = 0; i < 3; ++i) {
            rg_k[i] = _mm256_set1_epi32(pair(m[size_t(3 * i)], m[size_t(3 * i + 1)]));
            b_k[i] = _mm256_set1_epi32(pair(m[size_t(3 * i + 2)], kOne / 2));
        }
        for (; x + 8 <= width; x += 8) {
            __m256i* at = reinterpret_cast<__m256i*>(row + x);
            const __m256i p = _mm256_loadu_si256(at);
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(p, opaque), opaque)) != -1)
                return x;
            const __m256i rg = _mm256_shuffle_epi8(p, rg_of);
            const __m256i b1 = _mm256_or_si256(_mm256_shuffle_epi8(p, b_of), one_high);
            __m256i c[3];
            for (int i = 0; i < 3; ++i) {
                const __m256i v =
                    _mm256_add_epi32(_mm256_madd_epi16(rg, rg_k[i]), _mm256_madd_epi16(b1, b_k[i]));
                c[i] =
                    Brighten(_mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(v, 12), zero), ff),
                             brightness);
            }
            const __m256i out =
                _mm256_or_si256(_mm256_or_si256(opaque, _mm256_slli_epi32(c[0], 16)),
                                _mm256_or_si256(_mm256_slli_epi32(c[1], 8), c[2]));
            _mm256_storeu_si256(at, out);
        }
        return x;
    }
    for (; x + 8 <= width; x += 8) {
        __m256i* at = reinterpret_cast<__m256i*>(row + x);
        const __m256i p = _mm256_loadu_si256(at);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(p, opaque), opaque)) != -1)
            break;
        const __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 16), ff);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 8), ff);
        const __m256i b = _mm256_and_si256(p, ff);
        const __m256i nr = MatrixRow(k, 0, r, g, b, half, zero, ff, brightness);
        const __m256i ng = MatrixRow(k, 3, r, g, b, half, zero, ff, brightness);
        const __m256i nb = MatrixRow(k, 6, r, g, b, half, zero, ff, brightness);
        const __m256i out = _mm256_or_si256(_mm256_or_si256(opaque, _mm256_slli_epi32(nr, 16)),
                                            _mm256_or_si256(_mm256_slli_epi32(ng, 8), nb));
        _mm256_storeu_si256(at, out);
    }
    return x;
}
#endif

bool HasAvx2() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

void FilterHsb(const kit::WritablePixelRows& rows, HueType type, int hue, int saturation,
               int brightness) {
    if (!rows.pixels) return;
    const std::array<uint8_t, 256> bright = BrightnessTable(brightness);
    if (type == HueType::kRelative) {
        const Matrix m = HueSaturationMatrix(hue, saturation);
#if defined(__x86_64__)
        // Opaque stretches eight pixels at a time where the processor allows; whatever they
        // leave (edges, pixels with transparency) takes the one-pixel path below, which skips
        // what is done by starting each row where the wide path stopped.
        if (HasAvx2()) {
            const int v = std::clamp(brightness, -100, 100);
            const int width = rows.width;
            for (int y = 0; y < rows.height; ++y) {
                uint32_t* row = Row(rows, y);
                int done = 0;
                while (done < width) {
                    done += RelativeHsbOpaqueAvx2(row + done, width - done, m, v);
                    if (done >= width) break;
                    // One stretch of up to eight pixels the wide path refused.
                    const int end = std::min(done + 8, width);
                    FilterHsbRelativeRows({row + done, end - done, 1, (end - done) * 4, true}, m,
                                          bright);
                    done = end;
                }
            }
            return;
        }
#endif
        FilterHsbRelativeRows(rows, m, bright);
        return;
    }
    // Absolute hue: the pixel's luma with the hue's colour laid over it, strongest at middle
    // luma (as a tint is), then the saturation scales the tint.
    const std::array<int, 3> tint = ColourOfHue(hue);
    const int tint_luma = (kLumaR * tint[0] + kLumaG * tint[1] + kLumaB * tint[2]) >> 12;
    const int d0 = tint[0] - tint_luma, d1 = tint[1] - tint_luma, d2 = tint[2] - tint_luma;
    const int k = std::max(0, 100 + saturation);
    ForEachStraightColour(rows, [=](int& r, int& g, int& b) {
        const int luma = (kLumaR * r + kLumaG * g + kLumaB * b + kOne / 2) >> 12;
        // Tint weight in 1/128: 0 at black and white, 128 at middle grey.
        const int w = std::min(luma, 255 - luma) * 128 / 127;
        const int scale = w * k;  // 1/12800
        r = bright[size_t(Clamp255(luma + d0 * scale / 12800))];
        g = bright[size_t(Clamp255(luma + d1 * scale / 12800))];
        b = bright[size_t(Clamp255(luma + d2 * scale / 12800))];
    });
}

namespace {

// (s x reciprocal + 2^23) >> 24 with reciprocal = 2^24 / width: the mean of a box of `width`
// bytes whose sum is s, rounded. s never exceeds 255 x width, so 32 bits hold the product.
struct BoxMean {
    uint32_t reciprocal;
    explicit BoxMean(int width) : reciprocal((1u << 24) / uint32_t(width)) {}
    uint8_t operator()(uint32_t s) const { return uint8_t((s * reciprocal + (1u << 23)) >> 24); }
};

// `in` (w x h pixels) turned over its diagonal into `out` (h x w), in small tiles so that both
// sides stay in the cache; four by four pixels a step where the processor has SSE2.
void Transpose(const uint32_t* in, size_t in_stride, uint32_t* out, size_t out_stride, int w,
               int h) {
    constexpr int kTile = 32;
    for (int y0 = 0; y0 < h; y0 += kTile)
        for (int x0 = 0; x0 < w; x0 += kTile) {
            const int y1 = std::min(y0 + kTile, h), x1 = std::min(x0 + kTile, w);
            int y = y0;
#if defined(__SSE2__)
            for (; y + 4 <= y1; y += 4) {
                int x = x0;
                for (; x + 4 <= x1; x += 4) {
                    const auto load = [&](int k) {
                        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                            in + size_t(y + k) * in_stride + size_t(x)));
                    };
                    const __m128i r0 = load(0), r1 = load(1), r2 = load(2), r3 = load(3);
                    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpackhi_epi32(r0, r1);
                    const __m128i t2 = _mm_unpacklo_epi32(r2, r3), t3 = _mm_unpackhi_epi32(r2, r3);
                    const auto store = [&](int k, __m128i v) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(
                                             out + size_t(x + k) * out_stride + size_t(y)),
                                         v);
                    };
                    store(0, _mm_unpacklo_epi64(t0, t2));
                    store(1, _mm_unpackhi_epi64(t0, t2));
                    store(2, _mm_unpacklo_epi64(t1, t3));
                    store(3, _mm_unpackhi_epi64(t1, t3));
                }
                for (int k = 0; k < 4; ++k)
                    for (int xr = x; xr < x1; ++xr)
                        out[size_t(xr) * out_stride + size_t(y + k)] =
                            in[size_t(y + k) * in_stride + size_t(xr)];
            }
#endif
            for (; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    out[size_t(x) * out_stride + size_t(y)] = in[size_t(y) * in_stride + size_t(x)];
        }
}

// A box mean in 16 bits. With an odd box width W the rounded mean (s x (2^24 / W) + 2^23) >> 24
// of a sum s <= 255 W is exactly (2 s + W) / (2 W), the mean rounded to nearest (a sum never
// lands half-way, and the truncated reciprocal is off by far less than one step); that division
// is a multiply-high by M and a shift, for the M and shift found to be exact over every sum the
// box can hold. None found (it never happens for the widths the blur uses): kept empty.
struct ShortBoxMean {
    bool exact = false;
    uint16_t width = 0, multiplier = 0;
    int shift = 0;
};

ShortBoxMean FindShortBoxMean(int width) {
    ShortBoxMean m;
    if (width % 2 == 0 || width * 255 * 2 + width >= 65536) return m;
    const BoxMean reference(width);
    const uint32_t divisor = 2 * uint32_t(width);
    for (int shift = 0; shift <= 6; ++shift) {
        const uint32_t multiplier = ((1u << (16 + shift)) + divisor - 1) / divisor;
        if (multiplier > 0xFFFF) break;
        bool exact = true;
        for (uint32_t s = 0; s <= 255u * uint32_t(width) && exact; ++s) {
            const uint32_t x = 2 * s + uint32_t(width);
            exact = ((x * multiplier) >> (16 + shift)) == reference(s);
        }
        if (exact) return {true, uint16_t(width), uint16_t(multiplier), shift};
    }
    return m;
}

// One box pass of radius r down the columns of an image of h rows of `bytes` bytes: every byte
// of a row keeps a running sum, so the work runs along memory, a strip of columns at a time so
// that the strip's sums stay in the first-level cache.
void BoxColumns(const uint8_t* in, size_t in_stride, uint8_t* out, size_t out_stride, size_t bytes,
                int h, int r, std::vector<uint32_t>& sums) {
    const BoxMean mean(2 * r + 1);
    const auto row = [&](int y) { return in + size_t(std::clamp(y, 0, h - 1)) * in_stride; };
    constexpr size_t kStrip = 1024;
    sums.assign(std::min(bytes, kStrip), 0);
    uint32_t* s = sums.data();
#if defined(__SSE2__)
    const ShortBoxMean fast = FindShortBoxMean(2 * r + 1);
#endif
    for (size_t first = 0; first < bytes; first += kStrip) {
        const size_t n = std::min(kStrip, bytes - first);
        std::fill(s, s + n, 0u);
        for (int y = -r; y <= r; ++y) {
            const uint8_t* from = row(y) + first;
            for (size_t j = 0; j < n; ++j) s[j] += from[j];
        }
        size_t vector_bytes = 0;
#if defined(__SSE2__)
        if (fast.exact) {
            // 16-bit sums, sixteen bytes a step.
            vector_bytes = n / 16 * 16;
            uint16_t* s16 = reinterpret_cast<uint16_t*>(s);  // reuses the strip's storage
            for (size_t j = 0; j < vector_bytes; ++j) s16[j] = uint16_t(s[j]);
            const __m128i zero = _mm_setzero_si128();
            const __m128i width = _mm_set1_epi16(int16_t(fast.width));
            const __m128i multiplier = _mm_set1_epi16(int16_t(fast.multiplier));
            const __m128i shift = _mm_cvtsi32_si128(fast.shift);
            for (int y = 0; y < h; ++y) {
                uint8_t* o = out + size_t(y) * out_stride + first;
                const uint8_t* add = row(y + r + 1) + first;
                const uint8_t* drop = row(y - r) + first;
                for (size_t j = 0; j < vector_bytes; j += 16) {
                    __m128i* at = reinterpret_cast<__m128i*>(s16 + j);
                    __m128i lo = _mm_loadu_si128(at), hi = _mm_loadu_si128(at + 1);
                    const auto means = [&](__m128i sum) {
                        const __m128i x = _mm_add_epi16(_mm_add_epi16(sum, sum), width);
                        return _mm_srl_epi16(_mm_mulhi_epu16(x, multiplier), shift);
                    };
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + j),
                                     _mm_packus_epi16(means(lo), means(hi)));
                    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + j));
                    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(drop + j));
                    lo = _mm_sub_epi16(_mm_add_epi16(lo, _mm_unpacklo_epi8(a, zero)),
                                       _mm_unpacklo_epi8(d, zero));
                    hi = _mm_sub_epi16(_mm_add_epi16(hi, _mm_unpackhi_epi8(a, zero)),
                                       _mm_unpackhi_epi8(d, zero));
                    _mm_storeu_si128(at, lo);
                    _mm_storeu_si128(at + 1, hi);
                }
            }
            // The bytes past the last whole step run on the 32-bit sums below, from the start.
            if (vector_bytes < n) {
                std::fill(s + vector_bytes, s + n, 0u);
                for (int y = -r; y <= r; ++y) {
                    const uint8_t* from = row(y) + first;
                    for (size_t j = vector_bytes; j < n; ++j) s[j] += from[j];
                }
            }
        }
#endif
        if (vector_bytes == n) continue;
        for (int y = 0; y < h; ++y) {
            uint8_t* o = out + size_t(y) * out_stride + first;
            const uint8_t* add = row(y + r + 1) + first;
            const uint8_t* drop = row(y - r) + first;
            for (size_t j = vector_bytes; j < n; ++j) {
                o[j] = mean(s[j]);
                s[j] += uint32_t(add[j]) - drop[j];
            }
        }
    }
}

// Radii of three box passes whose sum of variances comes closest to sigma squared.
std::array<int, 3> BoxRadii(double sigma) {
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m_ideal =
        (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    const int m = int(std::lround(m_ideal));
    std::array<int, 3> radii{};
    for (int i = 0; i < 3; ++i) radii[size_t(i)] = ((i < m ? lower : upper) - 1) / 2;
    return radii;
}

}  // namespace

void FilterGaussianBlur(const kit::WritablePixelRows& rows, int pixel_width, int strength) {
    if (!rows.pixels || strength <= 0 || rows.width <= 0 || rows.height <= 0) return;
    const double sigma = std::min(strength / 100.0, std::max(pixel_width, 2) / 2.0);
    const std::array<int, 3> radii = BoxRadii(sigma);
    const int w = rows.width, h = rows.height;
    // Every pass runs down columns, where each byte keeps its own running sum along memory:
    // the row passes run on the image turned over its diagonal. The last pass writes the rows.
    const size_t count = size_t(w) * size_t(h), stride = size_t(rows.stride_bytes / 4);
    std::unique_ptr<uint32_t[]> first(new uint32_t[count]), second(new uint32_t[count]);
    uint32_t* image = first.get();
    uint32_t* spare = second.get();
    std::vector<uint32_t> sums;
    std::vector<int> used;
    for (int r : radii)
        if (r > 0) used.push_back(r);
    const auto as_bytes = [](uint32_t* p) { return reinterpret_cast<uint8_t*>(p); };
    Transpose(rows.pixels, stride, image, size_t(h), w, h);
    for (int r : used) {
        BoxColumns(as_bytes(image), size_t(h) * 4, as_bytes(spare), size_t(h) * 4, size_t(h) * 4, w,
                   r, sums);
        std::swap(image, spare);
    }
    if (used.empty()) return;
    Transpose(image, size_t(h), spare, size_t(w), h, w);
    std::swap(image, spare);
    for (size_t i = 0; i < used.size(); ++i) {
        const bool last = i + 1 == used.size();
        uint8_t* out = last ? as_bytes(rows.pixels) : as_bytes(spare);
        BoxColumns(as_bytes(image), size_t(w) * 4, out,
                   last ? size_t(rows.stride_bytes) : size_t(w) * 4, size_t(w) * 4, h, used[i],
                   sums);
        std::swap(image, spare);
    }
}

void FilterInvert(const kit::WritablePixelRows& rows) {
    if (!rows.pixels) return;
    // Premultiplied: the inverted straight colour times alpha is alpha minus the channel.
    for (int y = 0; y < rows.height; ++y) {
        uint32_t* row = Row(rows, y);
        for (int x = 0; x < rows.width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            const uint32_t r = a - (p >> 16 & 0xFF), g = a - (p >> 8 & 0xFF), b = a - (p & 0xFF);
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

void FilterLevels(const kit::WritablePixelRows& rows, int in_low, int in_high, int out_low,
                  int out_high) {
    if (!rows.pixels) return;
    in_low = std::clamp(in_low, 0, 255), in_high = std::clamp(in_high, 0, 255);
    out_low = std::clamp(out_low, 0, 255), out_high = std::clamp(out_high, 0, 255);
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        int v;
        if (c <= in_low)
            v = out_low;
        else if (c >= in_high)
            v = out_high;
        else
            v = out_low + ((c - in_low) * (out_high - out_low) * 2 + (in_high - in_low)) /
                              (2 * (in_high - in_low));
        table[size_t(c)] = uint8_t(Clamp255(v));
    }
    ForEachStraightColour(rows, [=](int& r, int& g, int& b) {
        r = table[size_t(r)];
        g = table[size_t(g)];
        b = table[size_t(b)];
    });
}
