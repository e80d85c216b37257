// Pictures whose images are loaded again: after a new map capture, after a written screenshot
// file is refreshed by name, and after a change of screen mode. A cut-out keeps its size, the
// filters are applied again to a new copy (never to the image the cache shares), and pictures
// of the kept captures follow the captures made anew.

#include <gtest/gtest.h>

#include "core/startup/subsystem_hooks.h"
#include "picture_fixture.h"
#include "presentation/effects/picture_filters.h"
#include "presentation/pictures/picture_screenshots.h"

namespace {

using namespace picture_test;

class PictureReloadTest : public PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        UseScreen(160, 120);
        WriteArrow();
        Hooks().ApplyPictureFilters = ApplyPictureFilter;
        Hooks().ClearPictureFilters = ClearPictureFilterCopy;
        Hooks().CaptureScreenshotImage = CaptureScreenshotImage;
        Hooks().ReloadPictureImages = ReloadPictureImages;
    }
    void TearDown() override {
        ResetHooks();
        PictureFixture::TearDown();
    }
    static uint32_t PixelOf(int handle, int x, int y) {
        const kit::PixelRows rows = kit::Gfx().Pixels(handle);
        return rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)] & 0xFFFFFFu;
    }
    static uint32_t ScreenPixel(int x, int y) { return PixelOf(kit::Gfx().BackBuffer(), x, y); }

    // One frame in the game screen's order: the map (blue with a red square at (100, 100) to
    // (110, 110)), the map capture when one is due, the pictures, the list step.
    static void Frame() {
        kit::Graphics& gfx = kit::Gfx();
        gfx.SetDrawTarget(gfx.BackBuffer());
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.DrawBox(0, 0, 160, 120, kit::MakeColour(0, 0, 200), true);
        gfx.DrawBox(100, 100, 110, 110, kit::MakeColour(200, 0, 0), true);
        if (CaptureScreenshotImage(1) == 1) RefreshPictureImagesNamed("<MAP_SCREENSHOT>");
        DrawPictureLayer(0);
        UpdatePictures();
    }
};

// The show asks for a new map capture, and the frame after it takes it and hands it to the
// picture: the cut-out stays 10 x 10 over it, frame after frame.
TEST_F(PictureReloadTest, ACutOutOfTheMapCaptureKeepsItsSizeAfterTheNewCapture) {
    Frame();
    Show(1, Image("<CUT/X100-110/Y100-110><MAP_SCREENSHOT>", 20, 20));
    ASSERT_EQ(At(1).cellWidth, 10);
    for (int frame = 1; frame <= 2; ++frame) {
        Frame();
        const Picture& p = At(1);
        EXPECT_EQ(p.cellWidth, 10) << "frame " << frame;
        EXPECT_EQ(p.cellHeight, 10) << "frame " << frame;
        EXPECT_EQ(p.screenRight, 30) << "frame " << frame;
        EXPECT_EQ(p.screenBottom, 30) << "frame " << frame;
        EXPECT_EQ(ScreenPixel(25, 25), 0xC80000u) << "frame " << frame << ": the cut-out";
        EXPECT_EQ(ScreenPixel(40, 40), 0x0000C8u) << "frame " << frame << ": the map beside it";
    }
}

// A filtered cut-out of a file, loaded again by each reload: the cut-out keeps its size, the
// filter list stays and is applied to a new copy, the cached image keeps its own pixels and
// no copy is left behind.
TEST_F(PictureReloadTest, ReloadsKeepTheCutOutAndApplyTheFiltersToANewCopy) {
    struct Case {
        const char* what;
        void (*reload)();
    };
    const Case cases[] = {
        {"a refresh by name", [] { RefreshPictureImagesNamed("picture/ARROW.png"); }},
        {"a change of screen mode", [] { ReloadImageCache(1); }},
    };
    for (const Case& c : cases) {
        LivePictures().ClearPictures(true);
        Show(1, Image("<CUT/X0-8/Y0-6>Picture/arrow.png", 0, 0));
        const std::vector<int32_t> invert = {3, 0, 0, 0, 0};
        At(1).filters = {invert};
        ApplyPictureFilter(At(1), invert);
        const int images = kit::Gfx().ImageCount();
        for (int round = 1; round <= 2; ++round) {
            c.reload();
            const Picture& p = At(1);
            const std::string what = std::string(c.what) + ", round " + std::to_string(round);
            EXPECT_EQ(p.cellWidth, 8) << what;
            EXPECT_EQ(p.cellHeight, 6) << what;
            ASSERT_EQ(p.filters.size(), 1u) << what;
            ASSERT_NE(p.filteredImage, -1) << what;
            EXPECT_EQ(p.image, p.filteredImage) << what;
            ASSERT_EQ(p.cells.size(), 1u) << what;
            EXPECT_EQ(PixelOf(p.cells[0], 0, 0), 0x0023FFu) << what << ": the yellow inverted";
            EXPECT_EQ(PixelOf(p.unfilteredImage, 0, 0), 0xFFDC00u) << what << ": the cache's";
            EXPECT_EQ(kit::Gfx().ImageCount(), images) << what;
        }
    }
}

}  // namespace
