// Golden frames of the screen and picture effects, drawn in the frame's order (the filters'
// drawing target, the map scene with the tone around it, the map filters, the pictures, the
// flash, the whole-screen filters): a tone over the map, a flash at its start and half-way,
// each screen filter on the map and on the whole screen, each picture filter, the mask with an
// image, and a picture at the key frames of a move. A stand-in map of stripes lies under an
// arrow picture, so that what each effect reaches shows.
//
// The frames live in tests/presentation/data/effects. To write them afresh (and then look at
// them before committing): PELTA_UPDATE_GOLDENS=1 test_presentation
// --gtest_filter='EffectsGolden*'

#include <gtest/gtest.h>

#include "picture_fixture.h"
#include "presentation/effects/picture_effects.h"
#include "presentation/effects/screen_mask.h"
#include "presentation/pictures/picture_changes.h"
#include "presentation/pictures/picture_screenshots.h"

namespace {

using namespace picture_test;

class EffectsGoldenTest : public PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        UseScreen(160, 120);
        WriteArrow();
        Game().globals.TicksPerFrame = 1;
        Game().globals.WindowScale = 1;
        StartScreenFilter(-1, 0, 0, 0, 0);
        StartScreenTone(0, 0, 0, 0);
        UpdateScreenEffects();
        Game().state.FlashFramesLeft = 0;
        TheScreenMask() = ScreenMask{};
    }
    void TearDown() override {
        StartScreenFilter(-1, 0, 0, 0, 0);
        StartScreenTone(0, 0, 0, 0);
        UpdateScreenEffects();
        Game().state.FlashFramesLeft = 0;
        TheScreenMask() = ScreenMask{};
        PictureFixture::TearDown();
    }

    // Stripes and a dark band into the current drawing target: the map scene.
    static void DrawMap() {
        kit::Graphics& gfx = kit::Gfx();
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        const kit::Colour colours[] = {kit::MakeColour(200, 60, 60), kit::MakeColour(60, 170, 80),
                                       kit::MakeColour(70, 90, 200), kit::MakeColour(230, 210, 90)};
        for (int x = 0; x < gfx.ScreenWidth(); x += 10)
            gfx.DrawBox(x, 0, x + 10, gfx.ScreenHeight(), colours[(x / 10) % 4], true);
        gfx.DrawBox(0, 50, gfx.ScreenWidth(), 58, kit::MakeColour(20, 20, 20), true);
    }

    // The arrow at (x, y) zoomed `zoom` percent, centred.
    void ShowArrow(int32_t number, int x, int y, int zoom = 200) {
        PictureRequest a = Image("Picture/arrow.png", x, y);
        a.origin = 1;
        a.zoom_x = a.zoom_y = zoom;
        Show(number, a);
    }

    // One frame in the game screen's order.
    static void DrawFrame() {
        kit::Graphics& gfx = kit::Gfx();
        ApplyScreenFilters(0);
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.ClearTarget();
        ApplyScreenTone(false, false);
        DrawMap();
        ApplyScreenTone(true, false);
        ApplyScreenTone(false, true);
        ApplyScreenFilters(1);
        DrawPictureLayer(0);
        ApplyScreenTone(false, true);
        DrawScreenFlash();
        ApplyScreenFilters(2);
        gfx.SetDrawTarget(gfx.BackBuffer());
    }

    static void ExpectEffectsGolden(const std::string& name) {
        test_support::ExpectFrameMatchesGolden(
            kit::Gfx().Pixels(kit::Gfx().BackBuffer()),
            std::string(PELTA_TEST_DATA_DIR) + "/effects/" + name,
            std::string(PELTA_BINARY_DIR) + "/" + name + ".actual.png");
    }
};

TEST_F(EffectsGoldenTest, AToneOverTheMapLeavesThePicturesAbove) {
    ShowArrow(1, 100, 60);
    StartScreenTone(-120, 30, 60, 0);
    UpdateScreenEffects();  // the start tone
    UpdateScreenEffects();  // the target
    DrawFrame();
    ExpectEffectsGolden("tone_over_map.png");
}

TEST_F(EffectsGoldenTest, AFlashAtItsStartAndHalfWay) {
    ShowArrow(1, 100, 60);
    StartScreenFlash(255, 0, -128, 30);
    UpdateScreenEffects();
    DrawFrame();
    ExpectEffectsGolden("flash_start.png");
    for (int i = 0; i < 15; ++i) UpdateScreenEffects();
    DrawFrame();
    ExpectEffectsGolden("flash_half_way.png");
}

