// Pixel arithmetic of the draw calls, one pixel at a time. Expected values are worked out by
// hand from the rules in docs/decisions/kit.md (premultiplied storage, rounding to nearest).

#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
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
            kit::Bitmap white{16, 16, kit::PixelVector(256, 0xFFFFFFFFu), false};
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
        kit::Bitmap red{2, 2, kit::PixelVector(4, 0xFFFF0000u), false};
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

namespace {

// The hand-written row blend (used for whole-pixel draws of images with alpha) must give what
// the compositing library gives, bit for bit, on every kind of pixel and at every opacity.
TEST(FastBlendTest, MatchesTheCompositingLibrary) {
    kit::UseHeadlessBackend();
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const int w = 37, h = 5;  // a width that leaves a tail after whole groups of 8
    for (bool target_alpha : {false, true}) {
        for (int opacity : {255, 254, 128, 77, 1}) {
            std::vector<uint32_t> src(size_t(w) * h), dst(size_t(w) * h);
            for (size_t i = 0; i < src.size(); ++i) {
                uint32_t kind = next() % 4;
                uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : next() & 0xFF;
                src[i] = kit::PremultipliedPixel(next() & 0xFF, next() & 0xFF, next() & 0xFF, a);
                uint32_t da = target_alpha ? next() & 0xFF : 255;
                dst[i] = kit::PremultipliedPixel(next() & 0xFF, next() & 0xFF, next() & 0xFF, da);
            }
            // Reference: the library's source-over with a solid opacity mask.
            std::vector<uint32_t> expected = dst;
            pixman_format_code_t target_format = target_alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
            pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, src.data(), w * 4);
            pixman_image_t* d =
                pixman_image_create_bits(target_format, w, h, expected.data(), w * 4);
            pixman_color_t alpha = {0, 0, 0, static_cast<uint16_t>(opacity * 257)};
            pixman_image_t* m = opacity < 255 ? pixman_image_create_solid_fill(&alpha) : nullptr;
            pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, w, h);
            pixman_image_unref(s);
            pixman_image_unref(d);
            if (m) pixman_image_unref(m);

            kit::Graphics gfx(4, 4);
            int target = gfx.CreateScreen(w, h, target_alpha);
            ASSERT_TRUE(gfx.SetDrawTarget(target));
            std::copy(dst.begin(), dst.end(), const_cast<uint32_t*>(gfx.Pixels(target).pixels));
            int image =
                gfx.AddBitmap(kit::Bitmap{w, h, kit::PixelVector(src.begin(), src.end()), true});
            gfx.SetBlendMode(kit::BlendMode::kAlpha, opacity);
            ASSERT_TRUE(gfx.DrawImage(0, 0, image, true));
            for (int i = 0; i < w * h; ++i) {
                uint32_t mask = target_alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
                ASSERT_EQ(PixelAt(gfx, target, i % w, i / w) & mask, expected[i] & mask)
                    << "pixel " << i << " opacity " << opacity << " alpha target " << target_alpha
                    << std::hex << " src " << src[i] << " dst " << dst[i];
            }
        }
    }
}

struct OpaqueCopyCase {
    const char* what;
    bool target_alpha;
    // 0: the image keeps no alpha; 1: it keeps alpha, all opaque; 2: some pixels translucent.
    int source_alpha;
    bool transparent;
    int x, y;  // where the part lands; partly off the target in some cases
    int src_x, src_y, src_w, src_h;
};

class OpaqueCopyTest : public ::testing::TestWithParam<OpaqueCopyCase> {};

