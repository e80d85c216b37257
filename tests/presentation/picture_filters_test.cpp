// Filters on pictures: a private copy is filtered, the cached image stays as it was, filters
// build on each other, clearing gives the picture its own image back; the request parameters.

#include "presentation/effects/picture_filters.h"

#include <gtest/gtest.h>

#include "picture_fixture.h"

namespace {

using picture_test::PictureFixture;
using picture_test::Rgba;

class PictureFiltersTest : public PictureFixture {
  protected:
    static uint32_t PixelOf(int handle, int x, int y) {
        const kit::PixelRows rows = kit::Gfx().Pixels(handle);
        return rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)];
    }
};

TEST_F(PictureFiltersTest, ACopyIsFilteredAndClearingGivesTheCachedImageBack) {
    WriteImage("Picture/two.png", 8, 4,
               [](int x, int) { return x < 4 ? Rgba(200, 0, 0) : Rgba(0, 0, 200); });
    PictureRequest args = Image("Picture/two.png", 0, 0);
    args.divisions_x = 2;
    Show(1, args);
    Picture& p = At(1);
    const int cached = p.Image;
    const std::vector<int32_t> own_cells = p.Cells;
    ApplyPictureFilter(p, {3, 0, 0, 0, 0});  // invert
    EXPECT_NE(p.Image, cached);
    EXPECT_EQ(p.FilteredImage, p.Image);
    EXPECT_EQ(p.Cells.size(), 2u);
    EXPECT_EQ(PixelOf(p.Cells[0], 0, 0), Rgba(55, 255, 255));
    EXPECT_EQ(PixelOf(p.Cells[1], 0, 0), Rgba(255, 255, 55));
    EXPECT_EQ(PixelOf(cached, 0, 0), Rgba(200, 0, 0));  // the cache's image is untouched
    // A second filter works on the copy: inverting again gives the original colours.
    ApplyPictureFilter(p, {3, 0, 0, 0, 0});
    EXPECT_EQ(PixelOf(p.Cells[0], 0, 0), Rgba(200, 0, 0));
    p.Filters = {{3, 0, 0, 0, 0}};
    ClearPictureFilterCopy(p);
    EXPECT_EQ(p.Image, cached);
    EXPECT_EQ(p.Cells, own_cells);
    EXPECT_EQ(p.FilteredImage, -1);
    EXPECT_TRUE(p.Filters.empty());
    // Kind 4 makes the copy but changes no pixel; kinds out of range neither.
    ApplyPictureFilter(p, {4, 9, 9, 9, 9});
    EXPECT_NE(p.FilteredImage, -1);
    ApplyPictureFilter(p, {77, 9, 9, 9, 9});
    EXPECT_EQ(PixelOf(p.Image, 0, 0), Rgba(200, 0, 0));
    ClearPictureFilterCopy(p);
}

// In software drawing the copy of a screenshot picture gives up the picture's cells, but never
// the cells the image cache lends to every picture that shows the same capture: the other
// picture keeps drawing from them.
TEST_F(PictureFiltersTest, ASoftwareCopyOfAScreenshotLeavesTheSharedCellsAlone) {
    Game().globals.SoftwareModeFlag = 1;
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetDrawTarget(gfx.BackBuffer());
    gfx.DrawBox(0, 0, gfx.ScreenWidth(), gfx.ScreenHeight(), kit::MakeColour(10, 200, 30), true);
    Show(1, Image("<SCREENSHOT>", 0, 0));
    Show(2, Image("<SCREENSHOT>", 0, 0));
    const std::vector<int32_t> shared = At(2).Cells;
    ASSERT_EQ(At(1).Cells, shared);
    ASSERT_FALSE(shared.empty());
    ApplyPictureFilter(At(1), {3, 0, 0, 0, 0});  // invert
    EXPECT_NE(At(1).Cells, shared);
    EXPECT_EQ(PixelOf(At(1).Cells[0], 0, 0) & 0xFFFFFFu, 0xF537E1u);
    EXPECT_EQ(At(2).Cells, shared);
    for (int32_t cell : shared) {
        ASSERT_TRUE(gfx.GetImageSize(cell, nullptr, nullptr));
        EXPECT_EQ(PixelOf(cell, 0, 0) & 0xFFFFFFu, 0x0AC81Eu);
    }
    // Cleared, the filtered picture has no cells of its own until they are cut again.
    ClearPictureFilterCopy(At(1));
    EXPECT_TRUE(At(1).Cells.empty());
    EXPECT_TRUE(gfx.GetImageSize(shared[0], nullptr, nullptr));
}

TEST_F(PictureFiltersTest, RequestParameters) {
    const std::pair<int32_t, int> hues[] = {{720, 0}, {540, -180}, {190, -170}, {-190, -190}};
    for (auto [in, out] : hues) EXPECT_EQ(RelativePictureHue(in), out) << in;
    struct Blur {
        int32_t p1;
        int width, strength;
    };
    const Blur blurs[] = {{3, 8, 120}, {16, 32, 2720}, {20, 32, 3360}, {-5, 8, 0},
                          {7, 8, 560}, {8, 16, 720},   {11, 16, 1320}, {12, 32, 1560}};
    for (const Blur& b : blurs) {
        EXPECT_EQ(PictureBlurWidth(b.p1), b.width) << b.p1;
        EXPECT_EQ(PictureBlurStrength(b.p1), b.strength) << b.p1;
    }
}

}  // namespace
