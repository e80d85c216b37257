// The loading screen's images: its first step loads them, its last deletes them, a load replaces
// the images of the load before, and replacing its state deletes them.

#include "runtime/startup/loading_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "support/temp_dir.h"

namespace {

// The loading screen's step numbers for loading and for deleting its images.
constexpr int kLoadImages = -1000;
constexpr int kFreeImages = -999;

std::string SolidPng(int width, int height) {
    const std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFF204060);
    const std::vector<uint8_t> png =
        kit::EncodePng({pixels.data(), width, height, width * 4, true});
    return std::string(png.begin(), png.end());
}

TEST(LoadingScreen, ItsStateOwnsTheImagesItLoaded) {
    kit::UseHeadlessBackend();
    kit::ResetGfx(64, 48);
    Game().ResetAll();
    test_support::TempDir dir;
    dir.Write("Data/back.png", SolidPng(64, 48));
    dir.Write("Data/gauge.png", SolidPng(32, 4));
    Game().globals.DataFolderName = dir.path().string() + "/Data/";
    Game().settings.LoadingBackground = "back.png";
    Game().settings.LoadingGauge = "gauge.png";
    kit::Graphics& gfx = kit::Gfx();
    const int images = gfx.ImageCount();

    DrawLoadingScreen(kLoadImages);
    EXPECT_TRUE(LoadingScreenShowsImages());
    EXPECT_EQ(gfx.ImageCount(), images + 2);
    DrawLoadingScreen(50);
    DrawLoadingScreen(kLoadImages);
    EXPECT_EQ(gfx.ImageCount(), images + 2) << "a load replaces the images of the last";
    DrawLoadingScreen(kFreeImages);
    EXPECT_FALSE(LoadingScreenShowsImages());
    EXPECT_EQ(gfx.ImageCount(), images);

    DrawLoadingScreen(kLoadImages);
    Game().loading_screen = LoadingScreenState{};
    EXPECT_EQ(gfx.ImageCount(), images);
    Game().ResetAll();
}

}  // namespace
