// The game's images made again when the kit reports that the drawing device was restored (each
// image refilled in place) or that the screen mode changed (each image made anew): the window
// skins, the sprite images, the icons, the picture images and the pictures that show them, the
// kept screen captures, the screen mask, the transition buffers and mask, and the tile
// renderer's rebuild. A lost device is played by wiping the pixels of the images and the mask.

#include "presentation/services/device_reload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/imagecache/graph_cache.h"
#include "core/imagecache/image_cache.h"
#include "data/database/database.h"
#include "interpreter/variables/system_value_effects.h"
#include "kit/gfx/device_events.h"
#include "kit/gfx/owned_image.h"
#include "presentation/effects/screen_mask.h"
#include "presentation/fonts/font_cache.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/transition/screen_transition.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"
#include "support/picture_requests.h"
#include "window_fixture.h"

namespace {

using namespace window_test;

constexpr uint32_t kHero = 0xFF2080C0;
constexpr uint32_t kIcon = 0xFF336699;
constexpr uint32_t kArrow = 0xFFE0A020;
constexpr uint32_t kArrowChanged = 0xFF20E0A0;
constexpr uint32_t kMapColour = 0xFF0000C8;
constexpr uint32_t kMark = 0xFF00FA01;

std::string SolidPng(int width, int height, uint32_t pixel) {
    return Png(width, height, std::vector<uint32_t>(size_t(width) * size_t(height), pixel));
}

uint32_t PixelOf(int32_t handle, int x, int y) {
    const kit::PixelRows rows = kit::Gfx().Pixels(handle);
    if (rows.pixels == nullptr) return 0;
    return rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)];
}

// What the lost device leaves of an image: no pixels.
void Wipe(int32_t handle) {
    const kit::WritablePixelRows rows = kit::Gfx().EditPixels(handle);
    ASSERT_NE(rows.pixels, nullptr) << handle;
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x)
            rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)] = 0;
}

bool IsImage(int32_t handle) {
    return kit::Gfx().GetImageSize(handle, nullptr, nullptr);
}

class DeviceReloadTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        dir_.Write("Data/Chara/Hero.png", SolidPng(96, 192, kHero));
        dir_.Write("Data/BasicData/icon001.png", SolidPng(8, 8, kIcon));
        dir_.Write("Data/Picture/arrow.png", SolidPng(8, 6, kArrow));
        std::vector<uint32_t> mask(16 * 8);
        for (size_t i = 0; i < mask.size(); ++i) {
            const uint32_t grey = uint32_t(i % 16) * 16;
            mask[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
        }
        dir_.Write("Data/mask.png", Png(16, 8, mask));
        // The system database's transition masks: number 0 names the file.
        Database& db = SystemDB();
        if (db.TypeData.size() < 12) db.TypeData.resize(12);
        if (db.Types.size() < 12) db.Types.resize(12);
        db.TypeData[11].ItemCodes = {2000};
        db.TypeData[11].Rows = {DbRow{}};
        db.TypeData[11].Rows[0].Strings = {"mask.png"};
        db.Types[11].ItemDefaults = {0};
        kit::DeviceEvents().ReloadImages = ReloadImagesAfterDeviceChange;
    }
    void TearDown() override {
        kit::ResetDeviceEvents();
        LivePictures().ClearPictures(true);
        TheScreenMask() = ScreenMask{};
        ReleaseGraphCache();
        WindowFixture::TearDown();
    }

    // The images a running game holds: a sprite sheet, an icon, a picture of a file, a picture
    // of the map capture, a picture playing a movie, the transition buffers and mask, a closed
    // screen mask; then the device loses their pixels.
    void PlayUntilTheDeviceIsLost() {
        LivePictures().ClearPictures(true);
        TheScreenMask() = ScreenMask{};
        ReleaseGraphCache();
        Game().state.MapScreenshotImage = -1;
        dir_.Write("Data/Picture/arrow.png", SolidPng(8, 6, kArrow));
        ASSERT_TRUE(LoadDividedGraph(3, 4, 0, "Chara/Hero.png"));
        LoadIconList();
        CreateTransitionBuffers(1);
        LoadTransitionMask(0, 30, 1);
        FillScreenMask(1);
        kit::Graphics& gfx = kit::Gfx();
        gfx.SetDrawTarget(gfx.BackBuffer());
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.DrawBox(0, 0, 320, 240, kit::MakeColour(0, 0, 200), true);
        ASSERT_EQ(CaptureScreenshotImage(1), 1);
        PictureRequest picture;
        picture.name = "Picture/arrow.png";
        test_support::RunPictures(LivePictures(), 1, 1, picture);
        picture.name = "<MAP_SCREENSHOT>";
        test_support::RunPictures(LivePictures(), 2, 2, picture);
        picture.name = "Picture/arrow.png";
        test_support::RunPictures(LivePictures(), 3, 3, picture);
        At(3).IsMovie = 1;
        ASSERT_TRUE(errors_.empty()) << errors_[0];

        Game().control.TileSetChanged = 0;
        Game().control.RequestedCommonEvent = 7;
        sheet_ = kit::HandlesOf(GetGraphCache().Handles[0]);
        cached_arrow_ =
            GetImageCache().Entries[size_t(FindCachedImage("Picture/arrow.png", 1, 1))].Image.get();
        map_capture_ = Game().state.MapScreenshotImage;
        for (int32_t image :
             {sheet_[0], FontCacheState().IconHandles[1].get(), cached_arrow_,
              TheMessageWindow().WaitCursorImage.get(), TheChoiceWindow().SkinPieces[0].get(),
              Game().control.Transition.NextMaskHandle()})
            Wipe(image);
        TheScreenMask().Pixels.Fill(0);
        // Changed on disk meanwhile: the picture shows the file as it is now.
        dir_.Write("Data/Picture/arrow.png", SolidPng(8, 6, kArrowChanged));
    }

    static Picture& At(int32_t number) {
        PictureList& list = LivePictures();
        return list.Pictures[size_t(list.FindPicture(number))];
    }

    std::vector<int32_t> sheet_;
    int32_t cached_arrow_ = -1;
    int32_t map_capture_ = -1;
};

