#pragma once

// The one place where a finished frame leaves the renderer for the window.

#include <cstdint>

namespace kit {

void PresentFrame(const uint32_t* pixels, int width, int height, int stride_bytes);

}  // namespace kit
