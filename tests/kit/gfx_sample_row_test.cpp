// Sampling a row of a turned or scaled draw: the wide bilinear path must give, pixel for pixel,
// what the one-sample code gives, and nearest sampling the pixel each position falls in, inside
// the source, across its edges and beyond them.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/gfx/blend_row.h"
#include "kit/gfx/sample_row.h"

namespace {

uint32_t Next(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed;
}

struct RowCase {
    const char* name;
    int width, height;
    int64_t u, v, du, dv;  // 16.16
    int count;
};

TEST(SampleRowTest, RowsMatchTheSamplesTakenOneAtATime) {
    // The wide path runs only where the processor has it.
    const bool can_go_wide = kit::HasFastBlendRow();
    const RowCase cases[] = {
        {"inside, turned and zoomed", 64, 48, 5 << 16, 3 << 16, 40000, 23000, 37},
        {"from beyond the left edge across the source", 32, 32, -3 << 16, 10 << 16, 52000, 1200,
         61},
        {"backwards and upwards out of the source", 40, 30, 39 << 16, 29 << 16, -61000, -17000, 75},
        {"weights at every fraction", 16, 16, 2 << 16, 2 << 16, 257, 3, 200},
        {"steps beyond a pixel (shrinking)", 200, 100, 1 << 16, 1 << 16, 3 * 65536 + 1234, 70000,
         60},
        {"a source two pixels wide", 2, 2, -20000, -20000, 9000, 9000, 23},
        {"a source one pixel wide", 1, 5, -30000, 0, 4000, 20000, 17},
        {"along the last row and column", 20, 20, 0, (18 << 16) + 65535, 65536, 0, 24},
        {"straight down a column, from above the source", 30, 40, (7 << 16) + 100, -5 << 16, 0,
         30000, 50},
        {"straight along a row, into the source and out", 50, 10, -2 << 16, (4 << 16) + 999, 41000,
         0, 90},
        {"a long row that starts and ends outside", 300, 300, -9 << 16, 310 << 16, 61000, -65000,
         333},
    };
    uint32_t seed = 3;
    for (const RowCase& c : cases) {
        std::vector<uint32_t> pixels(size_t(c.width) * size_t(c.height));
        for (uint32_t& p : pixels) {
            const uint32_t a = Next(seed) >> 24, q = Next(seed);
            auto part = [a](uint32_t x) { return a == 0 ? 0u : x % (a + 1); };
            p = a << 24 | part(q >> 24) << 16 | part((q >> 12) & 0xFFF) << 8 | part(q & 0xFFF);
        }
        for (uint32_t alpha_or : {0u, 0xFF000000u}) {
            const kit::SampleSource source{pixels.data(), c.width, c.width, c.height, alpha_or};
            std::vector<uint32_t> wide(size_t(c.count)), narrow(size_t(c.count));
            kit::SampleRowBilinear(wide.data(), c.count, c.u, c.v, c.du, c.dv, source, can_go_wide);
            kit::SampleRowBilinear(narrow.data(), c.count, c.u, c.v, c.du, c.dv, source, false);
            for (int i = 0; i < c.count; ++i)
                ASSERT_EQ(wide[size_t(i)], narrow[size_t(i)])
                    << c.name << ", opaque " << (alpha_or != 0) << ", sample " << i;
            // Nearest: the pixel the position falls in, clear outside the source.
            std::vector<uint32_t> nearest(size_t(c.count));
            kit::SampleRowNearest(nearest.data(), c.count, c.u, c.v, c.du, c.dv, source);
            for (int i = 0; i < c.count; ++i) {
                const int64_t x = (c.u + i * c.du) >> 16, y = (c.v + i * c.dv) >> 16;
                const bool inside = x >= 0 && y >= 0 && x < c.width && y < c.height;
                const uint32_t expected = inside ? pixels[size_t(y * c.width + x)] | alpha_or : 0u;
                ASSERT_EQ(nearest[size_t(i)], expected)
                    << c.name << ", nearest, opaque " << (alpha_or != 0) << ", sample " << i;
            }
        }
    }
}

}  // namespace
