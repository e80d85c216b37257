// The fast pixel filters against a plain reference written pixel by pixel (the straightforward
// form of the same arithmetic): the Gaussian blur's running box passes and the colour filters
// give the same bytes on random images of awkward sizes, with and without transparency.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "kit/gfx/pixel.h"
#include "presentation/effects/pixel_filters.h"

namespace {

namespace reference {

// One box pass of radius r along a line of n pixels at `step` apart, the edge pixels repeated.
void BoxLine(const uint32_t* in, uint32_t* out, int n, size_t step, int r) {
    const uint32_t reciprocal = (1u << 24) / uint32_t(2 * r + 1);
    uint32_t s[4] = {0, 0, 0, 0};
    const auto at = [&](int i) { return in[size_t(std::clamp(i, 0, n - 1)) * step]; };
    const auto add = [&](uint32_t p, int sign) {
        for (int c = 0; c < 4; ++c) s[c] += uint32_t(sign) * (p >> (8 * c) & 0xFF);
    };
    for (int i = -r; i <= r; ++i) add(at(i), 1);
    for (int i = 0; i < n; ++i) {
        uint32_t p = 0;
        for (int c = 0; c < 4; ++c)
            p |= uint32_t((uint64_t(s[c]) * reciprocal + (1u << 23)) >> 24) << (8 * c);
        out[size_t(i) * step] = p;
        add(at(i + r + 1), 1);
        add(at(i - r), -1);
    }
}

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

void Blur(std::vector<uint32_t>& pixels, int w, int h, int pixel_width, int strength) {
    if (strength <= 0) return;
    const double sigma = std::min(strength / 100.0, std::max(pixel_width, 2) / 2.0);
    std::vector<uint32_t> line(size_t(std::max(w, h)));
    for (int y = 0; y < h; ++y)
        for (int r : BoxRadii(sigma)) {
            if (r <= 0) continue;
            BoxLine(&pixels[size_t(y) * w], line.data(), w, 1, r);
            std::copy(line.begin(), line.begin() + w, pixels.begin() + ptrdiff_t(y) * w);
        }
    std::vector<uint32_t> column(size_t(h), 0);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) column[size_t(y)] = pixels[size_t(y) * w + x];
        for (int r : BoxRadii(sigma)) {
            if (r <= 0) continue;
            BoxLine(column.data(), line.data(), h, 1, r);
            std::copy(line.begin(), line.begin() + h, column.begin());
        }
        for (int y = 0; y < h; ++y) pixels[size_t(y) * w + x] = column[size_t(y)];
    }
}

}  // namespace reference

std::vector<uint32_t> RandomPixels(int w, int h, bool with_alpha, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (uint32_t& p : pixels) {
        const uint32_t v = uint32_t(random());
        // Runs of flat colour beside noise, as pictures have.
        const uint32_t a = with_alpha ? ((v >> 24) < 64 ? 0 : (v >> 24) | 0x80) : 255;
        p = kit::PremultipliedPixel(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF, a);
    }
    return pixels;
}

TEST(PixelFiltersReference, TheBlurMatchesTheReferenceByteForByte) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {3, 7}, {17, 5}, {64, 40}, {101, 33}, {5, 120}};
    const std::pair<int, int> blurs[] = {{8, 60},    {8, 800},   {16, 1600}, {32, 2720},
                                         {32, 3360}, {16, 2000}, {8, 1}};
    for (const Size& size : sizes)
        for (auto [pixel_width, strength] : blurs)
            for (bool with_alpha : {false, true}) {
                std::vector<uint32_t> expected =
                    RandomPixels(size.w, size.h, with_alpha, uint32_t(size.w * 31 + strength));
                std::vector<uint32_t> actual = expected;
                reference::Blur(expected, size.w, size.h, pixel_width, strength);
                // Rows with a wider stride than their pixels, as screens may have.
                const int stride = size.w + 3;
                std::vector<uint32_t> strided(size_t(stride) * size.h, 0xDEADBEEFu);
                for (int y = 0; y < size.h; ++y)
                    std::copy_n(actual.begin() + ptrdiff_t(y) * size.w, size.w,
                                strided.begin() + ptrdiff_t(y) * stride);
                FilterGaussianBlur({strided.data(), size.w, size.h, stride * 4, with_alpha},
                                   pixel_width, strength);
                for (int y = 0; y < size.h; ++y) {
                    std::copy_n(strided.begin() + ptrdiff_t(y) * stride, size.w,
                                actual.begin() + ptrdiff_t(y) * size.w);
                    for (int x = size.w; x < stride; ++x)
                        ASSERT_EQ(strided[size_t(y) * stride + x], 0xDEADBEEFu);
                }
                ASSERT_EQ(actual, expected) << size.w << "x" << size.h << " width " << pixel_width
                                            << " strength " << strength;
            }
}

// The one-pixel path (an image of one pixel never takes the wide one) is the reference for the
// wide path over whole rows.
TEST(PixelFiltersReference, TheColourFiltersGiveEveryPixelWhatItGivesAlone) {
    const int w = 45, h = 6;
    struct Filter {
        HueType type;
        int hue, saturation, brightness;
    };
    const Filter filters[] = {
        {HueType::kRelative, 40, -20, 10},   {HueType::kRelative, -180, 0, 0},
        {HueType::kRelative, 90, 80, -37},   {HueType::kRelative, 0, -100, 100},
        {HueType::kRelative, 17, 250, -100}, {HueType::kRelative, 123, -60, 150},
        {HueType::kRelative, 5, 5, -150},    {HueType::kAbsolute, 200, 30, -20},
    };
    for (const Filter& f : filters)
        for (bool with_alpha : {false, true}) {
            std::vector<uint32_t> pixels = RandomPixels(w, h, with_alpha, uint32_t(f.hue + 400));
            // Long opaque stretches too, where the wide path runs.
            if (with_alpha)
                for (int x = 0; x < 30; ++x) pixels[size_t(x)] |= 0xFF000000u;
            std::vector<uint32_t> expected = pixels;
            for (uint32_t& p : expected)
                FilterHsb({&p, 1, 1, 4, with_alpha}, f.type, f.hue, f.saturation, f.brightness);
            FilterHsb({pixels.data(), w, h, w * 4, with_alpha}, f.type, f.hue, f.saturation,
                      f.brightness);
            ASSERT_EQ(pixels, expected) << f.hue << " " << f.saturation << " " << f.brightness;
        }
}

}  // namespace
