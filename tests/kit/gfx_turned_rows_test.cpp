// The sampled rows of turned draws are kept and reused while nothing that decides them changes:
// every change of an input gives the pixels a fresh draw gives, blend and opacity apply without
// sampling again, a new image never shows a deleted one's rows, and the byte limit holds.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/pixel.h"
#include "support/graphics_pixels.h"

namespace {

struct TurnedDraw {
    int image = kit::kNoImage;
    int target = kit::kNoImage;
    double x = 30.5, y = 29.25, scale = 1.3, angle = 0.4;
    kit::Sampling sampling = kit::Sampling::kBilinear;
    bool transparent = true;
    kit::BlendMode blend = kit::BlendMode::kAlpha;
    int param = 255;
};

class TurnedRowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::UseHeadlessBackend();
        source_ = gfx_.CreateScreen(40, 14, true);
        Fill(source_, 0);
        left_ = gfx_.DeriveImage(source_, 0, 0, 20, 14);
        right_ = gfx_.DeriveImage(source_, 20, 0, 20, 14);
        target_ = gfx_.CreateScreen(64, 64, true);
        wide_target_ = gfx_.CreateScreen(96, 64, true);
        tall_target_ = gfx_.CreateScreen(64, 96, true);
    }

    // Distinct, partly transparent pixels, shifted by `seed`.
    void Fill(int image, uint32_t seed) {
        const kit::WritablePixelRows rows = gfx_.EditPixels(image);
        for (int y = 0; y < rows.height; ++y)
            for (int x = 0; x < rows.width; ++x)
                rows.pixels[size_t(y) * (rows.stride_bytes / 4) + x] =
                    kit::PremultipliedPixel((x * 13 + seed) % 256, (y * 29 + seed) % 256,
                                            (x * y + seed) % 256, (x + y) % 3 == 0 ? 120 : 255);
    }

    std::vector<uint32_t> DrawAlone(const TurnedDraw& d) {
        EXPECT_TRUE(gfx_.SetDrawTarget(d.target));
        gfx_.ClearTarget();
        gfx_.SetBlendMode(d.blend, d.param);
        gfx_.SetSampling(d.sampling);
        EXPECT_TRUE(gfx_.DrawImageRotated(d.x, d.y, d.scale, d.angle, d.image, d.transparent));
        return PixelsOf(gfx_, d.target);
    }

    // Two frames without draws forget every kept row.
    void ForgetAll() {
        gfx_.EndFrame();
        gfx_.EndFrame();
    }

    kit::Graphics gfx_{64, 64};
    int source_ = kit::kNoImage, left_ = kit::kNoImage, right_ = kit::kNoImage;
    int target_ = kit::kNoImage, wide_target_ = kit::kNoImage, tall_target_ = kit::kNoImage;
};

TEST_F(TurnedRowsTest, RepeatedDrawShowsTheSamePixelsFromKeptRows) {
    const TurnedDraw d{.image = source_, .target = target_};
    const std::vector<uint32_t> first = DrawAlone(d);
    EXPECT_EQ(DrawAlone(d), first);
    const size_t kept = gfx_.KeptRowBytes();
    EXPECT_GT(kept, size_t{40 * 14}) << "the second sight of a draw keeps its rows";
    EXPECT_EQ(DrawAlone(d), first);
    EXPECT_EQ(gfx_.KeptRowBytes(), kept);
    // Kept across a frame where the draw is repeated, dropped after one where it is not;
    // showing a frame ends it.
    gfx_.Flip();
    EXPECT_EQ(DrawAlone(d), first);
    gfx_.Flip();
    EXPECT_EQ(gfx_.KeptRowBytes(), kept);
    gfx_.Flip();
    EXPECT_EQ(gfx_.KeptRowBytes(), 0u);
}

struct InputChange {
    std::string name;
    std::function<void(TurnedDraw&)> change;
    // Blend and opacity only composite differently: the kept rows serve.
    bool reuses_rows = false;
};

