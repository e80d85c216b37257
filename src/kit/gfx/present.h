#pragma once

// The one place where a finished frame leaves the renderer for the window.

#include <cstdint>

namespace kit {

void PresentFrame(const uint32_t* pixels, int width, int height, int stride_bytes);
// The frame to show is the one the window was last given; false when the window has none to
// show again, and the frame must be handed over.
bool ShowFrameAgain();

}  // namespace kit
