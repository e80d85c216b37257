#pragma once

// A game state for pictures: the text fixture's screen and fonts, a data folder in a temporary
// folder with small images written by the test, and helpers that show pictures through the
// requests the picture command fills.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/imagecache/image_cache.h"
#include "core/input/input_state.h"
#include "kit/gfx/graphics.h"
#include "map/current_map/game_current_map.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_draw.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/services/presentation_services.h"
#include "support/golden_image.h"
#include "support/picture_requests.h"
#include "support/temp_dir.h"
#include "text_fixture.h"

namespace picture_test {

using test_support::ClearQueueRequest;
using test_support::EraseRequest;
using test_support::MoveRequest;
using test_support::RunPictures;
using test_support::ShowRequest;

// Straight colour to a premultiplied pixel.
inline uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return kit::PremultipliedPixel(r, g, b, a);
}

class PictureFixture : public text_test::TextFixture {
  protected:
    void SetUp() override {
        TextFixture::SetUp();
        Game().globals.DataFolderPath = data_.path().string() + "/";
        LivePictures().ClearPictures(true);
    }
    void TearDown() override {
        LivePictures().ClearPictures(true);
        TextFixture::TearDown();
    }

    // Writes a PNG image below the data folder, its pixels given straight by `pixel`.
    void WriteImage(const std::string& name, int width, int height,
                    const std::function<uint32_t(int x, int y)>& pixel) {
        kit::Bitmap bitmap;
        bitmap.width = width;
        bitmap.height = height;
        bitmap.has_alpha = true;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) bitmap.pixels.push_back(pixel(x, y));
        const int handle = kit::Gfx().AddBitmap(bitmap);
        const std::filesystem::path path = data_.path() / name;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(kit::Gfx().SaveImagePng(handle, path.string()));
        kit::Gfx().DeleteImage(handle);
    }

    // A 32 x 24 arrow pointing right on a blue field with a yellow top-left corner and a
    // half-transparent bottom row, so that turns, mirrors and edges all show.
    void WriteArrow(const std::string& name = "Picture/arrow.png") {
        WriteImage(name, 32, 24, [](int x, int y) {
            if (y == 23) return Rgba(255, 255, 255, 128);
            if (x < 6 && y < 6) return Rgba(255, 220, 0);
            const int dy = std::abs(y - 12);
            if (x >= 8 && x < 28 && dy <= (28 - x) / 2) return Rgba(240, 40, 40);
            return Rgba(30, 60, 200);
        });
    }

    static PictureRequest Image(const std::string& name, int x, int y) {
        return ShowRequest(name, x, y);
    }

    void Show(int32_t number, const PictureRequest& args) {
        RunPictures(LivePictures(), number, number, args);
    }
    Picture& At(int32_t number) {
        PictureList& list = LivePictures();
        return list.Pictures[size_t(list.FindPicture(number))];
    }

    // Paints the screen with coloured stripes, the stand-in for a map under the pictures.
    void PaintStripes() {
        kit::Graphics& gfx = kit::Gfx();
        gfx.SetDrawTarget(gfx.BackBuffer());
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        const kit::Colour colours[] = {kit::MakeColour(200, 60, 60), kit::MakeColour(60, 170, 80),
                                       kit::MakeColour(70, 90, 200), kit::MakeColour(230, 210, 90)};
        for (int x = 0; x < gfx.ScreenWidth(); x += 20)
            gfx.DrawBox(x, 0, x + 20, gfx.ScreenHeight(), colours[(x / 20) % 4], true);
        for (int y = 0; y < gfx.ScreenHeight(); y += 40)
            gfx.DrawBox(0, y, gfx.ScreenWidth(), y + 2, kit::MakeColour(0, 0, 0), true);
    }

    void UseScreen(int width, int height) {
        kit::ResetGfx(width, height);
        Game().globals.ScreenWidth = width;
        Game().globals.ScreenHeight = height;
        ClearFontCache();
        ReleaseImageCache();
    }

    void ExpectGolden(const std::string& name) {
        test_support::ExpectFrameMatchesGolden(
            kit::Gfx().Pixels(kit::Gfx().BackBuffer()),
            std::string(PELTA_TEST_DATA_DIR) + "/pictures/" + name,
            std::string(PELTA_BINARY_DIR) + "/" + name + ".actual.png");
    }

    test_support::TempDir data_;
};

}  // namespace picture_test
