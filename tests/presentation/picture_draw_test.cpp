// Picture drawing: golden frames of origins and zoom, turns, blend modes over a coloured
// background, window frames, shapes, a string picture, a four-corner picture and a picture
// that follows the map scroll; plus the geometry the drawing stores for hit tests.
//
// Golden frames live in tests/presentation/data/pictures. To write them afresh (and then look
// at them before committing): PELTA_UPDATE_GOLDENS=1 test_presentation
// --gtest_filter='PictureDraw*'

#include <gtest/gtest.h>

#include "kit/movie/movie.h"
#include "picture_fixture.h"
#include "presentation/effects/screen_effects.h"
#include "support/movie_writer.h"

namespace {

using namespace picture_test;

class PictureDrawTest : public PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        UseScreen(320, 240);
        WriteArrow();
    }
    void DrawLayer0() {
        PaintStripes();
        DrawPictureLayer(0);
    }
    // A small black cross where a position lies, drawn over everything.
    void Mark(int x, int y) {
        kit::Graphics& gfx = kit::Gfx();
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.DrawBox(x - 3, y, x + 4, y + 1, 0, true);
        gfx.DrawBox(x, y - 3, x + 1, y + 4, 0, true);
    }
};

// A picture below 0 lies inside the map scene, so the screen tone's pass over the finished scene
// darkens it once, at every data version; a picture from 0 is drawn after the pass, untoned.
TEST_F(PictureDrawTest, APictureBelowZeroTakesANegativeToneOnce) {
    WriteImage("Picture/white.png", 8, 8, [](int, int) { return Rgba(255, 255, 255); });
    Show(-5, Image("Picture/white.png", 10, 10));
    Show(5, Image("Picture/white.png", 30, 10));
    Game().state.Tone = {-127, 0, 0, -127, 0, 0, -127, 0, 0};
    kit::Graphics& gfx = kit::Gfx();
    const auto pixel = [&](int x, int y) {
        const kit::PixelRows rows = gfx.Pixels(gfx.BackBuffer());
        return rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)] & 0xFFFFFFu;
    };
    for (int32_t version : {305, 306}) {
        Game().globals.DataVersion = version;
        gfx.SetDrawTarget(gfx.BackBuffer());
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.DrawBox(0, 0, 320, 240, kit::MakeColour(200, 200, 200), true);  // the map
        ApplyScreenTone(false, false);
        DrawPictureLayer(-1);
        ApplyScreenTone(true, false);
        ApplyScreenTone(false, true);
        DrawPictureLayer(0);
        EXPECT_EQ(pixel(12, 12), 0x80FFFFu) << "picture -5 at data version " << version;
        EXPECT_EQ(pixel(32, 12), 0xFFFFFFu) << "picture 5 at data version " << version;
        EXPECT_EQ(pixel(100, 100), 0x64C8C8u) << "the map at data version " << version;
    }
}

TEST_F(PictureDrawTest, GoldenOriginsAndZoom) {
    // Origins 0..6 at marked points, then zooms of 50 %, 200 % x 100 % and a mirror (-100 %).
    for (int origin = 0; origin <= 6; ++origin) {
        PictureRequest a = Image("Picture/arrow.png", 24 + origin * 44, 50);
        a.origin = origin;
        Show(origin + 1, a);
    }
    const int zooms[][2] = {{50, 50}, {200, 100}, {100, 150}, {-100, 100}};
    for (int i = 0; i < 4; ++i) {
        PictureRequest a = Image("Picture/arrow.png", 40 + i * 76, 150);
        a.origin = 1;
        a.zoom_x = zooms[i][0];
        a.zoom_y = zooms[i][1];
        Show(10 + i, a);
    }
    DrawLayer0();
    for (int origin = 0; origin <= 6; ++origin) Mark(24 + origin * 44, 50);
    for (int i = 0; i < 4; ++i) Mark(40 + i * 76, 150);
    ExpectGolden("origins_zoom.png");
    // The stored box of a plain picture at origin 4 (bottom-right) ends at its position.
    const PictureGeometry placed = PlacePicture(At(5));
    EXPECT_EQ(placed.screen_right, 24 + 4 * 44);
    EXPECT_EQ(placed.screen_bottom, 50);
    EXPECT_EQ(placed.screen_left, 24 + 4 * 44 - 32);
}

