/*
 * Checks the kit's view mapping: FitFrame scales a frame evenly into a window and centres it
 * between bars, and WindowToScreen and ScreenToWindow convert positions between window and frame
 * pixels. Fixed cases cover bars, a minimised window and positions outside the view, and a round
 * trip must return the same pixel.
 */
#include <gtest/gtest.h>

#include "kit/backend/view_mapping.h"

namespace {

// In 1920x1080 a 640x480 frame scales by 1080/480 = 2.25 to 1440 wide, leaving (1920 - 1440) / 2 =
// 240 on each side.
TEST(ViewMappingTest, FrameKeepsItsShapeInTheWindow) {
    struct Case {
        int win_w, win_h, frame_w, frame_h;
        kit::ViewRect expected;
    } cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {1280, 960, 640, 480, {0, 0, 1280, 960}},
        {1920, 1080, 640, 480, {240, 0, 1440, 1080}},  // bars left and right
        {640, 800, 640, 480, {0, 160, 640, 480}},      // bars above and below
        {0, 0, 640, 480, {0, 0, 1, 1}},                // minimised window
    };
    for (const Case& c : cases) {
        kit::ViewRect v = kit::FitFrame(c.win_w, c.win_h, c.frame_w, c.frame_h);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
    }
}

// Positions round down even below zero: window x 0 is 240 left of the view, -240 / 2.25 = -106.7,
// so -107; y -100 / 2.25 = -44.4 gives -45.
TEST(ViewMappingTest, WindowPositionsMapToScreenPixelsAlsoOutside) {
    const kit::ViewRect view{240, 0, 1440, 1080};  // a 640x480 screen letterboxed in 1920x1080
    struct Case {
        int wx, wy, x, y;
    } cases[] = {
        {240, 0, 0, 0},         {242, 2, 0, 0},         {243, 3, 1, 1},  // 2.25 window px per pixel
        {1679, 1079, 639, 479}, {1680, 1080, 640, 480},                  // just past the far edge
        {239, -1, -1, -1},      {0, -100, -107, -45},  // left of and above the view
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        kit::WindowToScreen(view, 640, 480, c.wx, c.wy, &x, &y);
        EXPECT_EQ(x, c.x) << c.wx;
        EXPECT_EQ(y, c.y) << c.wy;
    }
}

// The views include an offset one with uneven scales (1000/640 and 700/480), and the pixels
// include some outside the frame.
TEST(ViewMappingTest, WarpedPointerReadsBackAsTheSamePixel) {
    const kit::ViewRect views[] = {{240, 0, 1440, 1080}, {0, 0, 640, 480}, {3, 5, 1000, 700}};
    for (const kit::ViewRect& view : views) {
        for (int p : {-7, -1, 0, 1, 2, 3, 100, 479, 639, 640}) {
            int wx = 0, wy = 0, x = 0, y = 0;
            kit::ScreenToWindow(view, 640, 480, p, p, &wx, &wy);
            kit::WindowToScreen(view, 640, 480, wx, wy, &x, &y);
            EXPECT_EQ(x, p) << view.width << " " << p;
            EXPECT_EQ(y, p) << view.width << " " << p;
        }
    }
}

}  // namespace
