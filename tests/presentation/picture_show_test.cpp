// The start values a show and a move give a picture: a blank picture fades in, a shown one
// changes from what it shows, an origin change keeps it in place, four-corner pictures and
// their moves.

#include <gtest/gtest.h>

#include "picture_fixture.h"

namespace {

using namespace picture_test;

class PictureShowTest : public PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        WriteArrow();
    }
};

TEST_F(PictureShowTest, ABlankPictureFadesInAndAShownOneChangesFromWhatItShows) {
    PictureRequest a = Image("Picture/arrow.png", 40, 50);
    a.frames = 10;
    a.opacity = 200;
    Show(1, a);
    Picture& p = At(1);
    EXPECT_EQ(p.StartOpacity, 0);
    EXPECT_EQ(p.StartX, 40) << "only the opacity changes";
    EXPECT_EQ(p.FramesLeft, 10);
    for (int i = 0; i < 5; ++i) UpdatePictures();
    EXPECT_EQ(GetPictureProperty(At(1), 5), 100);
    // A second show half-way starts from the position shown now; the opacity keeps its start
    // (a show refreshes position, zoom, angle and colour only).
    a.x = 140;
    Show(1, a);
    EXPECT_EQ(At(1).StartOpacity, 0);
    EXPECT_EQ(At(1).StartX, 40);
    EXPECT_EQ(At(1).X, 140);
}

