// A plain alpha draw keeps its source ready to blend from the second frame that draws it so:
// below full opacity the opacity-scaled pixels and their blend factors, drawn as at full
// opacity; at full opacity the factors alone, for draws neither small nor large. Every change
// of an input gives the pixels a fresh draw gives, a move or another target reuses them, a fade
// keeps nothing, and the shared byte limit holds.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "kit/gfx/pixel.h"
#include "support/graphics_pixels.h"

namespace {

// The bytes of the source image's pixels; a kept scaled source holds them twice (the scaled
// pixels and their factors).
constexpr size_t kImageBytes = 40 * 14 * 4;
constexpr size_t kScaledBytes = 2 * kImageBytes;

struct PlainDraw {
    int image = kit::kNoImage;
    int target = kit::kNoImage;
    int x = 5, y = 7;
    int param = 128;
    kit::BlendMode blend = kit::BlendMode::kAlpha;
    bool transparent = true;
    int bright = 255;
    // A part of the image (DrawImagePart) when its width is above zero.
    int part_x = 0, part_y = 0, part_w = 0, part_h = 0;
};

class KeptScaledRowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::UseHeadlessBackend();
        source_ = gfx_.CreateScreen(40, 14, true);
        Fill(source_, 0);
        left_ = gfx_.DeriveImage(source_, 0, 0, 20, 14);
        right_ = gfx_.DeriveImage(source_, 20, 0, 20, 14);
        other_ = gfx_.CreateImage(40, 14);
        Fill(other_, 91);
        target_ = gfx_.CreateScreen(64, 64, true);
        small_target_ = gfx_.CreateScreen(48, 48, true);
        background_ = gfx_.CreateImage(64, 64);
        Fill(background_, 5);
    }

    // Distinct pixels, a third of them translucent and some clear, shifted by `seed`.
    void Fill(int image, uint32_t seed) {
        const kit::WritablePixelRows rows = gfx_.EditPixels(image);
        for (int y = 0; y < rows.height; ++y)
            for (int x = 0; x < rows.width; ++x)
                rows.pixels[size_t(y) * (rows.stride_bytes / 4) + x] = Pattern(x, y, seed);
    }

    static uint32_t Pattern(int x, int y, uint32_t seed) {
        const uint32_t alpha = (x + y) % 3 == 0 ? 120 : ((x * 7 + y) % 11 == 0 ? 0 : 255);
        return kit::PremultipliedPixel((x * 13 + seed) % 256, (y * 29 + seed) % 256,
                                       (x * y + seed) % 256, alpha);
    }

    // A loaded image whose pixels are the pattern of `seed`, as PNG file bytes.
    std::vector<uint8_t> PatternFile(uint32_t seed) {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 40; ++x) pixels.push_back(Pattern(x, y, seed));
        return kit::EncodePng({pixels.data(), 40, 14, 40 * 4, true});
    }

    // The draw alone on the target over a patterned background, as the target's pixels.
    std::vector<uint32_t> DrawAlone(const PlainDraw& d) {
        EXPECT_TRUE(gfx_.CopyImage(d.target, background_));
        EXPECT_TRUE(gfx_.SetDrawTarget(d.target));
        gfx_.SetBlendMode(d.blend, d.param);
        gfx_.SetBrightness(d.bright, d.bright, d.bright);
        if (d.part_w > 0)
            EXPECT_TRUE(gfx_.DrawImagePart(d.x, d.y, d.part_x, d.part_y, d.part_w, d.part_h,
                                           d.image, d.transparent));
        else
            EXPECT_TRUE(gfx_.DrawImage(d.x, d.y, d.image, d.transparent));
        return PixelsOf(gfx_, d.target);
    }

    // The draw as the first of its kind: nothing kept from before.
    std::vector<uint32_t> DrawFresh(const PlainDraw& d) {
        ForgetAll();
        return DrawAlone(d);
    }

    // Two frames without draws forget every kept row.
    void ForgetAll() {
        gfx_.EndFrame();
        gfx_.EndFrame();
    }

    kit::Graphics gfx_{64, 64};
    int source_ = kit::kNoImage, left_ = kit::kNoImage, right_ = kit::kNoImage;
    int other_ = kit::kNoImage, background_ = kit::kNoImage;
    int target_ = kit::kNoImage, small_target_ = kit::kNoImage;
};

TEST_F(KeptScaledRowsTest, RepeatedDrawShowsTheSamePixelsFromKeptScaledPixels) {
    const PlainDraw d{.image = source_, .target = target_};
    const std::vector<uint32_t> first = DrawAlone(d);
    EXPECT_LT(gfx_.KeptRowBytes(), kImageBytes) << "the first sight keeps no pixels";
    EXPECT_EQ(DrawAlone(d), first);
    const size_t kept = gfx_.KeptRowBytes();
    EXPECT_GE(kept, kScaledBytes) << "the second sight keeps the scaled pixels";
    EXPECT_EQ(DrawAlone(d), first);
    EXPECT_EQ(gfx_.KeptRowBytes(), kept);
    // Kept across a frame where the draw is repeated, dropped after one where it is not.
    gfx_.Flip();
    EXPECT_EQ(DrawAlone(d), first);
    gfx_.Flip();
    EXPECT_EQ(gfx_.KeptRowBytes(), kept);
    gfx_.Flip();
    EXPECT_EQ(gfx_.KeptRowBytes(), 0u);
    // Deleting every image lets go of them at once.
    DrawAlone(d);
    DrawAlone(d);
    ASSERT_GE(gfx_.KeptRowBytes(), kScaledBytes);
    gfx_.DeleteAllImages();
    EXPECT_EQ(gfx_.KeptRowBytes(), 0u);
}

