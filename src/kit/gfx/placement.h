#pragma once

// Where a draw puts its source rectangle. Internal to kit/gfx.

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

}  // namespace kit