TEST_F(PictureDrawTest, GoldenTurnsNearestAndBilinear) {
    const int angles[] = {0, 450, 900, 1800, 2700, 3150};
    for (int i = 0; i < 6; ++i) {
        PictureRequest a = Image("Picture/arrow.png", 30 + i * 50, 60);
        a.origin = 1;
        a.angle = angles[i];
        Show(i + 1, a);
        PictureRequest zoomed = a;
        zoomed.y = 170;
        zoomed.zoom_x = 150;
        zoomed.zoom_y = 150;
        Show(20 + i, zoomed);
    }
    // The lower row draws smoothly.
    for (int i = 0; i < 6; ++i) At(20 + i).NearestSampling = 0;
    kit::Gfx().SetSampling(kit::Sampling::kBilinear);
    PaintStripes();
    DrawPictureLayer(0);
    kit::Gfx().SetSampling(kit::Sampling::kNearest);
    ExpectGolden("turns.png");
}

TEST_F(PictureDrawTest, GoldenBlendModesAndColourOverStripes) {
    WriteImage("Picture/soft.png", 40, 40, [](int x, int y) {
        return Rgba(uint32_t(x * 6), 160, uint32_t(255 - y * 6), uint32_t(120 + x * 3));
    });
    for (int blend = 0; blend <= 4; ++blend) {
        PictureRequest a = Image("Picture/soft.png", 10 + blend * 60, 20);
        a.blend = PictureBlend(blend);
        Show(blend + 1, a);
        PictureRequest half = a;
        half.y = 80;
        half.opacity = 128;
        Show(blend + 11, half);
    }
    // Colour offsets: black (-255), red doubled (+255 in a second, additive pass), grey tint.
    const int colours[] = {0, 200 * 65536 + 100 * 256 + 100, 50 * 65536 + 50 * 256 + 50};
    for (int i = 0; i < 3; ++i) {
        PictureRequest a = Image("Picture/soft.png", 10 + i * 60, 150);
        a.colour = colours[i];
        Show(30 + i, a);
    }
    DrawLayer0();
    ExpectGolden("blend_modes.png");
}

TEST_F(PictureDrawTest, GoldenWindowFramesStretchedAndTiled) {
    // A 24 x 24 frame image: nine 8 x 8 cells, each with its own colour and a dot pattern so
    // that stretching and tiling look different.
    WriteImage("Picture/frame.png", 24, 24, [](int x, int y) {
        const int cell = (y / 8) * 3 + x / 8;
        const uint32_t base = 40 + uint32_t(cell) * 24;
        const bool dot = (x % 8 == 3 || x % 8 == 4) && (y % 8 == 3 || y % 8 == 4);
        return dot ? Rgba(255, 255, 255) : Rgba(base, 255 - base, (cell % 2) * 200 + 40);
    });
    PictureRequest stretched = Image("Picture/frame.png", 10, 10);
    stretched.form = PictureRequest::Form::kShape;
    stretched.divisions_x = 130;
    stretched.divisions_y = 90;
    RunPictures(LivePictures(), 1, 1, stretched);
    PictureRequest tiled = stretched;
    tiled.x = 170;
    tiled.placement = ShowPlacement::kTiledWindow;
    RunPictures(LivePictures(), 2, 2, tiled);
    // A negative size is turned round before the cells are drawn.
    PictureRequest turned = stretched;
    turned.x = 140;
    turned.y = 220;
    turned.divisions_x = -120;
    turned.divisions_y = -90;
    turned.placement = ShowPlacement::kTiledWindow;
    RunPictures(LivePictures(), 3, 3, turned);
    DrawLayer0();
    ExpectGolden("window_frames.png");
}

TEST_F(PictureDrawTest, GoldenEveryShapeKeyword) {
    const char* names[] = {"<SQUARE>",       "<SQUARE>FRAME", "<LINE>",        "<LINE>FRAME",
                           "<CIRCLE>",       "<CIRCLE>FRAME", "<TRI-DOWN>",    "<TRI-LEFT>",
                           "<TRI-RIGHT>",    "<TRI-UP>",      "<TRI-UP>FRAME", "<GRADX-900-009>",
                           "<GRADY-090-909>"};
    // Shapes are white: a colour below 100 % takes the other channels away.
    const int colours[] = {100 * 65536 + 30 * 256 + 30, 30 * 65536 + 100 * 256 + 30,
                           40 * 65536 + 40 * 256 + 100, 6579300};
    for (int i = 0; i < 13; ++i) {
        PictureRequest a = Image(names[i], 8 + (i % 5) * 62, 8 + (i / 5) * 76);
        a.form = PictureRequest::Form::kShape;
        a.divisions_x = 54;
        a.divisions_y = 64;
        a.colour = colours[i % 4];
        RunPictures(LivePictures(), i + 1, i + 1, a);
    }
    DrawLayer0();
    ExpectGolden("shapes.png");
    EXPECT_EQ(At(2).ShapeFilled, 0);
    EXPECT_EQ(At(4).ShapeFilled, 1) << "a line stays filled";
    EXPECT_EQ(At(12).ShapeParam, 900009);
}

