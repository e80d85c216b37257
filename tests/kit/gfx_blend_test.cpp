// Pixel arithmetic of the draw calls, one pixel at a time. Expected values are worked out by
// hand from the rules in docs/decisions.md (premultiplied storage, rounding to nearest).

#include <gtest/gtest.h>

#include <cmath>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"

namespace {

uint32_t PixelAt(kit::Graphics& gfx, int handle, int x, int y) {
    kit::PixelRows rows = gfx.Pixels(handle);
    uint32_t p = rows.pixels[size_t(y) * (rows.stride_bytes / 4) + x];
    return rows.with_alpha ? p : (p | 0xFF000000u);
}

// A 1 x 1 image holding one straight-alpha pixel.
int OnePixel(kit::Graphics& gfx, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    kit::Bitmap bitmap{1, 1, {kit::PremultipliedPixel(r, g, b, a)}, true};
    return gfx.AddBitmap(bitmap);
}

struct BlendCase {
    const char* what;
    uint32_t src_r, src_g, src_b, src_a;  // straight
    kit::BlendMode mode;
    int param;
    bool transparent;
    bool target_alpha;  // draw onto a screen with alpha
    uint32_t dst;       // target pixel before (premultiplied a8r8g8b8)
    uint32_t expected;  // after
};

class BlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendTest, OnePixel) {
    const BlendCase& c = GetParam();
    kit::UseHeadlessBackend();
    kit::Graphics gfx(4, 4);
    int target = gfx.CreateScreen(1, 1, c.target_alpha);
    ASSERT_TRUE(gfx.SetDrawTarget(target));
    gfx.Pixels(target);
    const_cast<uint32_t*>(gfx.Pixels(target).pixels)[0] = c.dst;
    int source = OnePixel(gfx, c.src_r, c.src_g, c.src_b, c.src_a);
    gfx.SetBlendMode(c.mode, c.param);
    ASSERT_TRUE(gfx.DrawImage(0, 0, source, c.transparent));
    EXPECT_EQ(PixelAt(gfx, target, 0, 0), c.expected) << std::hex << PixelAt(gfx, target, 0, 0);
}