TEST_F(KeptScaledRowsTest, FullOpacityKeepsFactorsOfMidSizedDrawsAloneAndFadesKeepNothing) {
    // A small draw at full opacity (a map tile's size) keeps nothing.
    const PlainDraw small{.image = source_, .target = target_, .param = 255};
    const std::vector<uint32_t> small_fresh = DrawFresh(small);
    for (int frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(DrawAlone(small), small_fresh);
        gfx_.EndFrame();
    }
    EXPECT_LT(gfx_.KeptRowBytes(), kImageBytes);
    // A larger one keeps its factors alone: the pixels are the image's own. The image is the
    // right half of a wider one, so its rows lie further apart than the factors' rows. One past
    // 256 x 256 pixels keeps nothing: reading its factors beside its pixels and the target's
    // costs more than the multiplies they save once they leave the caches.
    struct Size {
        int width, height;
        bool keeps_factors;
    };
    for (const Size size :
         {Size{80, 64, true}, Size{256, 256, true}, Size{257, 256, false}, Size{320, 240, false}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const int w = size.width, h = size.height;
        const int wide = gfx_.CreateScreen(2 * w, h, true);
        Fill(wide, 3);
        const int large = gfx_.DeriveImage(wide, w, 0, w, h);
        const int large_target = gfx_.CreateScreen(w, h, true);
        const size_t large_bytes = size_t(w) * h * 4;
        const auto draw_large = [&] {
            Fill(large_target, 91);
            EXPECT_TRUE(gfx_.SetDrawTarget(large_target));
            gfx_.SetBlendMode(kit::BlendMode::kAlpha, 255);
            EXPECT_TRUE(gfx_.DrawImage(0, 0, large, true));
            const kit::PixelRows rows = gfx_.Pixels(large_target);
            return std::vector<uint32_t>(rows.pixels, rows.pixels + size_t(w) * h);
        };
        ForgetAll();
        const std::vector<uint32_t> large_fresh = draw_large();
        for (int frame = 0; frame < 4; ++frame) {
            EXPECT_EQ(draw_large(), large_fresh);
            gfx_.EndFrame();
        }
        if (size.keeps_factors) {
            EXPECT_GE(gfx_.KeptRowBytes(), large_bytes) << "the factors";
            EXPECT_LT(gfx_.KeptRowBytes(), 2 * large_bytes) << "no copy of the pixels";
        } else {
            EXPECT_LT(gfx_.KeptRowBytes(), large_bytes) << "no factors";
        }
        gfx_.DeleteImage(large);
        gfx_.DeleteImage(wide);
        gfx_.DeleteImage(large_target);
    }
    ForgetAll();
    // A fade draws each opacity once: it pays for no copy, and its notes do not pile up.
    for (int frame = 0; frame < 20; ++frame) {
        const PlainDraw fade{.image = source_, .target = target_, .param = 250 - frame * 12};
        const std::vector<uint32_t> shown = DrawAlone(fade);
        EXPECT_LT(gfx_.KeptRowBytes(), kImageBytes);
        gfx_.EndFrame();
        EXPECT_EQ(shown, DrawFresh(fade));
    }
}

TEST_F(KeptScaledRowsTest, OneImageAtTwoOpacitiesKeepsBoth) {
    const PlainDraw dim{.image = source_, .target = target_, .param = 90};
    const PlainDraw half{.image = source_, .target = target_, .param = 128};
    const std::vector<uint32_t> dim_first = DrawAlone(dim), half_first = DrawAlone(half);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(DrawAlone(dim), dim_first);
        EXPECT_EQ(DrawAlone(half), half_first);
        gfx_.EndFrame();
    }
    EXPECT_GE(gfx_.KeptRowBytes(), 2 * kScaledBytes);
}

struct InputChange {
    std::string name;
    std::function<void(PlainDraw&)> change;
    // Only where the scaled pixels are drawn changes: the kept ones serve.
    bool reuses_pixels = false;
};