TEST_F(PictureDrawTest, AnUnknownShapeKeywordRefusesTheShow) {
    for (const char* name : {"<GRADX-900-09>", "<STAR>", "<TRI-SIDEWAYS>"}) {
        PictureRequest a = Image(name, 0, 0);
        a.form = PictureRequest::Form::kShape;
        a.divisions_x = a.divisions_y = 10;
        RunPictures(LivePictures(), 1, 1, a);
        const bool refused = std::string(name) != "<TRI-SIDEWAYS>";
        EXPECT_EQ(At(1).Erased, refused ? 1 : 0) << name;
        if (!refused) {
            EXPECT_EQ(At(1).ShapeType, 3);
        }
        LivePictures().ClearPictures(false);
    }
}

TEST_F(PictureDrawTest, GoldenStringPictureWithDisplayCodes) {
    using namespace text_test;
    PictureRequest a = ShowRequest(Colour(1) + "Red " + Colour(2) + "green\n" + Size(28) + "Big" +
                                       Size(20) + Colour(0) + " plain",
                                   16, 16, PictureRequest::Form::kText);
    RunPictures(LivePictures(), 1, 1, a);
    PictureRequest turned = a;
    turned.x = 160;
    turned.y = 150;
    turned.origin = 1;
    turned.angle = 300;
    turned.zoom_x = 120;
    turned.zoom_y = 120;
    RunPictures(LivePictures(), 2, 2, turned);
    // Reveal the texts whole before drawing.
    for (Picture& p : LivePictures().Pictures) {
        p.Text.InstantReveal = true;
        p.Text.PreparedText.clear();
    }
    DrawLayer0();
    ExpectGolden("string_picture.png");
    EXPECT_GT(At(1).CellWidth, 0);
    EXPECT_GT(At(1).CellHeight, 40);
}

TEST_F(PictureDrawTest, GoldenFourCornerPicture) {
    PictureRequest a = Image("Picture/arrow.png", 0, 0);
    a.form = PictureRequest::Form::kCorners;
    a.corners = {40, 30, 200, 10, 60, 200, 280, 220};
    RunPictures(LivePictures(), 1, 1, a);
    DrawLayer0();
    ExpectGolden("four_corners.png");
    const Picture& p = At(1);
    EXPECT_EQ(p.CornerMode, 1);
    // Slots: X top-left, bottom-left, top-right, bottom-right; Y top-left, top-right,
    // bottom-left, bottom-right.
    EXPECT_EQ(PlacePicture(p).screen_corner_x, (std::array<double, 4>{40, 60, 200, 280}));
    EXPECT_EQ(PlacePicture(p).screen_corner_y, (std::array<double, 4>{30, 10, 200, 220}));
    EXPECT_EQ(GetPictureProperty(At(1), 0), (40 + 200 + 60 + 280) / 4);
}

TEST_F(PictureDrawTest, GoldenPictureFollowingTheMapScroll) {
    PictureRequest fixed = Image("Picture/arrow.png", 100, 100);
    Show(1, fixed);
    PictureRequest follows = Image("Picture/arrow.png", 100, 140);
    follows.placement = ShowPlacement::kFollowsScroll;
    Show(2, follows);
    // The view moves 36 pixels right and 20 down (scroll counts quarter pixels).
    CurrentMap().MapScrollX = 36 * 4;
    CurrentMap().MapScrollY = 20 * 4;
    DrawLayer0();
    ExpectGolden("scroll_follow.png");
    EXPECT_EQ(PlacePicture(At(2)).screen_left, 100 - 36);
    EXPECT_EQ(PlacePicture(At(2)).screen_top, 140 - 20);
    EXPECT_EQ(GetPictureProperty(At(2), 0), 100 - 36);
}

// A picture that starts to follow the scroll on a map already scrolled (36 pixels right, 20
// down: the two axes apart) appears where it was put and from then on moves with the map.
TEST_F(PictureDrawTest, APictureStartingToFollowOnAScrolledMapAppearsWhereItWasPut) {
    CurrentMap().MapScrollX = 36 * 4;
    CurrentMap().MapScrollY = 20 * 4;
    PictureRequest follows = Image("Picture/arrow.png", 100, 140);
    follows.placement = ShowPlacement::kFollowsScroll;
    Show(1, follows);
    DrawLayer0();
    EXPECT_EQ(PlacePicture(At(1)).screen_left, 100);
    EXPECT_EQ(PlacePicture(At(1)).screen_top, 140);
    EXPECT_EQ(GetPictureProperty(At(1), 0), 100);
    EXPECT_EQ(GetPictureProperty(At(1), 1), 140);

    CurrentMap().MapScrollX = 44 * 4;
    CurrentMap().MapScrollY = 24 * 4;
    DrawLayer0();
    EXPECT_EQ(PlacePicture(At(1)).screen_left, 100 - 8);
    EXPECT_EQ(PlacePicture(At(1)).screen_top, 140 - 4);
}

