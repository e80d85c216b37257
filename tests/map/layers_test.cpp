// Panorama and fog: the scroll in eighths of a pixel, the map-following divisor, the frame rate,
// settings by number and by file setting, missing and too-small images, and the drawing.

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "data/database/database.h"
#include "kit/gfx/graphics.h"
#include "map/layers/backdrop_layer.h"
#include "messages/message_dictionary.h"
#include "scene_fixture.h"

namespace map_draw_test {
namespace {

// Fixture for the layer tests: a 10 x 8 map, an 800 x 600 picture Wide.png of one colour, and
// database type 13 holding three entries named Wide.png, Sky.png and Gone.png. Gone.png is never
// written here, so the tests use it as the missing image.
class LayersTest : public MapDrawTest {
  protected:
    void SetUp() override {
        // The base fixture is set up first, so the map, the directory and the database below build
        // on its state.
        MapDrawTest::SetUp();
        MakeMap(10, 8);
        dir_.Write("Picture/Wide.png", Png(800, 600, [](int, int) { return Rgb(1, 2, 3); }));
        Database& db = SystemDB();
        // Type 13 needs a count of 14 types to exist; it then gets three entries, indexes 0 to 2.
        SetDbTypeCount(db, 14);
        SetDbDataCount(db, 13, 3);
        DbSetString(db, 13, 0, 0, "Picture/Wide.png");
        DbSetString(db, 13, 1, 0, "Picture/Sky.png");
        DbSetString(db, 13, 2, 0, "Picture/Gone.png");
    }
};

TEST_F(LayersTest, PanoramaOffsetRunsOnePixelPerFrameAndWraps) {
    for (int speed : {8, -8}) {
        // The first value -2 makes the layer use the file named in PanoramaFile. The next two are
        // the x and y speeds in eighths of a pixel per frame, so ±8 moves one pixel a frame.
        Game().state.PanoramaValues = {-2, speed, 0};
        Game().state.PanoramaFile = "Picture/Wide.png";
        Game().state.PanoramaFollowDivisor = 0;
        BackdropLayer layer(BackdropLayer::Kind::kPanorama);
        layer.SetByNumber(frame_.Map);  // runs the update once
        std::vector<int32_t> offsets{layer.OffsetX};
        int32_t low = layer.AccumulatedX, high = layer.AccumulatedX;
        // The indexes 1 to 800 plus the offset read after SetByNumber give 801 samples. That is
        // one full period of 800 frames, plus one more frame.
        for (int i = 1; i < 801; ++i) {
            layer.Update(frame_.Map);
            offsets.push_back(layer.OffsetX);
            low = std::min(low, layer.AccumulatedX);
            high = std::max(high, layer.AccumulatedX);
        }
        if (speed > 0) {
            EXPECT_EQ(offsets[0], 8);
            EXPECT_EQ(offsets[1], 16);
            // 799 frames at 8 eighths each give 6392. The next frame reaches 6400, which is 800
            // pixels x 8, and wraps to 0.
            EXPECT_EQ(offsets[798], 6392);
            EXPECT_EQ(offsets[799], 0);
            EXPECT_EQ(offsets[800], 8);
        } else {
            // Scrolling left starts one step below the period: 6400 - 8.
            EXPECT_EQ(offsets[0], 6392);
            EXPECT_EQ(offsets[1], 6384);
        }
        // The accumulated value may go one step past the period either way before it wraps, so it
        // stays within -6400 .. 6408.
        EXPECT_GE(low, -6400);
        EXPECT_LE(high, 6408);
    }
}

TEST_F(LayersTest, FollowDivisorAndFrameRate) {
    Game().state.PanoramaValues = {-2, 0, 0};
    Game().state.PanoramaFile = "Picture/Wide.png";
    Game().state.PanoramaFollowDivisor = 2;
    BackdropLayer layer(BackdropLayer::Kind::kPanorama);
    frame_.Map.ScrollX = 4 * 10;  // the view 10 pixels right
    layer.SetByNumber(frame_.Map);
    EXPECT_EQ(layer.OffsetX, 6400 - 40);  // -40 quarter pixels x 2 / 2
    Game().state.PanoramaFollowDivisor = 4;
    // A larger divisor follows the map less. The 40 quarter pixels are 80 eighths, and 80 / 4 = 20
    // behind the wrap point.
    layer.SetByNumber(frame_.Map);
    EXPECT_EQ(layer.OffsetX, 6400 - 20);

    // At 30 frames per second the fog divides its speed, the panorama multiplies it.
    Game().globals.TicksPerFrame = 2;
    frame_.Map.ScrollX = 0;
    Game().state.PanoramaValues = {-2, 8, 0};
    Game().state.PanoramaFile = "Picture/Wide.png";
    Game().state.PanoramaFollowDivisor = 0;
    BackdropLayer panorama(BackdropLayer::Kind::kPanorama);
    panorama.SetByNumber(frame_.Map);
    // 8 eighths x 2 ticks = 16.
    EXPECT_EQ(panorama.OffsetX, 16);
    Game().state.FogValues = {-2, 8, 0, 0, 255};
    Game().state.FogFile = "Picture/Wide.png";
    BackdropLayer fog(BackdropLayer::Kind::kFog);
    fog.SetByNumber(frame_.Map);
    // 8 eighths / 2 ticks = 4.
    EXPECT_EQ(fog.OffsetX, 4);
}

TEST_F(LayersTest, MissingImageReportsOnceAndDrawsNothing) {
    Game().state.PanoramaValues = {-2, 0, 0};
    Game().state.PanoramaFile = "Picture/Gone.png";
    BackdropLayer layer(BackdropLayer::Kind::kPanorama);
    layer.Draw(frame_.Map);
    EXPECT_NE(Game().control.LastErrorText.find("Picture/Gone.png"), std::string::npos);
    // Opaque black: the screen stays as cleared.
    EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
    Game().control.LastErrorText.clear();
    layer.Draw(frame_.Map);  // the same number again: nothing more
    EXPECT_EQ(Game().control.LastErrorText, "");
    // After the report the file name is empty, and a second draw adds no text.
    EXPECT_EQ(Game().state.PanoramaFile, "");
}

TEST_F(LayersTest, FileSettingWithSpeedsAndDivisor) {
    Game().state.FogFile = "Picture/Mist.png\n16\n-8\n5000";
    // The set mark makes the next Draw read the file setting: the name, the x speed, the y speed
    // and the follow divisor, one per line.
    Game().control.FogMark = 1;
    Game().state.FogValues = {-1, 0, 0, 0, 255};
    BackdropLayer fog(BackdropLayer::Kind::kFog);
    fog.SettingSeen = -1;
    fog.Draw(frame_.Map);
    // Reading the setting clears the mark. It strips the name to the file alone and switches the
    // values to the file mode -2.
    EXPECT_EQ(Game().control.FogMark, 0);
    EXPECT_EQ(Game().state.FogFile, "Picture/Mist.png");
    EXPECT_EQ(Game().state.FogValues[0], -2);
    EXPECT_EQ(Game().state.FogValues[1], 16);
    EXPECT_EQ(Game().state.FogValues[2], -8);
    // The divisor 5000 is stored as 999.
    EXPECT_EQ(Game().state.FogFollowDivisor, 999);
    EXPECT_EQ(fog.ImageWidth, 320);

    // A picture smaller than the screen is used all the same, after a message.
    dir_.Write("Picture/Tiny.png", Png(64, 64, [](int, int) { return Rgb(9, 9, 9); }));
    Game().state.PanoramaFile = "Picture/Tiny.png";
    Game().control.PanoramaMark = 1;
    BackdropLayer panorama(BackdropLayer::Kind::kPanorama);
    panorama.Draw(frame_.Map);
    EXPECT_NE(Game().control.LastErrorText.find("Tiny.png"), std::string::npos);
    // The 64 x 64 picture still covers pixel (5, 5).
    EXPECT_EQ(Pixel(5, 5), Rgb(9, 9, 9));
    // An empty name switches the layer off.
    Game().state.PanoramaFile = "";
    Game().control.PanoramaMark = 1;
    panorama.Draw(frame_.Map);
    // With an empty name the layer goes off (-1).
    EXPECT_EQ(Game().state.PanoramaValues[0], -1);
}

// A map's panorama setting: a number, a file setting with its speeds and divisor that the
// layer then loads, an empty file (no panorama).
TEST_F(LayersTest, MapPanoramaSettingReachesTheLayer) {
    Game().state.PanoramaValues = {-1, 3, 4};
    SetPanoramaSetting(1, "", 0, 0, 0, false);
    // A setting by number replaces only the first value and keeps the speeds 3 and 4. It leaves
    // the mark clear.
    EXPECT_EQ(Game().state.PanoramaValues, (std::array<int32_t, 3>{1, 3, 4}));
    EXPECT_EQ(Game().control.PanoramaMark, 0);

    // A file setting stores the file mode, both speeds and the divisor. The next Draw then loads
    // Wide.png.
    SetPanoramaSetting(-2, "Picture/Wide.png", 16, -8, 2, true);
    EXPECT_EQ(Game().state.PanoramaValues, (std::array<int32_t, 3>{-2, 16, -8}));
    EXPECT_EQ(Game().state.PanoramaFollowDivisor, 2);
    BackdropLayer layer(BackdropLayer::Kind::kPanorama);
    layer.Draw(frame_.Map);
    EXPECT_EQ(layer.ImageWidth, 800);
    EXPECT_EQ(Game().control.PanoramaMark, 0);
    EXPECT_EQ(Pixel(5, 5), Rgb(1, 2, 3));

    Game().control.PanoramaMark = 1;
    SetPanoramaSetting(-2, "", 1, 2, 3, false);
    // Even with an empty file the speeds are stored, but the layer is off and the earlier mark is
    // cleared.
    EXPECT_EQ(Game().state.PanoramaValues, (std::array<int32_t, 3>{-1, 1, 2}));
    EXPECT_EQ(Game().control.PanoramaMark, 0);
}

TEST_F(LayersTest, PanoramaScrolledAndFogGoldens) {
    // The first Draw sets the layer up with one update. The explicit Update adds a second, so the
    // offsets become 2 x 30 = 60 and 2 x 17 = 34 pixels in eighths.
    Game().state.PanoramaValues = {-2, 8 * 30, 8 * 17};  // 30 and 17 pixels a frame
    Game().state.PanoramaFile = "Picture/Sky.png";
    BackdropLayer panorama(BackdropLayer::Kind::kPanorama);
    panorama.Draw(frame_.Map);  // set up, one update
    panorama.Update(frame_.Map);
    panorama.Draw(frame_.Map);
    EXPECT_EQ(panorama.OffsetX, 60 * 8);
    EXPECT_EQ(panorama.OffsetY, 34 * 8);
    Game().state.FogValues = {-2, 0, 0, 0, 160};
    Game().state.FogFile = "Picture/Mist.png";
    BackdropLayer fog(BackdropLayer::Kind::kFog);
    fog.Draw(frame_.Map);
    ExpectFrameMatchesGolden("layers_panorama_fog");

    // The target is cleared, and only the panorama is drawn again. The zoomed golden therefore
    // holds no fog.
    kit::Gfx().ClearTarget();
    frame_.Map.ZoomPercent = 200;
    frame_.Map.ZoomX = 160;
    frame_.Map.ZoomY = 120;
    panorama.Draw(frame_.Map);
    ExpectFrameMatchesGolden("layers_panorama_zoom200");
}

}  // namespace
}  // namespace map_draw_test
