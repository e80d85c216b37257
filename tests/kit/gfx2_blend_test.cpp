// The blend modes, the drawing brightness and the four-point and tiled draws, one pixel at a
// time. Expected values follow the formulas in docs/decisions/kit.md ("Drawing"): premultiplied
// values, every product rounded to nearest.

#include <gtest/gtest.h>

#include <cmath>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/blend_span.h"
#include "kit/gfx/graphics.h"

namespace {

using kit::BlendMode;

uint32_t PixelAt(kit::Graphics& gfx, int handle, int x, int y) {
    kit::PixelRows rows = gfx.Pixels(handle);
    uint32_t p = rows.pixels[size_t(y) * (rows.stride_bytes / 4) + x];
    return rows.with_alpha ? p : (p | 0xFF000000u);
}

void SetPixel(kit::Graphics& gfx, int handle, int x, int y, uint32_t value) {
    kit::PixelRows rows = gfx.Pixels(handle);
    const_cast<uint32_t*>(rows.pixels)[size_t(y) * (rows.stride_bytes / 4) + x] = value;
}

struct ModeCase {
    const char* what;
    uint32_t r, g, b, a;  // straight source
    BlendMode mode;
    int param;
    int bright_r, bright_g, bright_b;
    bool target_alpha;
    uint32_t dst;       // premultiplied a8r8g8b8 before
    uint32_t expected;  // after
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.what;
}

class BlendModeTable : public ::testing::TestWithParam<ModeCase> {};

// Each case runs through a plain draw (the row compositor), a stretched draw of the same size
// placed off the pixel grid by nothing (the sampled path) and a 1 x 1 box where the source is
// opaque, so every road to the arithmetic gives the same pixel.
TEST_P(BlendModeTable, OnePixel) {
    const ModeCase& c = GetParam();
    kit::UseHeadlessBackend();
    kit::Graphics gfx(4, 4);
    int target = gfx.CreateScreen(3, 1, c.target_alpha);
    ASSERT_TRUE(gfx.SetDrawTarget(target));
    for (int x = 0; x < 3; ++x) SetPixel(gfx, target, x, 0, c.dst);
    kit::Bitmap bitmap{1, 1, {kit::PremultipliedPixel(c.r, c.g, c.b, c.a)}, true};
    int source = gfx.AddBitmap(bitmap);
    gfx.SetBlendMode(c.mode, c.param);
    gfx.SetBrightness(c.bright_r, c.bright_g, c.bright_b);
    ASSERT_TRUE(gfx.DrawImage(0, 0, source, true));
    EXPECT_EQ(PixelAt(gfx, target, 0, 0), c.expected) << std::hex << PixelAt(gfx, target, 0, 0);
    ASSERT_TRUE(gfx.DrawImageRotated(1.5, 0.5, 1.0, 0.0, source, true));
    EXPECT_EQ(PixelAt(gfx, target, 1, 0), c.expected) << std::hex << PixelAt(gfx, target, 1, 0);
    if (c.a == 255) {
        gfx.DrawBox(2, 0, 3, 1, kit::MakeColour(int(c.r), int(c.g), int(c.b)), true);
        EXPECT_EQ(PixelAt(gfx, target, 2, 0), c.expected) << std::hex << PixelAt(gfx, target, 2, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BlendModeTable,
    ::testing::Values(
        // add: D + S * p, saturating per channel
        ModeCase{"add", 100, 150, 200, 255, BlendMode::kAdd, 255, 255, 255, 255, false, 0xFF808080,
                 0xFFE4FFFF},
        ModeCase{"add saturates", 200, 200, 200, 255, BlendMode::kAdd, 255, 255, 255, 255, false,
                 0xFF808080, 0xFFFFFFFF},
        ModeCase{"add at half parameter", 200, 100, 50, 255, BlendMode::kAdd, 128, 255, 255, 255,
                 false, 0xFF101010, 0xFF744229},
        ModeCase{"add weighs by image alpha", 200, 100, 50, 128, BlendMode::kAdd, 255, 255, 255,
                 255, false, 0xFF101010, 0xFF744229},
        ModeCase{"add onto a clear screen", 200, 100, 50, 128, BlendMode::kAdd, 255, 255, 255, 255,
                 true, 0x00000000, 0x80643219},
        // subtract: D - S * p, floored at 0; alpha of the target kept
        ModeCase{"subtract", 100, 150, 200, 255, BlendMode::kSubtract, 255, 255, 255, 255, false,
                 0xFF808080, 0xFF1C0000},
        ModeCase{"subtract at half parameter", 200, 100, 50, 255, BlendMode::kSubtract, 128, 255,
                 255, 255, false, 0xFF808080, 0xFF1C4E67},
        ModeCase{"subtract weighs by image alpha", 200, 100, 50, 128, BlendMode::kSubtract, 255,
                 255, 255, 255, false, 0xFF808080, 0xFF1C4E67},
        ModeCase{"subtract keeps target alpha", 200, 100, 50, 255, BlendMode::kSubtract, 255, 255,
                 255, 255, true, 0x80404040, 0x8000000E},
        // multiply: D * lerp(1, S, As); the parameter is ignored
        ModeCase{"multiply", 128, 255, 0, 255, BlendMode::kMultiply, 255, 255, 255, 255, false,
                 0xFFC8C8C8, 0xFF64C800},
        ModeCase{"multiply ignores its parameter", 128, 255, 0, 255, BlendMode::kMultiply, 10, 255,
                 255, 255, false, 0xFFC8C8C8, 0xFF64C800},
        ModeCase{"multiply by half-transparent black", 0, 0, 0, 128, BlendMode::kMultiply, 255, 255,
                 255, 255, false, 0xFFC8C8C8, 0xFF646464},
        ModeCase{"multiply keeps target alpha", 128, 128, 128, 255, BlendMode::kMultiply, 255, 255,
                 255, 255, true, 0x80404040, 0x80202020},
        // multiply with alpha: the parameter scales the image alpha first
        ModeCase{"multiply with alpha at half", 0, 0, 0, 255, BlendMode::kMultiplyAlpha, 128, 255,
                 255, 255, false, 0xFFC8C8C8, 0xFF646464},
        // image alpha 128 times parameter 128 gives 64: D * 191 / 255
        ModeCase{"multiply with alpha weighs image alpha and parameter", 0, 0, 0, 128,
                 BlendMode::kMultiplyAlpha, 128, 255, 255, 255, false, 0xFFC8C8C8, 0xFF969696},
        ModeCase{"multiply with alpha at full", 128, 255, 0, 255, BlendMode::kMultiplyAlpha, 255,
                 255, 255, 255, false, 0xFFC8C8C8, 0xFF64C800},
        // inverted source: alpha blending of (1 - S)
        ModeCase{"inverted source", 200, 100, 50, 255, BlendMode::kInvertedSource, 255, 255, 255,
                 255, false, 0xFF000000, 0xFF379BCD},
        ModeCase{"inverted source at half", 200, 100, 50, 255, BlendMode::kInvertedSource, 128, 255,
                 255, 255, false, 0xFF0000FF, 0xFF1C4EE6},
        ModeCase{"inverted source with image alpha", 200, 100, 50, 128, BlendMode::kInvertedSource,
                 255, 255, 255, 255, false, 0xFFFFFFFF, 0xFF9BCDE6},
        // brightness multiplies the source colour before the mode
        ModeCase{"brightness per channel", 200, 100, 50, 255, BlendMode::kNone, 255, 128, 255, 0,
                 false, 0xFF000000, 0xFF646400},
        ModeCase{"brightness with alpha", 200, 100, 50, 255, BlendMode::kAlpha, 128, 128, 128, 128,
                 false, 0xFFFFFFFF, 0xFFB1988C},
        ModeCase{"brightness with add", 200, 200, 200, 255, BlendMode::kAdd, 255, 0, 128, 255,
                 false, 0xFF101010, 0xFF1074D8},
        ModeCase{"brightness keeps transparency", 200, 100, 50, 128, BlendMode::kNone, 255, 128,
                 128, 128, false, 0xFFFFFFFF, 0xFFB1988C}));

TEST(BrightnessTest, ClampsEachChannel) {
    kit::Graphics gfx(2, 2);
    gfx.SetBrightness(-5, 300, 17);
    EXPECT_EQ(gfx.State().bright_r, 0);
    EXPECT_EQ(gfx.State().bright_g, 255);
    EXPECT_EQ(gfx.State().bright_b, 17);
}

TEST(BrightnessTest, ZeroParameterDrawsNothingInAnyMode) {
    for (BlendMode mode : {BlendMode::kAdd, BlendMode::kSubtract, BlendMode::kInvertedSource,
                           BlendMode::kMultiplyAlpha}) {
        kit::SpanBlend blend;
        blend.mode = mode;
        blend.opacity = kit::EffectiveOpacity(mode, 0);
        uint32_t dst = 0xFF406080;
        const uint32_t src = 0xFFFFFFFF;
        kit::CompositeSpan(&dst, &src, nullptr, 1, blend);
        EXPECT_EQ(dst, 0xFF406080u) << static_cast<int>(mode);
    }
}

// A 2 x 2 image of four colours, for the shape draws.
int FourColours(kit::Graphics& gfx) {
    kit::Bitmap bitmap{2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, false};
    return gfx.AddBitmap(bitmap);
}

TEST(QuadDrawTest, AxisAlignedQuadEqualsStretchedDraw) {
    kit::Graphics gfx(8, 8);
    int image = FourColours(gfx);
    int a = gfx.CreateScreen(8, 8, false), b = gfx.CreateScreen(8, 8, false);
    gfx.SetDrawTarget(a);
    gfx.DrawImageStretched(1, 2, 7, 6, image, true);
    gfx.SetDrawTarget(b);
    ASSERT_TRUE(gfx.DrawImageQuad(1, 2, 7, 2, 7, 6, 1, 6, image, true));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(PixelAt(gfx, a, x, y), PixelAt(gfx, b, x, y)) << x << "," << y;
}

TEST(QuadDrawTest, EachPixelOnceAcrossTheDiagonal) {
    // Added in add mode at half strength twice would show a seam along the shared edge.
    kit::Graphics gfx(16, 16);
    kit::Bitmap white{1, 1, {0xFF808080}, false};
    int image = gfx.AddBitmap(white);
    int target = gfx.CreateScreen(16, 16, false);
    gfx.SetDrawTarget(target);
    gfx.SetBlendMode(BlendMode::kAdd, 255);
    ASSERT_TRUE(gfx.DrawImageQuad(0.3, 1.7, 14.2, 0.4, 15.6, 13.1, 2.2, 15.3, image, true));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t p = PixelAt(gfx, target, x, y);
            EXPECT_TRUE(p == 0xFF000000u || p == 0xFF808080u) << x << "," << y << std::hex << p;
        }
    EXPECT_EQ(PixelAt(gfx, target, 8, 8), 0xFF808080u);
}

TEST(QuadDrawTest, DegenerateOrUnknownDrawsNothing) {
    kit::Graphics gfx(8, 8);
    int image = FourColours(gfx);
    EXPECT_FALSE(gfx.DrawImageQuad(0, 0, 4, 0, 4, 4, 0, 4, 12345, true));
    EXPECT_TRUE(gfx.DrawImageQuad(0, 0, 4, 4, 4, 4, 0, 0, image, true));
    EXPECT_TRUE(gfx.DrawImageQuad(NAN, 0, 4, 0, 4, 4, 0, 4, image, true));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), x, y), 0xFF000000u);
}