using kit::BlendMode;
INSTANTIATE_TEST_SUITE_P(
    Table, BlendTest,
    ::testing::Values(
        BlendCase{"opaque source replaces", 255, 0, 0, 255, BlendMode::kNone, 255, true, false,
                  0xFF0000FF, 0xFFFF0000},
        // premultiplied source (100, 50, 25) at alpha 128: D = S + D * 127 / 255
        BlendCase{"half alpha over white", 200, 100, 50, 128, BlendMode::kNone, 255, true, false,
                  0xFFFFFFFF, 0xFFE3B198},
        BlendCase{"half alpha over black", 200, 100, 50, 128, BlendMode::kNone, 255, true, false,
                  0xFF000000, 0xFF643219},
        BlendCase{"none ignores its parameter", 200, 100, 50, 128, BlendMode::kNone, 10, true,
                  false, 0xFF000000, 0xFF643219},
        // opacity 128 on an opaque red: S = (128, 0, 0), D blue * 127 / 255 = 127
        BlendCase{"alpha 128", 255, 0, 0, 255, BlendMode::kAlpha, 128, true, false, 0xFF0000FF,
                  0xFF80007F},
        BlendCase{"alpha 0 draws nothing", 255, 0, 0, 255, BlendMode::kAlpha, 0, true, false,
                  0xFF123456, 0xFF123456},
        // image alpha 128 times opacity 128: a = 64, S = (50, 25, 13); D white * 191 / 255
        BlendCase{"image alpha times opacity", 200, 100, 50, 128, BlendMode::kAlpha, 128, true,
                  false, 0xFFFFFFFF, 0xFFF1D8CC},
        BlendCase{"fully transparent pixel", 255, 255, 255, 0, BlendMode::kNone, 255, true, false,
                  0xFF102030, 0xFF102030},
        // without transparency the stored (premultiplied) colour is drawn as opaque
        BlendCase{"transparency off", 200, 100, 50, 128, BlendMode::kNone, 255, false, false,
                  0xFFFFFFFF, 0xFF643219},
        BlendCase{"transparency off keeps opacity", 255, 0, 0, 0, BlendMode::kAlpha, 128, false,
                  false, 0xFF0000FF, 0xFF00007F},
        // onto a transparent screen the source is stored as it is
        BlendCase{"onto empty alpha screen", 200, 100, 50, 128, BlendMode::kNone, 255, true, true,
                  0x00000000, 0x80643219},
        BlendCase{"alpha onto empty alpha screen", 255, 255, 255, 255, BlendMode::kAlpha, 51, true,
                  true, 0x00000000, 0x33333333},
        // a = 128 + 64 * 127 / 255 = 160: the alpha channels combine like the colours
        BlendCase{"onto translucent alpha screen", 255, 0, 0, 128, BlendMode::kNone, 255, true,
                  true, 0x40000040, 0xA0800020},
        BlendCase{"opaque source onto alpha screen", 10, 20, 30, 255, BlendMode::kNone, 255, false,
                  true, 0x40000040, 0xFF0A141E}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

struct BoxCase {
    const char* what;
    kit::BlendMode mode;
    int param;
    bool target_alpha;
    uint32_t dst, expected;
};

class BoxBlendTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxBlendTest, FillsOnePixel) {
    const BoxCase& c = GetParam();
    kit::UseHeadlessBackend();
    kit::Graphics gfx(4, 4);
    int target = gfx.CreateScreen(1, 1, c.target_alpha);
    ASSERT_TRUE(gfx.SetDrawTarget(target));
    const_cast<uint32_t*>(gfx.Pixels(target).pixels)[0] = c.dst;
    gfx.SetBlendMode(c.mode, c.param);
    gfx.DrawBox(0, 0, 1, 1, kit::MakeColour(255, 128, 0), true);
    EXPECT_EQ(PixelAt(gfx, target, 0, 0), c.expected) << std::hex << PixelAt(gfx, target, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoxBlendTest,
    ::testing::Values(
        BoxCase{"none", BlendMode::kNone, 0, false, 0xFF0000FF, 0xFFFF8000},
        // colour (255, 128, 0) at 128: (128, 64, 0) + blue 255 * 127 / 255
        BoxCase{"alpha", BlendMode::kAlpha, 128, false, 0xFF0000FF, 0xFF80407F},
        BoxCase{"alpha onto empty alpha screen", BlendMode::kAlpha, 128, true, 0, 0x80804000},
        BoxCase{"none onto alpha screen is opaque", BlendMode::kNone, 255, true, 0, 0xFFFF8000}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// An opaque image turned by 45 degrees: what lies outside it in its bounding box must stay
// untouched (an opaque source must not drag its out-of-bounds samples in as black).
TEST(RotatedDrawTest, OpaqueImageLeavesCornersOfItsBoxAlone) {
    kit::UseHeadlessBackend();
    for (kit::Sampling sampling : {kit::Sampling::kNearest, kit::Sampling::kBilinear}) {
        for (bool transparent : {true, false}) {
            kit::Graphics gfx(64, 64);
            gfx.DrawBox(0, 0, 64, 64, kit::MakeColour(0, 0, 255), true);
            kit::Bitmap white{16, 16, std::vector<uint32_t>(256, 0xFFFFFFFFu), false};
            int image = gfx.AddBitmap(white);
            gfx.SetSampling(sampling);
            gfx.DrawImageRotated(32, 32, 2.0, M_PI / 4, image, transparent);
            EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), 32, 32), 0xFFFFFFFFu);
            // The corner of the bounding box (about 32 +- 22.6) lies outside the diamond.
            EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), 12, 12), 0xFF0000FFu);
            EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), 51, 51), 0xFF0000FFu);
        }
    }
}

TEST(StretchedDrawTest, CoversHalfOpenRectangleExactly) {
    kit::UseHeadlessBackend();
    for (kit::Sampling sampling : {kit::Sampling::kNearest, kit::Sampling::kBilinear}) {
        kit::Graphics gfx(16, 16);
        kit::Bitmap red{2, 2, std::vector<uint32_t>(4, 0xFFFF0000u), false};
        int image = gfx.AddBitmap(red);
        gfx.SetSampling(sampling);
        gfx.DrawImageStretched(3, 4, 10, 9, image, true);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                bool inside = x >= 3 && x < 10 && y >= 4 && y < 9;
                EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), x, y), inside ? 0xFFFF0000u : 0xFF000000u)
                    << x << "," << y;
            }
    }
}

TEST(BoxTest, OutlineIsOnePixelInsideWithoutDoubleCorners) {
    kit::UseHeadlessBackend();
    kit::Graphics gfx(8, 8);
    gfx.SetBlendMode(kit::BlendMode::kAlpha, 128);
    gfx.DrawBox(1, 1, 6, 5, kit::MakeColour(255, 255, 255), false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool edge =
                (x >= 1 && x < 6 && (y == 1 || y == 4)) || (y >= 1 && y < 5 && (x == 1 || x == 5));
            EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), x, y), edge ? 0xFF808080u : 0xFF000000u)
                << x << "," << y;
        }
}

}  // namespace
