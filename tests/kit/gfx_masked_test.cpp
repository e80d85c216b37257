// Drawing through a grey mask: the result must equal scaling every source pixel by the mask's
// level (truncating) into an image of its own and drawing that image normally, which is what the
// mask transition did before the operation moved into the renderer.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"

namespace {

// A deterministic spread of pixel values (premultiplied: colour never above alpha).
uint32_t Sample(uint32_t seed, bool opaque) {
    // Scrambles the seed so that neighbouring indices give unrelated bytes; the top byte gives
    // alpha unless `opaque` forces it to 255.
    seed = seed * 2654435761u + 12345u;
    const uint32_t a = opaque ? 255 : (seed >> 24) & 0xFF;
    // A clear pixel gets all channels zero; otherwise the modulo keeps each channel in 0..a, so
    // colour never exceeds alpha (a = 120, byte 200 gives 200 % 121 = 79).
    auto c = [&](int shift) { return a == 0 ? 0 : ((seed >> shift) & 0xFF) % (a + 1); };
    return (a << 24) | (c(16) << 16) | (c(8) << 8) | c(0);
}

int MakeImage(kit::Graphics& gfx, int w, int h, uint32_t salt, bool opaque) {
    kit::Bitmap bitmap;
    bitmap.width = w;
    bitmap.height = h;
    bitmap.has_alpha = true;
    // The salt makes the source, mask and background differ even where they share a size.
    for (int i = 0; i < w * h; ++i) bitmap.pixels.push_back(Sample(uint32_t(i) * 7 + salt, opaque));
    return gfx.AddBitmap(bitmap);
}

// The reference: the masked copy as its own image, drawn with DrawImage.
int MaskedCopy(kit::Graphics& gfx, int source, int mask, const kit::MaskLevels& levels) {
    const kit::PixelRows from = gfx.Pixels(source);
    const kit::PixelRows grey = gfx.Pixels(mask);
    kit::Bitmap out;
    out.width = from.width;
    out.height = from.height;
    out.has_alpha = true;
    for (int y = 0; y < from.height; ++y) {
        for (int x = 0; x < from.width; ++x) {
            // The mask is sampled by nearest neighbour with truncating division, so a smaller mask
            // is stretched and a larger one squeezed; with a 7-wide mask under a 40-wide source, x
            // = 39 reads mask column 39 * 7 / 40 = 6, always inside the mask.
            const uint32_t m =
                grey.pixels[size_t(y * grey.height / from.height) * (grey.stride_bytes / 4) +
                            size_t(x * grey.width / from.width)];
            // The grey level is the truncated mean of the three colour bytes, and that level
            // indexes the opacity table.
            const uint32_t a = levels[(((m >> 16) & 0xFF) + ((m >> 8) & 0xFF) + (m & 0xFF)) / 3];
            const uint32_t p = from.pixels[size_t(y) * (from.stride_bytes / 4) + size_t(x)];
            uint32_t q = 0;
            // All four bytes, alpha included, are scaled by a / 255 with truncation, which keeps
            // the result premultiplied; byte 200 at level 128 gives 25600 / 255 = 100.
            for (int shift = 0; shift < 32; shift += 8)
                q |= (((p >> shift) & 0xFF) * a / 255) << shift;
            out.pixels.push_back(q);
        }
    }
    return gfx.AddBitmap(out);
}

// Reads row by row through the stride so padding is skipped; on a screen without alpha the top
// byte is forced to 0xFF so the comparison ignores it.
std::vector<uint32_t> Screen(kit::Graphics& gfx, int handle) {
    const kit::PixelRows rows = gfx.Pixels(handle);
    std::vector<uint32_t> all;
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x)
            all.push_back(rows.pixels[size_t(y) * (rows.stride_bytes / 4) + size_t(x)] |
                          (rows.with_alpha ? 0 : 0xFF000000u));
    return all;
}

struct MaskedCase {
    const char* what;
    int source_w, source_h, mask_w, mask_h;
    int x, y;
    kit::BlendMode mode;
    int param;
    bool opaque_source;
};

class MaskedDrawTest : public ::testing::TestWithParam<MaskedCase> {};

TEST_P(MaskedDrawTest, EqualsDrawingTheMaskedCopy) {
    const MaskedCase& c = GetParam();
    kit::UseHeadlessBackend();
    kit::Graphics gfx(40, 30);
    const int source = MakeImage(gfx, c.source_w, c.source_h, 3, c.opaque_source);
    const int mask = MakeImage(gfx, c.mask_w, c.mask_h, 99, true);
    kit::MaskLevels levels;
    // Levels below 60 clear the source, above 200 keep it whole, and in between pass the grey
    // through, so both clamps and the plain path are reached.
    for (int i = 0; i < 256; ++i) levels[size_t(i)] = uint8_t(i < 60 ? 0 : (i > 200 ? 255 : i));
    const int background = MakeImage(gfx, 40, 30, 51, true);

    // Each run gets its own screen without alpha, with the background copied in under kNone, so
    // both draws start from identical pixels and only the case's blend differs.
    auto draw_on_fresh_screen = [&](auto&& draw) {
        const int screen = gfx.CreateScreen(40, 30, false);
        gfx.SetDrawTarget(screen);
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.DrawImage(0, 0, background, false);
        gfx.SetBlendMode(c.mode, c.param);
        draw();
        return Screen(gfx, screen);
    };
    const std::vector<uint32_t> masked = draw_on_fresh_screen(
        [&] { EXPECT_TRUE(gfx.DrawImageMasked(c.x, c.y, source, mask, levels)); });
    const int copy = MaskedCopy(gfx, source, mask, levels);
    const std::vector<uint32_t> reference =
        draw_on_fresh_screen([&] { gfx.DrawImage(c.x, c.y, copy, true); });
    EXPECT_EQ(masked, reference);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaskedDrawTest,
    ::testing::Values(
        MaskedCase{"mask of the same size, alpha 255", 40, 30, 40, 30, 0, 0, kit::BlendMode::kAlpha,
                   255, true},
        MaskedCase{"smaller mask stretched", 40, 30, 7, 5, 0, 0, kit::BlendMode::kAlpha, 255, true},
        MaskedCase{"larger mask squeezed", 12, 9, 40, 30, 3, 4, kit::BlendMode::kAlpha, 255, false},
        MaskedCase{"clipped at the top left", 20, 20, 9, 9, -7, -5, kit::BlendMode::kAlpha, 180,
                   false},
        MaskedCase{"clipped at the bottom right", 20, 20, 9, 9, 30, 22, kit::BlendMode::kAlpha, 255,
                   false},
        MaskedCase{"additive through the span compositor", 16, 16, 5, 5, 2, 2, kit::BlendMode::kAdd,
                   200, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// An unknown mask handle and an unknown source handle are each refused with false.
TEST(MaskedDraw, RefusesUnknownHandles) {
    kit::UseHeadlessBackend();
    kit::Graphics gfx(8, 8);
    const int image = MakeImage(gfx, 4, 4, 1, true);
    kit::MaskLevels levels{};
    EXPECT_FALSE(gfx.DrawImageMasked(0, 0, image, 12345, levels));
    EXPECT_FALSE(gfx.DrawImageMasked(0, 0, 12345, image, levels));
}

}  // namespace
