// The placement a picture's record works out to, without drawing: boxes by origin and zoom, a
// move half-way, an offset, a turn, the map scroll, and the opacity and colour of its passes.

#include "presentation/pictures/picture_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// An unturned 32 x 24 image cell at (10, 20), fully opaque, at rest.
Picture Still() {
    Picture p;
    p.Number = 1;
    p.NotShown = 0;
    p.X = p.StartX = 10;
    p.Y = p.StartY = 20;
    p.CellWidth = p.StartCellWidth = 32;
    p.CellHeight = p.StartCellHeight = 24;
    p.Opacity = p.StartOpacity = 255;
    p.Cells = {7};
    p.Frames = 1;
    p.FramesLeft = -1;
    return p;
}

PictureView Screen() {
    PictureView view;
    view.data_version = 300;
    return view;
}

TEST(PictureGeometry, BoxesFollowTheRecord) {
    struct Case {
        std::string name;
        std::function<void(Picture&, PictureView&)> change;
        PicturePlacement placement;
        double left, top, right, bottom;
        bool visible;
    };
    using enum PicturePlacement;
    const Case cases[] = {
        {"still", [](Picture&, PictureView&) {}, kStatic, 10, 20, 42, 44, true},
        {"centred", [](Picture& p, PictureView&) { p.Origin = p.StartOrigin = 1; }, kStatic, -6, 8,
         26, 32, true},
        {"bottom-right at 200 %",
         [](Picture& p, PictureView&) {
             p.Origin = p.StartOrigin = 4;
             p.ZoomX = p.StartZoomX = p.ZoomY = p.StartZoomY = 200;
         },
         kStatic, -54, -28, 10, 20, true},
        {"half-way from x 0 to 100",
         [](Picture& p, PictureView&) {
             p.StartX = 0;
             p.X = 100;
             p.Frames = 4;
             p.FramesLeft = 2;
         },
         kStatic, 50, 20, 82, 44, true},
        {"offset (10, -5)",
         [](Picture& p, PictureView&) {
             p.Offset.Value = {10, -5};
         },
         kStatic, 20, 15, 52, 39, true},
        {"turned a quarter: the centre",
         [](Picture& p, PictureView&) { p.Angle = p.StartAngle = 900; }, kRotated, 26, 32, 0, 0,
         true},
        {"map scrolled 10 pixels",
         [](Picture& p, PictureView& v) {
             p.FollowsScroll = 1;
             v.map_scroll_x = 40;
             v.map_width = v.map_height = 2000;
         },
         kStatic, 0, 20, 32, 44, true},
        {"off the screen", [](Picture& p, PictureView&) { p.X = p.StartX = 700; }, kStatic, 700, 20,
         732, 44, false},
        {"transparent", [](Picture& p, PictureView&) { p.Opacity = p.StartOpacity = 0; }, kStatic,
         10, 20, 42, 44, false},
    };
    for (const Case& c : cases) {
        Picture p = Still();
        PictureView view = Screen();
        c.change(p, view);
        const PictureGeometry geo = ComputePictureGeometry(p, view);
        EXPECT_EQ(geo.placement, c.placement) << c.name;
        EXPECT_EQ(geo.left, c.left) << c.name;
        EXPECT_EQ(geo.top, c.top) << c.name;
        if (c.placement == kStatic) {
            EXPECT_EQ(geo.right, c.right) << c.name;
            EXPECT_EQ(geo.bottom, c.bottom) << c.name;
            EXPECT_EQ(geo.screen_left, c.left) << c.name << ": the hit box";
            EXPECT_EQ(geo.screen_bottom, c.bottom) << c.name << ": the hit box";
        }
        EXPECT_EQ(geo.visible, c.visible) << c.name;
    }
}

TEST(PictureGeometry, TurnZoomAndOpacityShownNow) {
    Picture p = Still();
    p.StartAngle = 0;
    p.Angle = 1800;
    p.StartZoomX = p.StartZoomY = 100;
    p.ZoomX = p.ZoomY = 300;
    p.StartOpacity = 55;
    p.Frames = 4;
    p.FramesLeft = 2;
    const PictureGeometry geo = ComputePictureGeometry(p, Screen());
    EXPECT_EQ(geo.placement, PicturePlacement::kRotated);
    EXPECT_NEAR(geo.angle, 3.1415926535 / 2, 1e-9);
    EXPECT_EQ(geo.zoom_x, 200);
    EXPECT_EQ(geo.zoom_scale_x, 2);
    EXPECT_EQ(geo.centre_x, 16);
    EXPECT_EQ(geo.opacity, 155);
    EXPECT_EQ(geo.pattern, 1);
}

TEST(PictureGeometry, ColourOffsetsAddALighteningPass) {
    Picture p = Still();
    EXPECT_EQ(ComputePictureGeometry(p, Screen()).brightness,
              (std::array<int32_t, 3>{255, 255, 255}));
    EXPECT_FALSE(ComputePictureGeometry(p, Screen()).additive);
    p.Red = p.StartRed = -100;
    // Red + 254: 2.55 * 50 * 2 falls just short of 255 and is truncated.
    p.Tint.Value[0] = p.Tint.Start[0] = 150 << 16 | 100 << 8 | 100;
    const PictureGeometry geo = ComputePictureGeometry(p, Screen());
    EXPECT_EQ(geo.brightness, (std::array<int32_t, 3>{255, 255, 255}));
    EXPECT_TRUE(geo.additive);
    EXPECT_EQ(geo.additive_brightness, (std::array<int32_t, 3>{154, 0, 0}));
    EXPECT_EQ(geo.additive_opacity, 255);
}

}  // namespace