// Cut-out numbers at the ends of 32 bits: the cut-out is the part of the 32 x 24 cell that
// exists, and nothing on the way overflows.
TEST_F(PictureShowTest, ACutOutWithExtremeNumbersKeepsToTheCell) {
    struct Case {
        const char* tag;
        int32_t width, height;
    };
    const Case cases[] = {
        {"<CUT/X-2147483648-2147483647/Y-2147483648-2147483647>", 32, 24},
        {"<CUT/X-2147483647--1/Y0-8>", 32, 8},
        {"<CUT/X0-99999999999/Y-99999999999-6>", 32, 24},
        {"<CUT/X2147483647-2147483647/Y0-2147483647>", 0, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Show(1, Image(std::string(c.tag) + "Picture/arrow.png", 0, 0));
        EXPECT_EQ(At(1).CellWidth, c.width);
        EXPECT_EQ(At(1).CellHeight, c.height);
    }
}

TEST_F(PictureShowTest, AnOriginChangeKeepsThePictureInPlace) {
    Show(1, Image("Picture/arrow.png", 40, 50));
    PictureRequest centred = Image("Picture/arrow.png", 56, 62);
    centred.origin = 1;
    centred.frames = 10;
    Show(1, centred);
    // The start moves by the origin's offset (16, 12), so nothing jumps.
    EXPECT_EQ(At(1).StartX, 56);
    EXPECT_EQ(At(1).StartY, 62);
    EXPECT_EQ(PlacePicture(At(1)).screen_left, 40);
    EXPECT_EQ(PlacePicture(At(1)).screen_top, 50);
}

TEST_F(PictureShowTest, AStringPictureShownRelativeMovesFromTheArgument) {
    PictureRequest text = ShowRequest("abc", 100, 0, PictureRequest::Form::kText);
    RunPictures(LivePictures(), 1, 1, text);
    text.x = 10;
    text.relative = true;
    text.frames = 10;
    RunPictures(LivePictures(), 1, 1, text);
    EXPECT_EQ(At(1).StartX, 10);
    EXPECT_EQ(At(1).X, 110);
    EXPECT_EQ(At(1).StartOpacity, 0) << "a string picture always fades in";
}

// A text fades in at the angle it is shown with, and at the angle it had when the show keeps it.
TEST_F(PictureShowTest, AStringPictureStartsAtItsAngleNewOrKept) {
    PictureRequest text = ShowRequest("abc", 0, 0, PictureRequest::Form::kText);
    text.angle = 300;
    RunPictures(LivePictures(), 1, 1, text);
    EXPECT_EQ(At(1).StartAngle, 300);
    text.angle = kKeepValue;
    RunPictures(LivePictures(), 1, 1, text);
    EXPECT_EQ(At(1).Angle, 300);
    EXPECT_EQ(At(1).StartAngle, 300);
}

TEST_F(PictureShowTest, FourCornerShowsIgnoreTurnAndZoomFromDataVersion312) {
    PictureRequest a = Image("Picture/arrow.png", 0, 0);
    a.form = PictureRequest::Form::kCorners;
    a.angle = 450;
    a.zoom_x = a.zoom_y = 50;
    a.corners = {0, 0, 10, 0, 0, 10, 10, 10};
    Game().globals.DataVersion = 311;
    RunPictures(LivePictures(), 1, 1, a);
    EXPECT_EQ(At(1).Angle, 450);
    Game().globals.DataVersion = 312;
    RunPictures(LivePictures(), 2, 2, a);
    EXPECT_EQ(At(2).Angle, 0);
    EXPECT_EQ(At(2).ZoomX, 100);
}

// A blank picture shown by its corners fades in: every start but the opacity's is the new value.
TEST_F(PictureShowTest, ABlankPictureShownByItsCornersFadesIn) {
    PictureRequest a = Image("Picture/arrow.png", 0, 0);
    a.form = PictureRequest::Form::kCorners;
    a.corners = {0, 0, 10, 0, 0, 10, 10, 10};
    a.opacity = 200;
    a.blend = PictureBlend::kAdd;
    a.angle = 450;
    a.zoom_x = a.zoom_y = 50;
    a.colour = 150 * 65536 + 50 * 256 + 100;
    a.frames = 10;
    Game().globals.DataVersion = 311;
    RunPictures(LivePictures(), 1, 1, a);
    const Picture& p = At(1);
    EXPECT_EQ(p.StartOpacity, 0);
    EXPECT_EQ(p.Opacity, 200);
    EXPECT_EQ(p.StartBlend, PictureBlend::kAdd);
    EXPECT_EQ(p.StartAngle, 450);
    EXPECT_EQ(p.StartZoomX, 50);
    EXPECT_EQ(p.StartZoomY, 50);
    EXPECT_EQ((std::array<int32_t, 3>{p.StartRed, p.StartGreen, p.StartBlue}),
              (std::array<int32_t, 3>{127, -127, 0}));
    EXPECT_EQ(p.StartCornerX, (std::array<double, 4>{0, 10, 0, 10}));
}

TEST_F(PictureShowTest, MovesOfFourCornerPictures) {
    Show(1, Image("Picture/arrow.png", 0, 0));
    // A picture in position mode seeds its corners from its box (right and bottom + 0.5).
    PictureRequest to_corners = MoveRequest();
    to_corners.form = PictureRequest::Form::kCorners;
    to_corners.corners = {10, 10, 50, 10, 10, 40, 50, 40};
    RunPictures(LivePictures(), 1, 1, to_corners);
    EXPECT_EQ(At(1).CornerMode, 1);
    EXPECT_EQ(At(1).StartCornerX, (std::array<double, 4>{0, 32, 0, 32}));
    EXPECT_EQ(At(1).CornerX, (std::array<double, 4>{10, 50, 10, 50}));
    UpdatePictures();
    // A relative move shifts every corner; a plain one centres them on the point.
    PictureRequest move = MoveRequest();
    move.x = 10;
    move.relative = true;
    RunPictures(LivePictures(), 1, 1, move);
    EXPECT_EQ(At(1).CornerX, (std::array<double, 4>{20, 60, 20, 60}));
    UpdatePictures();
    move.relative = false;
    move.x = 100;
    move.y = 100;
    RunPictures(LivePictures(), 1, 1, move);
    EXPECT_EQ(At(1).CornerX, (std::array<double, 4>{80, 120, 80, 120}));
    EXPECT_EQ(At(1).CornerY, (std::array<double, 4>{85, 85, 115, 115}));
    EXPECT_EQ(GetPictureProperty(At(1), 0), 100);
    EXPECT_EQ(GetPictureProperty(At(1), 13), 80);
}

// Corners whose centre is not a whole pixel: a move or a show of the same image to a point
// centres them on it by the truncated centre; a show of another image leaves corner mode at the
// centre as it is.
TEST_F(PictureShowTest, CornersAreCentredOnAPointByTheirTruncatedCentre) {
    WriteArrow("Picture/other.png");
    PictureRequest corners = Image("Picture/arrow.png", 0, 0);
    corners.form = PictureRequest::Form::kCorners;
    corners.corners = {0, 0, 11, 0, 0, 11, 11, 11};
    RunPictures(LivePictures(), 1, 1, corners);
    UpdatePictures();
    PictureRequest move = MoveRequest();
    move.x = 100;
    move.y = 100;
    RunPictures(LivePictures(), 1, 1, move);
    EXPECT_EQ(At(1).CornerX, (std::array<double, 4>{95, 106, 95, 106})) << "centre 5.5 as 5";
    EXPECT_EQ(At(1).CornerY, (std::array<double, 4>{95, 95, 106, 106}));
    UpdatePictures();
    Show(1, Image("Picture/arrow.png", 50, 50));
    EXPECT_EQ(At(1).CornerMode, 1);
    EXPECT_EQ(At(1).CornerX, (std::array<double, 4>{45, 56, 45, 56})) << "centre 100.5 as 100";
    UpdatePictures();
    Show(1, Image("Picture/other.png", 0, 0));
    EXPECT_EQ(At(1).CornerMode, 0);
    EXPECT_EQ(At(1).StartX, 50.5);
    EXPECT_EQ(At(1).StartY, 50.5);
}

}  // namespace