TEST_F(KeptScaledRowsTest, EveryChangedInputGivesTheFreshDrawsPixels) {
    const int loaded = gfx_.LoadImageFromMemory(PatternFile(0));
    ASSERT_NE(loaded, kit::kNoImage);
    const std::vector<InputChange> changes = {
        {"source pixels drawn into",
         [&](PlainDraw&) {
             ASSERT_TRUE(gfx_.SetDrawTarget(source_));
             gfx_.SetBlendMode(kit::BlendMode::kNone, 255);
             gfx_.DrawBox(4, 2, 18, 9, kit::MakeColour(250, 10, 40), true);
         }},
        {"source pixels edited", [&](PlainDraw&) { Fill(source_, 77); }},
        {"source pixels written from outside",
         [&](PlainDraw&) {
             const kit::PixelRows rows = gfx_.Pixels(source_);
             const_cast<uint32_t*>(rows.pixels)[3] = 0xFF102030u;
             gfx_.MarkImageChanged(source_);
         }},
        {"source cleared",
         [&](PlainDraw&) {
             ASSERT_TRUE(gfx_.SetDrawTarget(source_));
             gfx_.ClearTarget();
         }},
        {"another image copied onto the source",
         [&](PlainDraw&) { ASSERT_TRUE(gfx_.CopyImage(source_, other_)); }},
        {"another image drawn onto the source",
         [&](PlainDraw&) {
             ASSERT_TRUE(gfx_.SetDrawTarget(source_));
             gfx_.SetBlendMode(kit::BlendMode::kAlpha, 200);
             ASSERT_TRUE(gfx_.DrawImage(-3, 2, other_, true));
         }},
        {"source file reloaded",
         [&](PlainDraw& d) {
             d.image = loaded;
             ASSERT_TRUE(gfx_.ReloadImageFromMemory(loaded, PatternFile(55)));
         }},
        {"opacity", [](PlainDraw& d) { d.param = 100; }},
        {"opacity by one", [](PlainDraw& d) { d.param = 127; }},
        {"other cell of the same pixels", [&](PlainDraw& d) { d.image = right_; }},
        {"part of the image",
         [](PlainDraw& d) { d.part_x = 3, d.part_y = 2, d.part_w = 30, d.part_h = 9; }},
        {"clipped by the target's edge", [](PlainDraw& d) { d.x = -6, d.y = 55; }},
        {"drawn opaque", [](PlainDraw& d) { d.transparent = false; }},
        {"brightness", [](PlainDraw& d) { d.bright = 200; }},
        {"blend mode", [](PlainDraw& d) { d.blend = kit::BlendMode::kAdd; }},
        {"moved", [](PlainDraw& d) { d.x = 17, d.y = 30; }, true},
        {"other target", [&](PlainDraw& d) { d.target = small_target_; }, true},
    };
    for (const InputChange& c : changes) {
        SCOPED_TRACE(c.name);
        ForgetAll();
        Fill(source_, 0);
        ASSERT_TRUE(gfx_.ReloadImageFromMemory(loaded, PatternFile(0)));
        PlainDraw d{.image = c.name == "source file reloaded" ? loaded : source_,
                    .target = target_};
        if (c.name == "other cell of the same pixels") d.image = left_;
        DrawAlone(d);
        const std::vector<uint32_t> before = DrawAlone(d);
        ASSERT_GE(gfx_.KeptRowBytes(), size_t{20 * 14 * 4}) << "not kept to begin with";
        PlainDraw changed = d;
        c.change(changed);
        const size_t kept = gfx_.KeptRowBytes();
        const std::vector<uint32_t> reused = DrawAlone(changed);
        if (c.reuses_pixels) {
            EXPECT_EQ(gfx_.KeptRowBytes(), kept) << "scaled again";
        }
        // Drawn again in the same frame: now from pixels kept after the change, where kept.
        const std::vector<uint32_t> again = DrawAlone(changed);
        const std::vector<uint32_t> fresh = DrawFresh(changed);
        EXPECT_EQ(reused, fresh);
        EXPECT_EQ(again, fresh);
        EXPECT_NE(fresh, before) << "the change must show";
    }
}

TEST_F(KeptScaledRowsTest, KeptPixelsStayWithinTheSharedLimit) {
    // Room for two scaled sources, not three: the least recently used goes.
    constexpr size_t kLimit = 2 * kScaledBytes + 2048;
    gfx_.SetKeptRowLimit(kLimit);
    for (int i = 0; i < 12; ++i) {
        const PlainDraw d{.image = source_, .target = target_, .param = 60 + i * 15};
        const std::vector<uint32_t> first = DrawAlone(d);
        EXPECT_EQ(DrawAlone(d), first);
        EXPECT_EQ(DrawAlone(d), first);
        EXPECT_LE(gfx_.KeptRowBytes(), kLimit);
        EXPECT_GE(gfx_.KeptRowBytes(), kScaledBytes);
    }
    // A source bigger than the limit is drawn, not kept.
    gfx_.SetKeptRowLimit(kImageBytes / 2);
    const PlainDraw d{.image = source_, .target = target_, .param = 33};
    const std::vector<uint32_t> first = DrawAlone(d);
    EXPECT_EQ(DrawAlone(d), first);
    EXPECT_EQ(DrawAlone(d), first);
    EXPECT_LE(gfx_.KeptRowBytes(), kImageBytes / 2);
    EXPECT_EQ(first, DrawFresh(d));
}

}  // namespace