TEST_F(EffectsGoldenTest, EachScreenFilterOnTheMapAndOnTheWholeScreen) {
    struct Case {
        int code, a, b, c;
        const char* golden;
    };
    const Case cases[] = {
        {1, 120, 30, -10, "filter_map_hue.png"},
        {2, 200, 0, 0, "filter_map_absolute_hue.png"},
        {3, 3, 0, 0, "filter_map_blur.png"},
        {6, 120, 30, -10, "filter_screen_hue.png"},
        {7, 200, 0, 0, "filter_screen_absolute_hue.png"},
        {8, 3, 0, 0, "filter_screen_blur.png"},
    };
    ShowArrow(1, 100, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        StartScreenFilter(-1, 0, 0, 0, 0);
        StartScreenFilter(c.code, c.a, c.b, c.c, 0);
        UpdateScreenEffects();
        DrawFrame();
        ExpectEffectsGolden(c.golden);
    }
}

TEST_F(EffectsGoldenTest, EachPictureFilter) {
    // Relative hue, absolute hue, blur, inversion and levels, left to right; the last arrow is
    // left as it is.
    const int codes[][5] = {{21, 120, 0, 0, 0},
                            {22, 240, 50, 0, 0},
                            {23, 4, 0, 0, 0},
                            {24, 0, 0, 0, 0},
                            {26, 60, 190, 30, 230}};
    for (int i = 0; i < 6; ++i) ShowArrow(i + 1, 15 + i * 26, 30 + (i % 2) * 50, 150);
    for (int i = 0; i < 5; ++i)
        SetPictureEffect(At(i + 1), codes[i][0], codes[i][1], codes[i][2], codes[i][3],
                         codes[i][4]);
    DrawFrame();
    ExpectEffectsGolden("picture_filters.png");
}

TEST_F(EffectsGoldenTest, TheMaskWithAnImage) {
    // A white disc with a soft edge on black: drawing shows through the disc only.
    WriteImage("Mask/disc.png", 80, 80, [](int x, int y) {
        const int dx = x - 40, dy = y - 40, d2 = dx * dx + dy * dy;
        const uint32_t v = d2 < 25 * 25 ? 255 : (d2 > 35 * 35 ? 0 : uint32_t(255 - (d2 - 625) / 2));
        return Rgba(v, v, v);
    });
    ShowArrow(1, 80, 60, 500);   // through the mask
    ShowArrow(2, 30, 100, 100);  // not through it
    At(1).UseMask = 1;
    FillScreenMask(1);
    DrawMaskImage(90, 50, 0, 1, "Mask/disc.png");
    DrawFrame();
    ExpectEffectsGolden("mask_with_image.png");
}

TEST_F(EffectsGoldenTest, APictureAtTheKeyFramesOfAMove) {
    // Five copies of one move (right, larger, turned a quarter and half faded over 8 ticks),
    // stepped 1, 2, 4, 6 and 8 frames: the move is linear, the same share every frame.
    const int steps[] = {1, 2, 4, 6, 8};
    for (int i = 0; i < 5; ++i) {
        ShowArrow(i + 1, 12, 12 + i * 24, 60);
        PictureRequest m = MoveRequest();
        m.x = 140;
        m.y = 12 + i * 24;
        m.frames = 8;
        m.zoom_x = m.zoom_y = 100;
        m.angle = 900;
        m.opacity = 128;
        MovePicture(At(i + 1), m);
        for (int k = 0; k < steps[i]; ++k) UpdatePicture(At(i + 1));
    }
    DrawFrame();
    ExpectEffectsGolden("move_key_frames.png");
}

// A picture of the map capture shows the map of the frame after its show: the show asks for a
// new capture, which the next frame takes after its map scene and hands to the picture.
TEST_F(EffectsGoldenTest, AMapCapturePictureTakesTheNextFramesMap) {
    kit::Graphics& gfx = kit::Gfx();
    const auto frame = [&](kit::Colour map) {
        gfx.SetDrawTarget(gfx.BackBuffer());
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.DrawBox(0, 0, 160, 120, map, true);
        if (CaptureScreenshotImage(1) == 1) RefreshPictureImagesNamed("<MAP_SCREENSHOT>");
        DrawPictureLayer(0);
        UpdatePictures();
    };
    frame(kit::MakeColour(200, 0, 0));  // the first frame always captures
    PictureRequest a = Image("<MAP_SCREENSHOT>", 0, 0);
    a.zoom_x = a.zoom_y = 25;
    Show(1, a);
    EXPECT_EQ(At(1).SourceKind, 1);
    ASSERT_EQ(At(1).Cells.size(), 1u);
    EXPECT_EQ(gfx.Pixels(At(1).Cells[0]).pixels[0] & 0xFFFFFF, 0xC80000u);
    frame(kit::MakeColour(0, 0, 200));
    EXPECT_EQ(gfx.Pixels(At(1).Cells[0]).pixels[0] & 0xFFFFFF, 0x0000C8u);
    // Without a new show no further capture is taken.
    frame(kit::MakeColour(0, 200, 0));
    EXPECT_EQ(gfx.Pixels(At(1).Cells[0]).pixels[0] & 0xFFFFFF, 0x0000C8u);
}

}  // namespace