// Opaque whole-pixel draws (a map's ground tiles) are the kit's own row copy: every byte of the
// target, the alpha byte of a target without alpha among them, is what the library's source
// copy of the opaque view gives.
TEST_P(OpaqueCopyTest, GivesEveryByteOfTheLibrarysCopy) {
    const OpaqueCopyCase& c = GetParam();
    kit::UseHeadlessBackend();
    uint32_t seed = 777;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const int sw = 23, sh = 9, tw = 19, th = 11;
    std::vector<uint32_t> src(size_t(sw) * sh), dst(size_t(tw) * th);
    for (uint32_t& p : src) {
        const uint32_t a = c.source_alpha == 2 && next() % 3 == 0 ? next() & 0xFF : 255;
        p = kit::PremultipliedPixel(next() & 0xFF, next() & 0xFF, next() & 0xFF, a);
    }
    // Targets without alpha hold any byte there: the copy must leave what the library leaves.
    for (uint32_t& p : dst) p = next() | (c.target_alpha ? 0xFF000000u : next() << 24);

    std::vector<uint32_t> expected = dst;
    {
        // The library's draw: the part read as opaque, copied onto the target's own format.
        pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, c.src_w, c.src_h,
                                                     src.data() + c.src_y * sw + c.src_x, sw * 4);
        pixman_image_t* d = pixman_image_create_bits(
            c.target_alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, tw, th, expected.data(), tw * 4);
        const int x1 = std::max(c.x, 0), y1 = std::max(c.y, 0);
        const int x2 = std::min(c.x + c.src_w, tw), y2 = std::min(c.y + c.src_h, th);
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, x1 - c.x, y1 - c.y, 0, 0, x1, y1,
                                 x2 - x1, y2 - y1);
        pixman_image_unref(s);
        pixman_image_unref(d);
    }

    kit::Graphics gfx(4, 4);
    const int target = gfx.CreateScreen(tw, th, c.target_alpha);
    ASSERT_TRUE(gfx.SetDrawTarget(target));
    uint32_t* pixels = const_cast<uint32_t*>(gfx.Pixels(target).pixels);
    std::copy(dst.begin(), dst.end(), pixels);
    const int image = gfx.AddBitmap(
        kit::Bitmap{sw, sh, kit::PixelVector(src.begin(), src.end()), c.source_alpha != 0});
    ASSERT_TRUE(
        gfx.DrawImagePart(c.x, c.y, c.src_x, c.src_y, c.src_w, c.src_h, image, c.transparent));
    for (int i = 0; i < tw * th; ++i)
        ASSERT_EQ(pixels[i], expected[i])
            << c.what << ": pixel " << i % tw << ", " << i / tw << std::hex << " was " << dst[i];
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpaqueCopyTest,
    ::testing::Values(
        OpaqueCopyCase{"image without alpha", true, 0, true, 2, 1, 0, 0, 16, 8},
        OpaqueCopyCase{"onto a target without alpha", false, 0, true, 3, 2, 4, 1, 13, 7},
        OpaqueCopyCase{"image with alpha whose pixels are all opaque", true, 1, true, 1, 2, 3, 1,
                       18, 8},
        OpaqueCopyCase{"translucent pixels drawn without transparency", true, 2, false, 1, 3, 2, 0,
                       17, 9},
        OpaqueCopyCase{"the same onto a target without alpha", false, 2, false, 0, 0, 5, 2, 18, 7},
        OpaqueCopyCase{"clipped at the top left", true, 0, true, -5, -3, 3, 1, 16, 8},
        OpaqueCopyCase{"clipped at the bottom right", false, 2, false, 9, 6, 0, 0, 23, 9},
        OpaqueCopyCase{"one column", true, 2, false, 18, 0, 22, 0, 1, 9},
        OpaqueCopyCase{"wider than the target", true, 1, true, -2, 4, 0, 3, 23, 5}),
    [](const ::testing::TestParamInfo<OpaqueCopyCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace

namespace {

TEST(StretchedDrawTest, FloatRectangleCoversPixelsWhoseCentresItHolds) {
    kit::UseHeadlessBackend();
    kit::Graphics gfx(6, 3);
    int red = gfx.AddBitmap(kit::Bitmap{1, 1, {0xFFFF0000u}, false});
    gfx.DrawImageStretchedF(0.5, 0.4, 2.5, 1.6, red, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), x, y),
                      (x <= 1 && y <= 1) ? 0xFFFF0000u : 0xFF000000u)
                << x << "," << y;
}

TEST(StretchedDrawTest, PartStretchedTakesOnlyThePart) {
    kit::UseHeadlessBackend();
    kit::Graphics gfx(8, 4);
    // Columns: red, green, blue, white.
    int strip = gfx.AddBitmap(
        kit::Bitmap{4, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}, false});
    gfx.SetSampling(kit::Sampling::kBilinear);  // edges of the part must not bleed in
    ASSERT_TRUE(gfx.DrawImagePartStretched(0, 0, 4, 2, 1, 0, 2, 1, strip, true));
    EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), 0, 0), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), 3, 1), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), 4, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), 0, 2), 0xFF000000u);
    // A part reaching outside the image draws nothing.
    ASSERT_TRUE(gfx.DrawImagePartStretched(4, 0, 8, 4, 3, 0, 2, 1, strip, true));
    EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), 5, 1), 0xFF000000u);
}

}  // namespace
