#pragma once

// An image's pixels row after row without the row padding, to compare two drawings whole.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/gfx/graphics.h"

inline std::vector<uint32_t> PixelsOf(const kit::Graphics& gfx, int handle) {
    const kit::PixelRows rows = gfx.Pixels(handle);
    std::vector<uint32_t> out;
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x)
            out.push_back(rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)]);
    return out;
}
