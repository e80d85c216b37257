#pragma once

// Whether a graphics driver draws on the processor: a window shown through such a driver costs
// more than the same frame copied to the window by SDL's own software renderer.

#include <string_view>

namespace kit {

// True for the OpenGL renderer strings of the software rasterizers (Mesa's llvmpipe, softpipe,
// swrast and OpenSWR); false for a graphics card's and for an empty string.
bool IsSoftwareRasterizer(std::string_view gl_renderer);

}  // namespace kit