// A drawn picture leaves the plain blend and full brightness behind whatever it found; the
// sampling stays as found unless the picture asked for nearest sampling, which hands the game's
// own sampling back.
TEST_F(PictureDrawTest, ADrawnPictureLeavesThePlainStateBehind) {
    struct Case {
        int32_t nearest_sampling;
        int32_t filter_mode;
        kit::Sampling found;
        kit::Sampling left;
    };
    const Case cases[] = {
        {0, 0, kit::Sampling::kBilinear, kit::Sampling::kBilinear},
        {0, 1, kit::Sampling::kNearest, kit::Sampling::kNearest},
        {1, 1, kit::Sampling::kNearest, kit::Sampling::kBilinear},
        {1, 0, kit::Sampling::kBilinear, kit::Sampling::kNearest},
    };
    Show(1, Image("Picture/arrow.png", 40, 40));
    At(1).Blend = PictureBlend::kAdd;  // added, with a brightness of its own
    At(1).Red = -50;
    kit::Graphics& gfx = kit::Gfx();
    for (const Case& c : cases) {
        const std::string what = "nearest " + std::to_string(c.nearest_sampling) + ", filter " +
                                 std::to_string(c.filter_mode);
        At(1).NearestSampling = c.nearest_sampling;
        Game().globals.DrawFilterMode = c.filter_mode;
        gfx.SetBlendMode(kit::BlendMode::kSubtract, 77);
        gfx.SetBrightness(10, 20, 30);
        gfx.SetSampling(c.found);
        DrawPictureLayer(0);
        const kit::DrawState& left = gfx.State();
        EXPECT_EQ(left.blend, kit::BlendMode::kNone) << what;
        EXPECT_EQ(left.blend_param, 255) << what;
        EXPECT_TRUE(left.FullBrightness()) << what;
        EXPECT_EQ(left.sampling, c.left) << what;
    }
}

TEST_F(PictureDrawTest, CullingAndTheHitBoxWithoutDrawing) {
    Show(1, Image("Picture/arrow.png", -40, 10));
    Picture& p = At(1);
    const kit::DrawState before = kit::Gfx().State();
    const PictureGeometry off_left = PlacePicture(p);
    EXPECT_EQ(off_left.screen_left, -40);
    EXPECT_EQ(off_left.screen_right, -8);
    EXPECT_EQ(kit::Gfx().State().blend, before.blend);
    // Opacity 0 draws nothing but keeps the box for the mouse.
    p.Opacity = 0;
    p.X = 50;
    const PictureGeometry clear = PlacePicture(p);
    EXPECT_EQ(clear.screen_left, 50);
    EXPECT_FALSE(clear.visible);
}

TEST_F(PictureDrawTest, GoldenMoviePictureOnItsFirstAndALaterFrame) {
    std::filesystem::create_directories(data_.path() / "Movie");
    ASSERT_TRUE(test_support::WriteTestMovie((data_.path() / "Movie/clip.avi").string(), 10));
    PictureRequest a = Image("Movie/clip.avi", 20, 20);
    a.zoom_x = a.zoom_y = 200;
    Show(1, a);
    ASSERT_EQ(At(1).IsMovie, 1);
    EXPECT_EQ(At(1).MoviePlaying, 1);
    EXPECT_EQ(GetPictureProperty(At(1), 22), 1000);
    DrawLayer0();
    ExpectGolden("movie_first_frame.png");
    // Half a second of game time: 30 frames of one tick.
    for (int frame = 0; frame < 30; ++frame) UpdatePictures();
    EXPECT_EQ(GetPictureProperty(At(1), 21), 500);
    DrawLayer0();
    ExpectGolden("movie_later_frame.png");
    // At its end the movie stops; a "_loop." movie starts again.
    for (int frame = 0; frame < 40; ++frame) UpdatePictures();
    EXPECT_EQ(At(1).MoviePlaying, 0);
    EXPECT_EQ(GetPictureProperty(At(1), 21), 1000);
    std::filesystem::copy_file(data_.path() / "Movie/clip.avi",
                               data_.path() / "Movie/clip_loop.avi");
    Show(2, Image("Movie/clip_loop.avi", 0, 0));
    EXPECT_EQ(At(2).MovieLoop, 1);
    for (int frame = 0; frame < 70; ++frame) UpdatePictures();
    EXPECT_EQ(At(2).MoviePlaying, 1);
    EXPECT_LT(GetPictureProperty(At(2), 21), 200);
    kit::Movies().CloseAll();
}

}  // namespace
