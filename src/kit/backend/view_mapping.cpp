/*
 * Fits a frame into a window while keeping its shape, and converts positions both ways between
 * window coordinates and drawing-screen pixels through that fitted rectangle. Both conversions
 * scale by screen size over view size in 64-bit integers and use floor division.
 */
#include "kit/backend/view_mapping.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// C++ division truncates toward zero, so the quotient is one too high when there is a remainder
// and the signs differ. For example, -7/2 gives -3, which is lowered to -4; points left of or
// above the view thus land on negative pixels.
int FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int>(q);
}

}  // namespace

ViewRect FitFrame(int window_width, int window_height, int frame_width, int frame_height) {
    ViewRect view;
    if (window_width <= 0 || window_height <= 0 || frame_width <= 0 || frame_height <= 0) {
        return view;
    }
    // For a 800x600 window and a 320x200 frame, the scale is min(2.5, 3) = 2.5, giving an 800x500
    // view at x 0, y 50.
    const double scale = std::min(static_cast<double>(window_width) / frame_width,
                                  static_cast<double>(window_height) / frame_height);
    // The clamp keeps a tiny scale from giving an empty view and keeps rounding from passing the
    // window.
    view.width = std::clamp(static_cast<int>(std::lround(frame_width * scale)), 1, window_width);
    view.height = std::clamp(static_cast<int>(std::lround(frame_height * scale)), 1, window_height);
    view.x = (window_width - view.width) / 2;
    view.y = (window_height - view.height) / 2;
    return view;
}

void WindowToScreen(const ViewRect& view, int screen_width, int screen_height, int64_t wx,
                    int64_t wy, int* x, int* y) {
    *x = FloorDiv((wx - view.x) * std::max(1, screen_width), std::max(1, view.width));
    *y = FloorDiv((wy - view.y) * std::max(1, screen_height), std::max(1, view.height));
}

void ScreenToWindow(const ViewRect& view, int screen_width, int screen_height, int x, int y,
                    int* wx, int* wy) {
    // Rounded up, so that the window position maps back onto the same pixel.
    *wx = view.x - FloorDiv(-static_cast<int64_t>(x) * view.width, std::max(1, screen_width));
    *wy = view.y - FloorDiv(-static_cast<int64_t>(y) * view.height, std::max(1, screen_height));
}

}  // namespace kit
