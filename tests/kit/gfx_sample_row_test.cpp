// Sampling a row of a turned or scaled draw: the one-sample bilinear code must give what the
// sampling written out channel by channel gives, the wide path the same pixels, and nearest
// sampling the pixel each position falls in, inside the source, across its edges and beyond.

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

// Bilinear sampling written out channel by channel: the four neighbours of (u, v), clear outside
// the source, mixed across with 8-bit weights, then down.
uint32_t PlainBilinear(const std::vector<uint32_t>& pixels, int width, int height,
                       uint32_t alpha_or, int64_t u, int64_t v) {
    const int64_t x = u >> 16, y = v >> 16;
    const uint32_t wx = uint32_t(u >> 8) & 0xFF, wy = uint32_t(v >> 8) & 0xFF;
    auto at = [&](int64_t px, int64_t py) -> uint32_t {
        if (px < 0 || py < 0 || px >= width || py >= height) return 0;
        return pixels[size_t(py * width + px)] | alpha_or;
    };
    auto mix = [](uint32_t a, uint32_t b, uint32_t w, int shift) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        return (ca * (256 - w) + cb * w) >> 8;
    };
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t top = mix(at(x, y), at(x + 1, y), wx, shift);
        const uint32_t bottom = mix(at(x, y + 1), at(x + 1, y + 1), wx, shift);
        result |= ((top * (256 - wy) + bottom * wy) >> 8) << shift;
    }
    return result;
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
        // Runs inside that fill no whole number of groups: the last group ends at the last
        // sample inside and takes some again.
        {"four inside", 6, 6, 1 << 16, 1 << 16, 65536, 0, 4},
        {"five inside", 7, 7, 1 << 16, 2 << 16, 65536, 0, 5},
        {"seven inside, then out", 9, 4, 1 << 16, (1 << 16) + 40000, 65536, 300, 12},
        {"nine inside from beyond the edge", 12, 12, -2 << 16, 5 << 16, 65536, 7000, 16},
        {"three inside: none in a group", 5, 5, 1 << 16, 1 << 16, 65536, 0, 3},
        {"a row of one sample", 8, 8, (3 << 16) + 5, (3 << 16) + 70000, 0, 0, 1},
        {"turned, 101 inside", 128, 128, 10 << 16, 3 << 16, 60000, 26000, 101},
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
            std::vector<uint32_t> narrow(size_t(c.count));
            kit::SampleRowBilinear(narrow.data(), c.count, c.u, c.v, c.du, c.dv, source, false);
            for (int i = 0; i < c.count; ++i)
                ASSERT_EQ(narrow[size_t(i)], PlainBilinear(pixels, c.width, c.height, alpha_or,
                                                           c.u + i * c.du, c.v + i * c.dv))
                    << c.name << ", one at a time, opaque " << (alpha_or != 0) << ", sample " << i;
            // The row written at every alignment of the output, with guards on both sides that
            // must stay untouched.
            constexpr uint32_t kGuard = 0xDEADBEEFu;
            for (int shift = 0; shift < 4; ++shift) {
                std::vector<uint32_t> wide(size_t(c.count + 8), kGuard);
                uint32_t* row = wide.data() + 2 + shift;
                kit::SampleRowBilinear(row, c.count, c.u, c.v, c.du, c.dv, source, can_go_wide);
                for (int i = 0; i < c.count; ++i)
                    ASSERT_EQ(row[i], narrow[size_t(i)]) << c.name << ", opaque " << (alpha_or != 0)
                                                         << ", shift " << shift << ", sample " << i;
                for (uint32_t* guard = wide.data(); guard < row; ++guard)
                    ASSERT_EQ(*guard, kGuard) << c.name << ": written before the row";
                for (uint32_t* guard = row + c.count; guard < wide.data() + wide.size(); ++guard)
                    ASSERT_EQ(*guard, kGuard) << c.name << ": written after the row";
            }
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
