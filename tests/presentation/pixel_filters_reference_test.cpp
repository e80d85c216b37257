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

// The hue, saturation and brightness filter on one opaque colour, in the plain arithmetic of the
// HSB model with its divisions written out: a place on the hue circle in steps of d / 60, the
// span scaled by percent, the third channel rounded within its sector.
uint32_t Hsb(uint32_t colour, int degrees, bool absolute, int percent, int brightness) {
    int r = int(colour >> 16 & 0xFF), g = int(colour >> 8 & 0xFF), b = int(colour & 0xFF);
    const int top = std::max({r, g, b}), d = top - std::min({r, g, b});
    if (d != 0 && (absolute || degrees != 0 || percent != 100)) {
        int place;
        if (top == r)
            place = g >= b ? g - b : 6 * d + g - b;
        else if (top == g)
            place = 2 * d + b - r;
        else
            place = 4 * d + r - g;
        int turned = absolute ? degrees * d : 60 * place + degrees * d;
        if (turned >= 360 * d) turned -= 360 * d;
        const int span = percent == 100 ? d : std::min(top, (d * percent + 50) / 100);
        const int sector = turned / (60 * d), within = turned - sector * 60 * d;
        const int step = (2 * span * within + 60 * d) / (120 * d);
        const int low = top - span, rise = low + step, fall = top - step;
        const int channels[6][3] = {{top, rise, low}, {fall, top, low}, {low, top, rise},
                                    {low, fall, top}, {rise, low, top}, {top, low, fall}};
        r = channels[sector][0], g = channels[sector][1], b = channels[sector][2];
    }
    const int v = std::clamp(brightness, -100, 100);
    const auto bright = [v](int c) {
        return v < 0 ? c * (100 + v) / 100 : c + (255 - c) * v / 100;
    };
    return 0xFF000000u | uint32_t(bright(r)) << 16 | uint32_t(bright(g)) << 8 | uint32_t(bright(b));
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

// Every opaque colour once, in an order that puts each beside colours of other hues, then runs
// of one colour (which the filter works out once and reuses) of awkward lengths, against the
// plain arithmetic.
TEST(PixelFiltersReference, TheHsbFilterGivesEveryColourItsPlainArithmetic) {
    struct Filter {
        HueType type;
        int hue, saturation, brightness;
    };
    const Filter filters[] = {
        {HueType::kRelative, 40, -20, 10},
        {HueType::kAbsolute, 359, 250, -37},
        {HueType::kRelative, 1, -100, 100},
    };
    constexpr int kSide = 4096;
    std::vector<uint32_t> every(size_t(kSide) * kSide);
    // An odd multiplier takes every number below 2^24 to another one, each once.
    for (uint32_t c = 0; c < every.size(); ++c)
        every[c] = 0xFF000000u | (c * 2654435761u & 0xFFFFFF);
    std::vector<uint32_t> runs;
    std::mt19937 random(7);
    while (runs.size() < 5000) runs.insert(runs.end(), random() % 9 + 1, 0xFF000000u | random());
    for (const Filter& f : filters)
        for (const std::vector<uint32_t>* image : {&every, &runs}) {
            std::vector<uint32_t> pixels = *image;
            const int w = image == &every ? kSide : int(pixels.size()), h = int(pixels.size()) / w;
            FilterHsb({pixels.data(), w, h, w * 4, false}, f.type, f.hue, f.saturation,
                      f.brightness);
            const int degrees = ((f.hue % 360) + 360) % 360;
            for (size_t i = 0; i < pixels.size(); ++i) {
                const uint32_t expected =
                    reference::Hsb((*image)[i], degrees, f.type == HueType::kAbsolute,
                                   std::clamp(f.saturation + 100, 0, 25600), f.brightness);
                ASSERT_EQ(pixels[i], expected) << std::hex << (*image)[i] << std::dec << " hue "
                                               << f.hue << " saturation " << f.saturation;
            }
        }
}

}  // namespace
