// The placement a picture's record works out to, without drawing: boxes by origin and zoom, a
// move half-way, an offset, a turn, the map scroll, and the opacity and colour of its passes.

#include "presentation/pictures/picture_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// An unturned 32 x 24 image cell at (10, 20), fully opaque, at rest.
Picture Still() {
    // Each field is set with its Start twin so that nothing lies between start and target, and
    // FramesLeft -1 is the value a picture keeps once its change is over.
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

// Version 300 is the newer data; the old-data case lowers it to 220, which changes where a turned
// image is placed.
PictureView Screen() {
    PictureView view;
    view.data_version = 300;
    return view;
}

// Each case changes a fresh Still picture and view, then names the placement and the box it must
// give.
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
             // Origin 4 with zoom 200 makes the box 64 x 48 and puts its bottom-right corner on
             // (10, 20): left 10 - 64 = -54, top 20 - 48 = -28.
             p.Origin = p.StartOrigin = 4;
             p.ZoomX = p.StartZoomX = p.ZoomY = p.StartZoomY = 200;
         },
         kStatic, -54, -28, 10, 20, true},
        {"half-way from x 0 to 100",
         [](Picture& p, PictureView&) {
             // Two of four frames are left, so half the way is done and x is 0 + (100 - 0) / 2 =
             // 50.
             p.StartX = 0;
             p.X = 100;
             p.Frames = 4;
             p.FramesLeft = 2;
         },
         kStatic, 50, 20, 82, 44, true},
        {"offset (10, -5)",
         [](Picture& p, PictureView&) {
             // The offset adds to the position: (10 + 10, 20 - 5) = (20, 15).
             p.Offset.Value = {10, -5};
         },
         kStatic, 20, 15, 52, 39, true},
        {"turned a quarter: the centre",
         [](Picture& p, PictureView&) { p.Angle = p.StartAngle = 900; }, kRotated, 26, 32, 0, 0,
         true},
        {"map scrolled 10 pixels",
         [](Picture& p, PictureView& v) {
             p.FollowsScroll = 1;
             // A map scroll of 40 moves the picture 10 pixels here, so x goes from 10 to 0.
             v.map_scroll_x = 40;
             v.map_width = v.map_height = 2000;
         },
         kStatic, 0, 20, 32, 44, true},
        {"off the screen", [](Picture& p, PictureView&) { p.X = p.StartX = 700; }, kStatic, 700, 20,
         732, 44, false},
        {"transparent", [](Picture& p, PictureView&) { p.Opacity = p.StartOpacity = 0; }, kStatic,
         10, 20, 42, 44, false},
    };
    // A new picture and view for every case keep one case's changes out of the next.
    for (const Case& c : cases) {
        Picture p = Still();
        PictureView view = Screen();
        c.change(p, view);
        const PictureGeometry geo = ComputePictureGeometry(p, view);
        EXPECT_EQ(geo.placement, c.placement) << c.name;
        EXPECT_EQ(geo.left, c.left) << c.name;
        EXPECT_EQ(geo.top, c.top) << c.name;
        // A rotated placement carries its centre in left and top, so only those are compared for
        // it, and the table's right and bottom are not read.
        if (c.placement == kStatic) {
            EXPECT_EQ(geo.right, c.right) << c.name;
            EXPECT_EQ(geo.bottom, c.bottom) << c.name;
            // For a still image the hit box matches the drawn box.
            EXPECT_EQ(geo.screen_left, c.left) << c.name << ": the hit box";
            EXPECT_EQ(geo.screen_bottom, c.bottom) << c.name << ": the hit box";
        }
        EXPECT_EQ(geo.visible, c.visible) << c.name;
    }
}

TEST(PictureGeometry, TurnZoomAndOpacityShownNow) {
    // Half-way, the angle runs from 0 to 1800 tenths of a degree and gives 900, a quarter turn of
    // pi / 2. The zoom 100 to 300 gives 200, and the opacity 55 to 255 gives 155.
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
    // The centre is half the unzoomed cell width of 32.
    EXPECT_EQ(geo.centre_x, 16);
    EXPECT_EQ(geo.opacity, 155);
    EXPECT_EQ(geo.pattern, 1);
}

