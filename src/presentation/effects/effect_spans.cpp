#include "presentation/effects/effect_spans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

#include "kit/gfx/pixel.h"

namespace {

uint32_t* Row(const kit::WritablePixelRows& rows, int y) {
    return rows.pixels + size_t(y) * size_t(rows.stride_bytes / 4);
}

inline uint32_t AddPixel(uint32_t d, uint32_t s) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c = (d >> shift & 0xFF) + (s >> shift & 0xFF);
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// s holds the colour already scaled by alpha (and alpha itself) per channel.
inline uint32_t BlendPixel(uint32_t d, uint32_t s, uint32_t inverse) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((s >> shift & 0xFF) + kit::MulDiv255(d >> shift & 0xFF, inverse)) << shift;
    return out;
}

#if defined(__SSE2__)
// Each channel of four pixels times its factor in `k` (16-bit lanes, two pixels' worth) over 255,
// rounded as MulDiv255 rounds: (d x k + 128) x 257 >> 16.
inline __m128i ScaleChannels(__m128i pixels, __m128i k) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i round = _mm_set1_epi16(0x0101);
    const auto scale = [&](__m128i d16) {
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(d16, k), half), round);
    };
    return _mm_packus_epi16(scale(_mm_unpacklo_epi8(pixels, zero)),
                            scale(_mm_unpackhi_epi8(pixels, zero)));
}

// Applies `pass` to each whole group of four pixels of a row of `width`; returns the number of
// pixels done (the rest are fewer than four). Two independent groups go per step: with one group
// per step the same instructions ran a fifth slower when the loop happened to start on a 64-byte
// boundary, which any change elsewhere in the program could bring about; with two the speed
// is the same at either placement.
template <class Pass>
inline int OverGroupsOfFour(uint32_t* row, int width, const Pass& pass) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m128i* at = reinterpret_cast<__m128i*>(row + x);
        const __m128i first = _mm_loadu_si128(at);
        const __m128i second = _mm_loadu_si128(at + 1);
        _mm_storeu_si128(at, pass(first));
        _mm_storeu_si128(at + 1, pass(second));
    }
    if (x + 4 <= width) {
        __m128i* at = reinterpret_cast<__m128i*>(row + x);
        _mm_storeu_si128(at, pass(_mm_loadu_si128(at)));
        x += 4;
    }
    return x;
}
#endif

}  // namespace

void AddColourOverRows(const kit::WritablePixelRows& rows, uint32_t rgb) {
    if (!rows.pixels) return;
    const uint32_t s = 0xFF000000u | (rgb & 0xFFFFFFu);
    for (int y = 0; y < rows.height; ++y) {
        uint32_t* row = Row(rows, y);
        int x = 0;
#if defined(__SSE2__)
        const __m128i add = _mm_set1_epi32(int32_t(s));
        for (; x + 4 <= rows.width; x += 4) {
            __m128i* at = reinterpret_cast<__m128i*>(row + x);
            _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), add));
        }
#endif
        for (; x < rows.width; ++x) row[x] = AddPixel(row[x], s);
    }
}

void ToneOverRows(const kit::WritablePixelRows& rows, const uint32_t levels[3],
                  const uint32_t adds[3]) {
    if (!rows.pixels) return;
    const uint32_t alpha_add = adds[0] > 0 || adds[1] > 0 || adds[2] > 0 ? 255 : 0;
    // Per byte of a pixel (blue, green, red, alpha): its level and its add.
    const uint32_t level[4] = {levels[2], levels[1], levels[0], 255};
    const uint32_t add[4] = {std::min(adds[2], 255u), std::min(adds[1], 255u),
                             std::min(adds[0], 255u), alpha_add};
    const uint32_t add_word = add[3] << 24 | add[2] << 16 | add[1] << 8 | add[0];
    for (int y = 0; y < rows.height; ++y) {
        uint32_t* row = Row(rows, y);
        int x = 0;
#if defined(__SSE2__)
        const __m128i k = _mm_set_epi16(int16_t(level[3]), int16_t(level[2]), int16_t(level[1]),
                                        int16_t(level[0]), int16_t(level[3]), int16_t(level[2]),
                                        int16_t(level[1]), int16_t(level[0]));
        const __m128i plus = _mm_set1_epi32(int32_t(add_word));
        const auto tone = [&](__m128i p) { return _mm_adds_epu8(ScaleChannels(p, k), plus); };
        x = OverGroupsOfFour(row, rows.width, tone);
#endif
        for (; x < rows.width; ++x) {
            const uint32_t p = row[x];
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                const uint32_t v = kit::MulDiv255(p >> (8 * c) & 0xFF, level[c]) + add[c];
                out |= (v > 255 ? 255 : v) << (8 * c);
            }
            row[x] = out;
        }
    }
}

void BlendColourOverRows(const kit::WritablePixelRows& rows, uint32_t rgb, uint32_t alpha) {
    if (!rows.pixels || alpha == 0) return;
    const uint32_t s = alpha << 24 | kit::MulDiv255(rgb >> 16 & 0xFF, alpha) << 16 |
                       kit::MulDiv255(rgb >> 8 & 0xFF, alpha) << 8 |
                       kit::MulDiv255(rgb & 0xFF, alpha);
    const uint32_t inverse = 255 - alpha;
    for (int y = 0; y < rows.height; ++y) {
        uint32_t* row = Row(rows, y);
        int x = 0;
#if defined(__SSE2__)
        const __m128i k = _mm_set1_epi16(int16_t(inverse));
        const __m128i source = _mm_set1_epi32(int32_t(s));
        const auto blend = [&](__m128i p) { return _mm_add_epi8(ScaleChannels(p, k), source); };
        x = OverGroupsOfFour(row, rows.width, blend);
#endif
        for (; x < rows.width; ++x) row[x] = BlendPixel(row[x], s, inverse);
    }
}
