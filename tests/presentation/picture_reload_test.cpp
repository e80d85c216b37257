// Pictures whose images are loaded again: after a new map capture, after a written screenshot
// file is refreshed by name, and after a change of screen mode (the game's whole image reload).
// A cut-out keeps its size, the filters are applied again to a new copy (never to the image the
// cache shares), and pictures of the kept captures follow the captures made anew.

#include <gtest/gtest.h>

#include "picture_fixture.h"
#include "presentation/effects/picture_filters.h"
#include "presentation/pictures/picture_screenshots.h"
#include "presentation/services/device_reload.h"

namespace {

using namespace picture_test;

class PictureReloadTest : public PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        UseScreen(160, 120);
        WriteArrow();
        // The transition buffers the start-up makes, which the reload makes again.
        CreateTransitionBuffers(1);
    }
    static void ChangeScreenMode() {
        ReloadImagesAfterDeviceChange(kit::DeviceChange::kScreenModeChanged);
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
    ASSERT_EQ(At(1).CellWidth, 10);
    for (int frame = 1; frame <= 2; ++frame) {
        Frame();
        const Picture& p = At(1);
        EXPECT_EQ(p.CellWidth, 10) << "frame " << frame;
        EXPECT_EQ(p.CellHeight, 10) << "frame " << frame;
        EXPECT_EQ(PlacePicture(p).screen_right, 30) << "frame " << frame;
        EXPECT_EQ(PlacePicture(p).screen_bottom, 30) << "frame " << frame;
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
        {"a change of screen mode", ChangeScreenMode},
    };
    for (const Case& c : cases) {
        LivePictures().ClearPictures(true);
        Show(1, Image("<CUT/X0-8/Y0-6>Picture/arrow.png", 0, 0));
        const std::vector<int32_t> invert = {3, 0, 0, 0, 0};
        At(1).Filters = {invert};
        ApplyPictureFilter(At(1), invert);
        const int images = kit::Gfx().ImageCount();
        for (int round = 1; round <= 2; ++round) {
            c.reload();
            const Picture& p = At(1);
            const std::string what = std::string(c.what) + ", round " + std::to_string(round);
            EXPECT_EQ(p.CellWidth, 8) << what;
            EXPECT_EQ(p.CellHeight, 6) << what;
            ASSERT_EQ(p.Filters.size(), 1u) << what;
            ASSERT_NE(p.FilteredImage, -1) << what;
            EXPECT_EQ(p.Image, p.FilteredImage) << what;
            ASSERT_EQ(p.Cells.size(), 1u) << what;
            EXPECT_EQ(PixelOf(p.Cells[0], 0, 0), 0x0023FFu) << what << ": the yellow inverted";
            EXPECT_EQ(PixelOf(p.UnfilteredImage, 0, 0), 0xFFDC00u) << what << ": the cache's";
            EXPECT_EQ(kit::Gfx().ImageCount(), images) << what;
        }
    }
}

// A change of screen mode makes the two kept captures anew. The pictures that show them take
// the new captures (a picture sharing its cached image with another, a cut-out, a filtered one)
// and the old captures are freed, while a file picture is loaded from its file.
TEST_F(PictureReloadTest, CapturePicturesTakeTheCapturesMadeAnew) {
    Frame();
    Show(1, Image("<SCREENSHOT>", 0, 0));
    PictureRequest halves = Image("<MAP_SCREENSHOT>", 0, 0);
    halves.divisions_x = 2;
    Show(2, halves);
    Show(3, halves);
    Show(4, Image("<CUT/X100-110/Y100-110><MAP_SCREENSHOT>", 0, 0));
    Show(5, Image("<MAP_SCREENSHOT>", 0, 0));
    const std::vector<int32_t> invert = {3, 0, 0, 0, 0};
    At(5).Filters = {invert};
    ApplyPictureFilter(At(5), invert);
    Show(6, Image("Picture/arrow.png", 0, 0));
    Frame();

    kit::Graphics& gfx = kit::Gfx();
    const SystemState& s = Game().state;
    const int images = gfx.ImageCount();
    for (int round = 1; round <= 2; ++round) {
        const std::string what = "round " + std::to_string(round);
        const int32_t old_map = s.MapScreenshotImage, old_screen = s.ScreenshotImage;
        ChangeScreenMode();
        ASSERT_NE(s.MapScreenshotImage, old_map) << what;
        ASSERT_NE(s.ScreenshotImage, old_screen) << what;
        EXPECT_FALSE(gfx.GetImageSize(old_map, nullptr, nullptr)) << what;
        EXPECT_FALSE(gfx.GetImageSize(old_screen, nullptr, nullptr)) << what;
        EXPECT_EQ(gfx.ImageCount(), images) << what << ": nothing is left behind";

        // A mark painted into each new capture shows through every picture of it.
        for (int32_t capture : {s.MapScreenshotImage, s.ScreenshotImage}) {
            const kit::WritablePixelRows rows = gfx.EditPixels(capture);
            ASSERT_NE(rows.pixels, nullptr) << what;
            rows.pixels[size_t(100) * size_t(rows.stride_bytes / 4) + 100] =
                Rgba(0, 250, 0) + uint32_t(round);
        }
        const uint32_t mark = 0x00FA00u + uint32_t(round);
        ASSERT_EQ(At(1).Cells.size(), 1u) << what;
        EXPECT_EQ(PixelOf(At(1).Cells[0], 100, 100), mark) << what << ": the screen capture";
        for (int32_t n : {2, 3}) {
            ASSERT_EQ(At(n).Cells.size(), 2u) << what;
            EXPECT_EQ(At(n).CellWidth, 80) << what;
            EXPECT_EQ(PixelOf(At(n).Cells[1], 20, 100), mark) << what << ": picture " << n;
        }
        EXPECT_EQ(At(4).CellWidth, 10) << what << ": the cut-out keeps its size";
        EXPECT_EQ(PixelOf(At(4).Cells[0], 100, 100), mark) << what;
        ASSERT_EQ(At(5).Filters.size(), 1u) << what;
        EXPECT_EQ(At(5).Image, At(5).FilteredImage) << what;
        EXPECT_EQ(PixelOf(At(5).Cells[0], 0, 0), 0xFFFF37u) << what << ": the blue inverted";
        // The file picture was loaded again from its file.
        ASSERT_EQ(At(6).Cells.size(), 1u) << what;
        EXPECT_EQ(PixelOf(At(6).Cells[0], 0, 0), 0xFFDC00u) << what;
    }
}

}  // namespace
