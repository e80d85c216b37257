#pragma once

// Where a frame lands in a window, and how window coordinates map back to drawing-screen pixels.

#include <cstdint>

namespace kit {

struct ViewRect {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
};

// The largest rectangle of the frame's shape that fits the window, centred (bars on two sides
// when the shapes differ).
ViewRect FitFrame(int window_width, int window_height, int frame_width, int frame_height);

// Window coordinates -> drawing-screen pixels (rounded down, also outside the view).
void WindowToScreen(const ViewRect& view, int screen_width, int screen_height, int64_t wx,
                    int64_t wy, int* x, int* y);
// Drawing-screen pixels -> the first window position inside that pixel.
void ScreenToWindow(const ViewRect& view, int screen_width, int screen_height, int x, int y,
                    int* wx, int* wy);

}  // namespace kit