TEST(PictureGeometry, ColourOffsetsAddALighteningPass) {
    Picture p = Still();
    // An unchanged picture multiplies by full brightness and needs no additive pass.
    EXPECT_EQ(ComputePictureGeometry(p, Screen()).brightness,
              (std::array<int32_t, 3>{255, 255, 255}));
    EXPECT_FALSE(ComputePictureGeometry(p, Screen()).additive);
    // Only red gets an additive pass: 254 less the Red of -100 gives 154. Green and blue, whose
    // tint bytes are 100, add nothing.
    p.Red = p.StartRed = -100;
    // Red + 254: 2.55 * 50 * 2 falls just short of 255 and is truncated.
    p.Tint.Value[0] = p.Tint.Start[0] = 150 << 16 | 100 << 8 | 100;
    const PictureGeometry geo = ComputePictureGeometry(p, Screen());
    EXPECT_EQ(geo.brightness, (std::array<int32_t, 3>{255, 255, 255}));
    EXPECT_TRUE(geo.additive);
    EXPECT_EQ(geo.additive_brightness, (std::array<int32_t, 3>{154, 0, 0}));
    EXPECT_EQ(geo.additive_opacity, 255);
}

// The placements the cases above leave out: a text, a shape, an image by its corners, and a
// turned image of old data; each with the values its drawing and its hit tests read.
struct Pinned {
    std::string name;
    std::function<void(Picture&, PictureView&)> change;
    // Cases whose placement differs from this fail before their values are compared.
    PicturePlacement placement;
    std::vector<double> values;  // as Values() lists them for the placement
};

// One vector per placement, so a single comparison pins every value a case produces. The first
// fields depend on the placement, and the hit box, loop shifts, visibility and opacity always
// follow.
std::vector<double> Values(const PictureGeometry& g) {
    std::vector<double> v;
    switch (g.placement) {
        case PicturePlacement::kText:
            v = {g.text_x, g.text_y, g.text_angle, g.text_scale_x, g.text_scale_y};
            break;
        case PicturePlacement::kCorners:
            // Corner points go as x, y pairs in the order CornerX and CornerY list them, followed
            // by the four screen x values and then the four screen y values.
            v = {g.quad_x[0], g.quad_y[0], g.quad_x[1], g.quad_y[1],
                 g.quad_x[2], g.quad_y[2], g.quad_x[3], g.quad_y[3]};
            v.insert(v.end(), g.screen_corner_x.begin(), g.screen_corner_x.end());
            v.insert(v.end(), g.screen_corner_y.begin(), g.screen_corner_y.end());
            break;
        case PicturePlacement::kRotated:
            v = {g.left, g.top};  // the centre
            break;
        default:
            v = {g.left, g.top, g.right, g.bottom};
            break;
    }
    v.insert(v.end(),
             {g.screen_left, g.screen_top, g.screen_right, g.screen_bottom, double(g.loop_shift_x),
              double(g.loop_shift_y), double(g.visible), double(g.opacity)});
    return v;
}

// A text picture has no cells. Its 60 x 20 size comes from the cell fields, which give the box
// 10..70 by 20..40.
Picture Text() {
    Picture p = Still();
    p.IsStringPicture = 1;
    p.Cells.clear();
    p.CellWidth = p.StartCellWidth = 60;
    p.CellHeight = p.StartCellHeight = 20;
    return p;
}

Picture Shape() {
    Picture p = Still();
    p.IsShapePicture = 1;
    p.ShapeType = 0;
    p.Cells.clear();
    p.DivisionsX = 40;
    p.DivisionsY = 30;
    return p;
}

// The corners run top-left, top-right, bottom-left, bottom-right, making a 40 x 40 square from
// (10, 20).
Picture Corners() {
    Picture p = Still();
    p.CornerMode = 1;
    p.CornerX = p.StartCornerX = {10, 50, 10, 50};
    p.CornerY = p.StartCornerY = {20, 20, 60, 60};
    return p;
}

// A 320-pixel map that loops both ways folds positions by 320 and reports that shift.
void Looping(PictureView& v) {
    v.map_width = v.map_height = 320;
    v.loops_horizontally = v.loops_vertically = true;
}

