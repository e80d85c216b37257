// Draws a fixture sprite stretched and rotated with both samplings and compares every pixel with
// golden PNGs that were inspected by eye once. Set PELTA_UPDATE_GOLDENS=1 to write them anew
// (then look at them before checking them in).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/backend/headless_backend.h"
#include "kit/files/file_layer.h"
#include "kit/gfx/graphics.h"
#include "support/golden_image.h"

namespace {

const std::string kDataDir = std::string(PELTA_TEST_DATA_DIR) + "/gfx/";

std::vector<uint8_t> ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares a screen with a golden file; on a mismatch writes the actual picture beside the
// build for inspection.
void ExpectMatchesGolden(kit::Graphics& gfx, int screen, const std::string& name) {
    test_support::ExpectFrameMatchesGolden(
        gfx.Pixels(screen), kDataDir + name + ".png",
        std::string(PELTA_BINARY_DIR) + "/" + name + ".actual.png");
}

struct Scene {
    const char* name;
    kit::Sampling sampling;
    bool rotated;
};

class GoldenTest : public ::testing::TestWithParam<Scene> {};

TEST_P(GoldenTest, MatchesGolden) {
    const Scene& scene = GetParam();
    kit::UseHeadlessBackend();
    kit::Graphics gfx(128, 96);
    int sprite = gfx.LoadImage(kDataDir + "sprite.png");  // through the file layer
    ASSERT_NE(sprite, kit::kNoImage);

    gfx.DrawBox(0, 0, 128, 96, kit::MakeColour(60, 90, 70), true);
    gfx.SetSampling(scene.sampling);
    if (!scene.rotated) {
        gfx.DrawImageStretched(4, 4, 84, 64, sprite, true);     // 2.5 x
        gfx.DrawImageStretched(124, 66, 88, 93, sprite, true);  // mirrored, shrunk
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 128);
        gfx.DrawImageStretched(88, 4, 124, 60, sprite, true);  // tall, half opaque
    } else {
        gfx.DrawImageRotated(40, 40, 2.0, 30.0 * M_PI / 180.0, sprite, true);
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 160);
        gfx.DrawImageRotatedAbout(100, 70, 0, 0, 1.5, -0.75, -M_PI / 5, sprite, true);
    }
    ExpectMatchesGolden(gfx, gfx.BackBuffer(), scene.name);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, GoldenTest,
    ::testing::Values(Scene{"stretched_nearest", kit::Sampling::kNearest, false},
                      Scene{"stretched_bilinear", kit::Sampling::kBilinear, false},
                      Scene{"rotated_nearest", kit::Sampling::kNearest, true},
                      Scene{"rotated_bilinear", kit::Sampling::kBilinear, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Game data name files in any case and with "\\" separators; the file layer finds them.
TEST(LoadImageTest, OpensByNameInAnyCaseAndWithBackslashes) {
    kit::UseHeadlessBackend();
    kit::Graphics gfx(8, 8);
    int exact = gfx.LoadImage(kDataDir + "sprite.png");
    int other = gfx.LoadImage(std::string(PELTA_TEST_DATA_DIR) + "\\GFX\\Sprite.PNG");
    ASSERT_NE(exact, kit::kNoImage);
    ASSERT_NE(other, kit::kNoImage);
    kit::PixelRows a = gfx.Pixels(exact), b = gfx.Pixels(other);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    EXPECT_TRUE(std::equal(a.pixels, a.pixels + a.width * a.height, b.pixels));
    EXPECT_EQ(gfx.LoadImage(kDataDir + "missing.png"), kit::kNoImage);
    EXPECT_EQ(gfx.LoadImage(""), kit::kNoImage);
    EXPECT_EQ(gfx.LoadImage(std::string(PELTA_TEST_DATA_DIR) + "/gfx"), kit::kNoImage);  // a folder
    EXPECT_EQ(gfx.ImageCount(), 2);
}

// Reloading in place keeps the handle and its cells, which show the new pixels.
TEST(LoadImageTest, ReloadInPlaceKeepsDerivedCells) {
    kit::UseHeadlessBackend();
    kit::Graphics gfx(8, 8);
    std::vector<uint8_t> first = ReadHostFile(kDataDir + "sprite.png");
    int image = gfx.LoadImageFromMemory(first);
    int cell = gfx.DeriveImage(image, 0, 0, 4, 4);
    ASSERT_NE(cell, kit::kNoImage);
    std::vector<uint32_t> red(32 * 24, 0xFFFF0000u);
    std::vector<uint8_t> replacement = kit::EncodePng({red.data(), 32, 24, 32 * 4, true});
    ASSERT_TRUE(gfx.ReloadImageFromMemory(image, replacement));
    EXPECT_EQ(gfx.Pixels(cell).pixels[0], 0xFFFF0000u);
    std::vector<uint32_t> small(4, 0xFF00FF00u);
    EXPECT_FALSE(gfx.ReloadImageFromMemory(image, kit::EncodePng({small.data(), 2, 2, 8, true})));
    EXPECT_FALSE(gfx.ReloadImageFromMemory(cell, replacement));
    EXPECT_FALSE(gfx.ReloadImageFromMemory(image, std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(gfx.Pixels(cell).pixels[0], 0xFFFF0000u);
}

}  // namespace