TEST_F(TurnedRowsTest, EveryChangedInputGivesTheFreshDrawsPixels) {
    const std::vector<InputChange> changes = {
        {"source pixels drawn into",
         [&](TurnedDraw& d) {
             ASSERT_TRUE(gfx_.SetDrawTarget(source_));
             gfx_.SetBlendMode(kit::BlendMode::kNone, 255);
             gfx_.DrawBox(4, 2, 18, 9, kit::MakeColour(250, 10, 40), true);
             (void)d;
         }},
        {"source pixels edited", [&](TurnedDraw&) { Fill(source_, 77); }},
        {"angle", [](TurnedDraw& d) { d.angle += 0.05; }},
        {"zoom", [](TurnedDraw& d) { d.scale = 1.45; }},
        // Small enough to leave the box as it was.
        {"position across by a fraction", [](TurnedDraw& d) { d.x += 1.0 / 64; }},
        {"position down by a fraction", [](TurnedDraw& d) { d.y += 1.0 / 64; }},
        {"box: a wider target clips less", [&](TurnedDraw& d) { d.target = wide_target_; }},
        {"box: a taller target clips less", [&](TurnedDraw& d) { d.target = tall_target_; }},
        {"sampling", [](TurnedDraw& d) { d.sampling = kit::Sampling::kNearest; }},
        {"drawn opaque", [](TurnedDraw& d) { d.transparent = false; }},
        {"other cell of the same pixels", [&](TurnedDraw& d) { d.image = right_; }},
        {"opacity", [](TurnedDraw& d) { d.param = 120; }, true},
        {"blend mode", [](TurnedDraw& d) { d.blend = kit::BlendMode::kInvertedSource; }, true},
    };
    for (const InputChange& c : changes) {
        SCOPED_TRACE(c.name);
        ForgetAll();
        Fill(source_, 0);
        TurnedDraw d{.image = left_, .target = target_};
        // The box cases start clipped by the smaller target at the same place.
        if (c.name.starts_with("box")) d.x = d.y = 60;
        DrawAlone(d);
        const std::vector<uint32_t> before = DrawAlone(d);
        ASSERT_GT(gfx_.KeptRowBytes(), 0u);
        TurnedDraw changed = d;
        c.change(changed);
        const size_t kept = gfx_.KeptRowBytes();
        const std::vector<uint32_t> reused = DrawAlone(changed);
        if (c.reuses_rows) {
            EXPECT_EQ(gfx_.KeptRowBytes(), kept) << "sampled again";
        }
        ForgetAll();
        const std::vector<uint32_t> fresh = DrawAlone(changed);
        EXPECT_EQ(reused, fresh);
        EXPECT_NE(fresh, before) << "the change must show";
    }
}

TEST_F(TurnedRowsTest, NewImageNeverShowsADeletedImagesRows) {
    // Images of one size made one after the other often take the deleted one's memory.
    for (uint32_t round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const int image = gfx_.CreateImage(16, 16);
        Fill(image, round * 40);
        const TurnedDraw d{.image = image, .target = target_};
        DrawAlone(d);
        DrawAlone(d);
        const std::vector<uint32_t> shown = DrawAlone(d);
        ASSERT_TRUE(gfx_.DeleteImage(image));
        const int other = gfx_.CreateImage(16, 16);
        Fill(other, round * 40 + 20);
        TurnedDraw o = d;
        o.image = other;
        const std::vector<uint32_t> reused = DrawAlone(o);
        ForgetAll();
        EXPECT_EQ(reused, DrawAlone(o));
        EXPECT_NE(reused, shown);
        ASSERT_TRUE(gfx_.DeleteImage(other));
    }
    // Deleting every image lets go of every kept row at once.
    const TurnedDraw d{.image = source_, .target = target_};
    DrawAlone(d);
    DrawAlone(d);
    ASSERT_GT(gfx_.KeptRowBytes(), 0u);
    gfx_.DeleteAllImages();
    EXPECT_EQ(gfx_.KeptRowBytes(), 0u);
}

TEST_F(TurnedRowsTest, KeptRowsStayWithinTheLimit) {
    constexpr size_t kLimit = 24 * 1024;
    gfx_.SetKeptRowLimit(kLimit);
    size_t most = 0;
    for (int i = 0; i < 40; ++i) {
        const TurnedDraw d{.image = source_, .target = target_, .angle = 0.1 * i};
        const std::vector<uint32_t> first = DrawAlone(d);
        EXPECT_EQ(DrawAlone(d), first);
        EXPECT_EQ(DrawAlone(d), first);
        EXPECT_LE(gfx_.KeptRowBytes(), kLimit);
        most = std::max(most, gfx_.KeptRowBytes());
    }
    EXPECT_GT(most, kLimit / 2) << "the limit was never approached";
    // A lower limit drops the oldest at once; a draw bigger than the limit is drawn, not kept.
    gfx_.SetKeptRowLimit(kLimit / 4);
    EXPECT_LE(gfx_.KeptRowBytes(), kLimit / 4);
    const TurnedDraw big{.image = source_, .target = wide_target_, .x = 48, .y = 48, .scale = 4};
    const std::vector<uint32_t> first = DrawAlone(big);
    EXPECT_EQ(DrawAlone(big), first);
    EXPECT_EQ(DrawAlone(big), first);
    EXPECT_LE(gfx_.KeptRowBytes(), kLimit / 4);
}

}  // namespace
