#pragma once

// A picture with real translucency: alpha varies across it, with opaque and empty stretches as
// sprites and pictures have. Shared by the benchmarks that draw alpha pictures.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/gfx/bitmap.h"
#include "kit/gfx/pixel.h"

namespace bench_support {

inline kit::Bitmap TranslucentPicture(int w, int h) {
    kit::Bitmap bitmap{w, h, kit::PixelVector(size_t(w) * h), true};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = (x / 8 + y / 8) % 4 == 0 ? 0 : ((x * 255 / w) | 0x20) & 0xFF;
            if ((x / 16) % 3 == 0) a = 255;
            bitmap.pixels[size_t(y) * w + x] =
                kit::PremultipliedPixel(x & 0xFF, y & 0xFF, (x + y) & 0xFF, a);
        }
    return bitmap;
}

}  // namespace bench_support
