#include "presentation/effects/pixel_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <vector>

#include "kit/gfx/pixel.h"

namespace {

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

std::array<uint8_t, 256> BrightnessTable(int brightness) {
    const int v = std::clamp(brightness, -100, 100);
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = uint8_t(v < 0 ? c * (100 + v) / 100 : c + (255 - c) * v / 100);
    return table;
}

// Quotients by 60 d and by 120 d for a colour's span d (1..255) as a multiply and a shift, the
// filter's three divisions per pixel otherwise costing more than all the rest of it. With
// M = floor(2^40 / D) + 1, (n M) >> 40 is floor(n / D) exactly for every n below 2^23: the error
// n / 2^40 < 2^-17 stays below the 1 / D (D <= 30,600) that parts a quotient from the next. The
// filter divides nothing larger (a place below 360 d; 2 x 255 x 60 d + 60 d for a step).
struct SpanDivisors {
    std::array<uint64_t, 256> by60{}, by120{};
};

constexpr SpanDivisors MakeSpanDivisors() {
    SpanDivisors divisors;
    for (uint64_t d = 1; d < 256; ++d) {
        divisors.by60[d] = (uint64_t{1} << 40) / (60 * d) + 1;
        divisors.by120[d] = (uint64_t{1} << 40) / (120 * d) + 1;
    }
    return divisors;
}

constexpr SpanDivisors kSpanDivisors = MakeSpanDivisors();

int DivideBySpanMultiple(int n, uint64_t reciprocal) {
    return int((uint64_t(n) * reciprocal) >> 40);
}

// The hue and saturation part of the filter, in the HSB (HSV) model. A colour's brightness is
// its largest channel M, its span d = M - m (m its smallest channel) is its saturation times
// M, and its hue a place on the circle of six sectors of 60 degrees: red to yellow, to green, to
// cyan, to blue, to magenta, back to red. In each sector one channel is M, one is m and the
// third moves between them; a place is counted in steps of d / 60 per degree so that whole
// degrees land exactly (a turn of 180 maps every channel c to M + m - c, and two such turns
// give the colour back).
struct HueSaturation {
    int degrees;  // 0..359: the turn (relative) or the hue taken (absolute)
    bool absolute;
    int percent;  // the span's new size in percent of the old (saturation + 100, at least 0)

    void operator()(int& r, int& g, int& b) const {
        const int top = std::max({r, g, b}), d = top - std::min({r, g, b});
        if (d == 0) return;  // a grey has no hue and no saturation to change
        // The colour's place, 0 <= place < 6 d; red first when two channels are the largest.
        int place;
        if (top == r)
            place = g >= b ? g - b : 6 * d + g - b;
        else if (top == g)
            place = 2 * d + b - r;
        else
            place = 4 * d + r - g;
        int turned = absolute ? degrees * d : 60 * place + degrees * d;  // in steps of d / 60
        if (turned >= 360 * d) turned -= 360 * d;
        // The new span keeps the brightness M: the smallest channel moves, never below 0.
        const int span = percent == 100 ? d : std::min(top, (d * percent + 50) / 100);
        const int sector = DivideBySpanMultiple(turned, kSpanDivisors.by60[size_t(d)]);
        const int within = turned - sector * 60 * d;
        // How far the third channel stands from the sector's first colour, rounded.
        const int step =
            DivideBySpanMultiple(2 * span * within + 60 * d, kSpanDivisors.by120[size_t(d)]);
        const int low = top - span, rise = low + step, fall = top - step;
        switch (sector) {
            case 0:
                r = top, g = rise, b = low;
                break;
            case 1:
                r = fall, g = top, b = low;
                break;
            case 2:
                r = low, g = top, b = rise;
                break;
            case 3:
                r = low, g = fall, b = top;
                break;
            case 4:
                r = rise, g = low, b = top;
                break;
            default:
                r = top, g = low, b = fall;
                break;
        }
    }
};

}  // namespace

void FilterHsb(const kit::WritablePixelRows& rows, HueType type, int hue, int saturation,
               int brightness) {
    if (!rows.pixels) return;
    const std::array<uint8_t, 256> bright = BrightnessTable(brightness);
    // Any span grown 256-fold is the largest there is, so the percentage stops there.
    const HueSaturation turn{((hue % 360) + 360) % 360, type == HueType::kAbsolute,
                             int(std::clamp<int64_t>(int64_t(saturation) + 100, 0, 25600))};
    const bool turns = turn.absolute || turn.degrees != 0 || turn.percent != 100;
    // A colour met again right after itself (the runs of a flat area) takes the result kept.
    int last_in = -1, last_out = 0;
    ForEachStraightColour(rows, [=](int& r, int& g, int& b) mutable {
        const int in = r << 16 | g << 8 | b;
        if (in != last_in) {
            last_in = in;
            if (turns) turn(r, g, b);
            last_out = bright[size_t(r)] << 16 | bright[size_t(g)] << 8 | bright[size_t(b)];
        }
        r = last_out >> 16, g = last_out >> 8 & 0xFF, b = last_out & 0xFF;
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