TEST(PictureGeometry, EveryPlacementIsPinned) {
    using enum PicturePlacement;
    std::vector<std::pair<Picture, Pinned>> cases = {
        {Text(),
         {"text",
          [](Picture&, PictureView&) {},
          kText,
          {10, 20, 0, 1, 1, 10, 20, 70, 40, 0, 0, 1, 255}}},
        {Text(),
         {"text centred, zoomed and turned",
          [](Picture& p, PictureView& v) {
              // Angle 300 is 30 degrees, the 0.5236 radians of the text angle, and zoom 150 makes
              // the box 90 wide: -35..55 around x 10.
              p.Origin = p.StartOrigin = 1;
              p.ZoomX = p.StartZoomX = 150;
              p.Angle = p.StartAngle = 300;
              v.scale = 2;
          },
          kText,
          {-47.942287445068359, -22.32050895690918, 0.52359877558333334, 1.5, 1, -35, 10, 55, 30, 0,
           0, 1, 255}}},
        {Text(),
         {"text half-way and offset",
          [](Picture& p, PictureView&) {
              // Half-way gives x 50 and the offset adds (3, 4), so the point is (53, 24).
              p.StartX = 0;
              p.X = 100;
              p.Frames = 4;
              p.FramesLeft = 2;
              p.Offset.Value = {3, 4};
          },
          kText,
          {53, 24, 0, 1, 1, 53, 24, 113, 44, 0, 0, 1, 255}}},
        {Text(),
         {"text on a looping map",
          [](Picture& p, PictureView& v) {
              p.FollowsScroll = 1;
              // The point is 700 - 10 - 320 = 370, drawn with a loop shift of -320, while the hit
              // box stays at 700.
              p.X = p.StartX = 700;
              Looping(v);
              v.map_scroll_x = 40;
          },
          kText,
          {370, 20, 0, 1, 1, 700, 20, 760, 40, -320, 0, 1, 255}}},
        {Text(),
         {"text fading out",
          [](Picture& p, PictureView&) {
              // A fade with 4 of 10 frames left shows 255 * 4 / 10 = 102 of the opacity.
              p.Erasing = 1;
              p.Frames = 10;
              p.FramesLeft = 4;
              p.Angle = p.StartAngle = 900;
          },
          kText,
          {50, -4.489670857310557e-10, 1.57079632675, 1, 1, 10, 20, 70, 40, 0, 0, 1, 102}}},
        {Shape(),
         {"shape",
          [](Picture&, PictureView&) {},
          kShape,
          {10, 20, 50, 50, 10, 20, 50, 50, 0, 0, 1, 255}}},
        {Shape(),
         {"shape bottom-right at 150 %",
          [](Picture& p, PictureView&) {
              // At 150 % the shape is 60 x 45, so with origin 4 it ends at (10, 20): -50..10 by
              // -25..20.
              p.Origin = p.StartOrigin = 4;
              p.ZoomX = p.StartZoomX = p.ZoomY = p.StartZoomY = 150;
          },
          kShape,
          {-50, -25, 10, 20, -50, -25, 10, 20, 0, 0, 1, 255}}},
        {Shape(),
         {"shape centred moving, point zoom",
          [](Picture& p, PictureView&) {
              // Three of four frames are done, so y is 100 - 80 * 3 / 4 = 40 and the centred box
              // is -10..30 by 25..55. The point zoom of 200 about (0, 0) doubles that to -20..60
              // by 50..110.
              p.Origin = p.StartOrigin = 1;
              p.StartY = 100;
              p.Frames = 4;
              p.FramesLeft = 1;
              p.PointZoom.Value = p.PointZoom.Start = {0, 0, 200};
          },
          kShape,
          {-20, 50, 60, 110, -20, 50, 60, 110, 0, 0, 1, 255}}},
        {Shape(),
         {"frame mirrored by a negative zoom",
          [](Picture& p, PictureView&) {
              // A zoom of -100 lays the frame out to the left of x 10, giving -30..10.
              p.ShapeType = -1;
              p.ZoomX = p.StartZoomX = -100;
          },
          kShape,
          {-30, 20, 10, 50, -30, 20, 10, 50, 0, 0, 1, 255}}},
        {Shape(),
         {"shape on a looping map",
          [](Picture& p, PictureView& v) {
              p.FollowsScroll = 1;
              // Y -400 on the 320 map comes to -80, with a loop shift of 320 down.
              p.Y = p.StartY = -400;
              Looping(v);
          },
          kShape,
          {10, -80, 50, -50, 10, -80, 50, -50, 0, 320, 1, 255}}},
        {Corners(),
         {"corners",
          [](Picture&, PictureView&) {},
          kCorners,
          {10, 20, 50, 20, 10,     60,     50,     60,     10, 10, 50, 50,
           20, 20, 60, 60, -10000, -10000, -10000, -10000, 0,  0,  1,  255}}},
        {Corners(),
         {"corners half-way, turned and zoomed",
          [](Picture& p, PictureView&) {
              p.StartCornerX = {0, 40, 0, 40};
              p.Frames = 4;
              p.FramesLeft = 2;
              p.Angle = p.StartAngle = 450;
              p.ZoomX = p.StartZoomX = 200;
          },
          kCorners,
          {23, 11, 81, 39, -31, 40, 25, 68, 23, -31, 81, 25,
           11, 39, 40, 68, 10,  20, 74, 44, 0,  0,   1,  255}}},
        {Corners(),
         {"corners on a looping map, pivoted",
          [](Picture& p, PictureView& v) {
              // Scrolls of 1600 and 80 move the picture 400 and 20 pixels. The x is 10 - 400 + 320
              // = -70, and the pivot (5, -5) gives the corner (-65, -5).
              p.FollowsScroll = 1;
              Looping(v);
              v.map_scroll_x = 1600;
              v.map_scroll_y = 80;
              p.PivotActive = 1;
              p.Pivot.Value = p.Pivot.Start = {5, -5};
          },
          kCorners,
          {-65, -5, -25, -5, -65,    35,     -25,    35,     -65, -65, -25, -25,
           -5,  -5, 35,  35, -10000, -10000, -10000, -10000, 320, 0,   1,   255}}},
        {Still(),
         {"turned image of old data, top-centre",
          [](Picture& p, PictureView& v) {
              v.data_version = 220;
              p.Origin = p.StartOrigin = 5;
              p.Angle = p.StartAngle = 450;
          },
          kRotated,
          {26, 20, -6, 20, 26, 44, 0, 0, 1, 255}}},
        {Still(),
         {"turned image on a looping map, zoom pulse and offsets",
          [](Picture& p, PictureView& v) {
              p.Angle = p.StartAngle = 100;
              p.FollowsScroll = 1;
              Looping(v);
              v.map_scroll_x = v.map_scroll_y = 1400;
              p.ZoomPulsePeriod = 10;
              p.ZoomPulseCounter = 4;
              p.ZoomPulseX = 50;
              p.ZoomPulseY = 20;
              p.OffsetsActive = 1;
              // The opacity offset of -55 brings the shown opacity from 255 to 200.
              p.OpacityOffset.Value = p.OpacityOffset.Start = {-55};
          },
          kRotated,
          {-1, 2, 10, 20, 48.399999999999999, 45.920000000000002, 320, 320, 1, 200}}},
        {Still(),
         {"still image on a looping map, software edges",
          [](Picture& p, PictureView& v) {
              p.FollowsScroll = 1;
              Looping(v);
              // A y scroll of 2000 gives 20 - 500 + 640 = 160 with a loop shift of 640. Zoom
              // 100000 makes the image 32000 wide, and the drawn right edge stops at 20000 while
              // the hit box keeps 10 + 32000 = 32010.
              v.map_scroll_y = 2000;
              v.software_mode = true;
              p.ZoomX = p.StartZoomX = 100000;
          },
          kStatic,
          {10, 160, 20000, 184, 10, 160, 32010, 184, 0, 640, 1, 255}}},
    };
    // The pair is bound by reference because each case's change edits the picture stored in the
    // vector.
    for (auto& [picture, c] : cases) {
        PictureView view = Screen();
        c.change(picture, view);
        const PictureGeometry geo = ComputePictureGeometry(picture, view);
        EXPECT_EQ(geo.placement, c.placement) << c.name;
        EXPECT_EQ(Values(geo), c.values) << c.name;
    }
}

}  // namespace
