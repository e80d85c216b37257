#pragma once

// Where a draw puts its source rectangle. Internal to kit/gfx.

#include <algorithm>
#include <cstdint>

#include "kit/gfx/graphics.h"

namespace kit {

// dest = m * src + t, with src in the coordinates of the source rectangle (0..w, 0..h).
struct Graphics::Placement {
    double m00 = 1, m01 = 0, m10 = 0, m11 = 1;
    double tx = 0, ty = 0;
    // Axis-aligned placements cover exactly the pixels whose centres fall inside the mapped
    // rectangle and sample edge pixels outward (so neighbouring tiles meet without seams).
    // Rotated placements sample nothing beyond the source: with bilinear sampling their edges
    // fade over one pixel.
    bool rotated = false;
};

// A rectangle of pixels, (x1, y1)-(x2, y2), half-open.
struct PixelBox {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool Empty() const { return x1 >= x2 || y1 >= y2; }
    int Width() const { return x2 - x1; }
    int Height() const { return y2 - y1; }
    int64_t Area() const { return int64_t{Width()} * Height(); }
    // Some pixel lies in both.
    bool Overlaps(const PixelBox& other) const {
        return std::max(x1, other.x1) < std::min(x2, other.x2) &&
               std::max(y1, other.y1) < std::min(y2, other.y2);
    }
};

// The rectangle of the source image a draw places.
struct SourcePart {
    int x = 0, y = 0, width = 0, height = 0;
};

}  // namespace kit
