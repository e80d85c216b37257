// A load replaces the running game: the images that game held (the pictures' filtered copies and
// the kept screen captures) go with it, so a game that loads again and again does not gather
// images.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "presentation/effects/picture_effects.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_changes.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/pictures/picture_screenshots.h"
#include "save/services/save_services.h"
#include "save_test_game.h"
#include "support/picture_requests.h"

namespace {

using namespace save_test;

std::string RedSquare() {
    std::vector<uint32_t> pixels(8 * 8, 0xFFFF0000u);
    const std::vector<uint8_t> png = kit::EncodePng({pixels.data(), 8, 8, 8 * 4, true});
    return std::string(png.begin(), png.end());
}

// Both kept captures taken, as the frames of a running game take them.
void TakeBothCaptures() {
    RequestScreenshot();
    TakeScreenshotCapture(2);
    RequestMapScreenshot();
    TakeScreenshotCapture(1);
    ClearScreenshotTakenMarks();
}

TEST(ImagesAcrossLoads, ALoadLeavesNoImageOfTheReplacedGameBehind) {
    test_support::FrameDriverOptions options;
    options.files = {{"Data/Picture/red.png", RedSquare()}};
    test_support::FrameDriver game(SaveGame(), options);
    std::vector<int> images_after_load;
    PlayFrames(game, 1, [&](int) {
        PictureList& list = LivePictures();
        PictureRequest shown;
        shown.name = "Picture/red.png";
        test_support::RunPictures(list, 1, 1, shown);
        // Inverted: the picture draws from a filtered copy of its own, made again by every load.
        SetPictureEffect(list.Pictures[size_t(list.FindPicture(1))], 24, 0, 0, 0, 0);
        ASSERT_NE(list.Pictures[size_t(list.FindPicture(1))].FilteredImage, -1);
        TakeBothCaptures();
        ASSERT_TRUE(SaveToSlot(1, kDefaultSavePrefix));
        for (int load = 0; load < 4; ++load) {
            ASSERT_TRUE(LoadSlot(1, true, false, kDefaultSavePrefix));
            ASSERT_NE(list.Pictures[size_t(list.FindPicture(1))].FilteredImage, -1);
            TakeBothCaptures();
            images_after_load.push_back(kit::Gfx().ImageCount());
        }
    });
    ASSERT_EQ(images_after_load.size(), 4u);
    for (size_t load = 1; load < images_after_load.size(); ++load)
        EXPECT_EQ(images_after_load[load], images_after_load[0]) << "load " << load;
}

}  // namespace