// Both reports bring every image back from its file; a restore keeps the handles of the caches
// (the cells and pictures that show them stay valid), a change of screen mode makes them anew
// and every picture takes its image again, a picture of a capture the capture made anew.
TEST_F(DeviceReloadTest, EveryImageComesBackFromItsFile) {
    struct Case {
        const char* what;
        void (*report)();
        bool made_anew;
    };
    const Case cases[] = {
        {"the device restored", kit::NotifyDeviceRestored, false},
        {"the screen mode changed", kit::NotifyScreenModeChanged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayUntilTheDeviceIsLost();
        ASSERT_EQ(At(2).Cells.size(), 1u);
        const int32_t map_capture_cell = At(2).Cells[0];
        c.report();
        EXPECT_TRUE(errors_.empty()) << errors_[0];

        // The window skins and the icons are loaded again.
        EXPECT_EQ(PixelOf(TheMessageWindow().WaitCursorImage.get(), 4, 4), 0xFFFFFF00u);
        ASSERT_FALSE(TheChoiceWindow().SkinPieces.empty());
        EXPECT_EQ(PixelOf(TheChoiceWindow().SkinPieces[0].get(), 0, 0), 0xFFFFFFFFu);
        EXPECT_EQ(PixelOf(FontCacheState().IconHandles[1].get(), 0, 0), kIcon);

        // The sprite sheet: in place, or made anew with the same cells.
        const std::vector<int32_t> sheet = kit::HandlesOf(GetGraphCache().Handles[0]);
        ASSERT_EQ(sheet.size(), 13u);
        EXPECT_EQ(sheet == sheet_, !c.made_anew);
        EXPECT_EQ(IsImage(sheet_[0]), !c.made_anew);
        EXPECT_EQ(PixelOf(sheet[5], 1, 1), kHero);

        // The picture image: the cache reads the file again before the pictures take it, so a
        // picture shows the file as it is now through cells that are still there.
        const ImageCacheEntry& arrow =
            GetImageCache().Entries[size_t(FindCachedImage("Picture/arrow.png", 1, 1))];
        EXPECT_EQ(arrow.Image.get() == cached_arrow_, !c.made_anew);
        for (int32_t n : {1, 3}) {
            ASSERT_EQ(At(n).Cells.size(), 1u) << n;
            EXPECT_EQ(PixelOf(At(n).Cells[0], 0, 0), kArrowChanged) << "picture " << n;
        }
        EXPECT_EQ(At(3).MovieStateSaved, 1) << "the movie starts again";
        EXPECT_EQ(At(1).MovieStateSaved, 0);

        // The map capture is made anew from its kept copy. After a change of screen mode the
        // picture of it takes the new capture; after a restore it keeps its cells. Either way it
        // shows the kept copy's pixels: a mark painted into the new capture shows through.
        const int32_t capture = Game().state.MapScreenshotImage;
        EXPECT_NE(capture, map_capture_);
        EXPECT_FALSE(IsImage(map_capture_));
        ASSERT_EQ(At(2).Cells.size(), 1u);
        EXPECT_EQ(At(2).Cells[0] != map_capture_cell, c.made_anew);
        kit::Gfx().EditPixels(capture).pixels[0] = kMark;
        EXPECT_EQ(PixelOf(At(2).Cells[0], 0, 0), kMark);
        EXPECT_EQ(PixelOf(At(2).Cells[0], 1, 0), kMapColour);

        // The mask is rebuilt from its log, closed again; drawing through it is off until the
        // game switches it on.
        const ScreenMask& mask = TheScreenMask();
        EXPECT_EQ(mask.Pixels.levels.front(), 255);
        EXPECT_EQ(mask.Pixels.levels.back(), 255);
        EXPECT_FALSE(mask.Enabled);

        // The transition buffers are renewed, to be made at their next use (no common event
        // waits for one any more), and the current transition mask is read from its file again,
        // its settings unchanged.
        SystemControl& control = Game().control;
        EXPECT_EQ(control.RequestedCommonEvent, -1);
        EXPECT_EQ(control.HeldScreen.get(), -1);
        EXPECT_EQ(control.Transition.Capture.get(), -1);
        int width = 0, height = 0;
        ASSERT_TRUE(kit::Gfx().GetImageSize(TransitionScreen(control.HeldScreen), &width, &height));
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
        EXPECT_EQ(PixelOf(control.Transition.NextMaskHandle(), 15, 0), 0xFFF0F0F0u);
        EXPECT_EQ(control.Transition.NextLength, 30);
        EXPECT_EQ(control.Transition.Blocking, 1);

        EXPECT_EQ(control.TileSetChanged, 1) << "the tile renderer rebuilds its layers";
    }
}

// Switching between window and full screen from the game reports the change through the kit,
// and the player's wiring reloads the images: always when going to full screen, and when
// leaving it for the window or the maximised window; between window and maximised window the
// images stay.
TEST(DeviceReload, TheScreenModeSwitchReloadsTheImages) {
    test_support::FrameDriver game(test_support::CompleteGame(nlohmann::json::object()));
    struct Step {
        int32_t mode;
        bool reloads;
    };
    const Step steps[] = {
        {1, false}, {0, false}, {2, true}, {2, true}, {0, true}, {2, true}, {1, true}, {0, false},
    };
    ASSERT_EQ(game.Run(1,
                       [&](int) {
                           for (const Step& s : steps) {
                               SCOPED_TRACE(testing::Message() << "to mode " << s.mode);
                               SystemControl& control = Game().control;
                               control.TileSetChanged = 0;
                               control.RequestedCommonEvent = 7;
                               WriteScreenMode(s.mode);
                               EXPECT_EQ(control.TileSetChanged, s.reloads ? 1 : 0);
                               EXPECT_EQ(control.RequestedCommonEvent, s.reloads ? -1 : 7);
                           }
                       }),
              0);
}

}  // namespace