TEST(TiledDrawTest, RepeatsFromTheOffset) {
    kit::Graphics gfx(8, 8);
    int image = FourColours(gfx);
    int target = gfx.CreateScreen(5, 3, false);
    gfx.SetDrawTarget(target);
    ASSERT_TRUE(gfx.DrawImageTiled(0, 0, 5, 3, 1, 0, 1.0, 0.0, image, true));
    // Column x shows image column (x + 1) mod 2, row y image row y mod 2.
    const uint32_t colours[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PixelAt(gfx, target, x, y), colours[y % 2][(x + 1) % 2]) << x << "," << y;
}

TEST(TiledDrawTest, ScaledCopiesAndClipping) {
    kit::Graphics gfx(8, 8);
    int image = FourColours(gfx);
    int target = gfx.CreateScreen(6, 6, false);
    gfx.SetDrawTarget(target);
    ASSERT_TRUE(gfx.DrawImageTiled(-2, 1, 6, 5, 0, 0, 2.0, 0.0, image, true));
    // Each image pixel covers 2 x 2; the grid starts at (-2, 1).
    EXPECT_EQ(PixelAt(gfx, target, 0, 0), 0xFF000000u);  // above the rectangle
    EXPECT_EQ(PixelAt(gfx, target, 0, 1), 0xFF00FF00u);  // x = 0 is image column 1
    EXPECT_EQ(PixelAt(gfx, target, 2, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(gfx, target, 2, 3), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(gfx, target, 5, 4), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(gfx, target, 5, 5), 0xFF000000u);  // below the rectangle
    EXPECT_TRUE(gfx.DrawImageTiled(0, 0, 6, 6, 0, 0, 0.0, 0.0, image, true));  // no scale
}

}  // namespace
