#pragma once

// A decoded picture in the renderer's own pixel layout, before it becomes an image handle.

#include <cstdint>

#include "kit/gfx/pixel_vector.h"

namespace kit {

// Pixels are 32-bit a8r8g8b8 words (alpha in the top byte, blue in the low byte) with the colour
// premultiplied by alpha, rows packed without padding. An image without an alpha channel has
// every alpha byte at 255.
struct Bitmap {
    int width = 0;
    int height = 0;
    PixelVector pixels;  // starting on a cache line, as the image store keeps it
    // The file carried transparency (an alpha channel or a transparent colour).
    bool has_alpha = false;
};

// Largest image the decoders accept: a damaged header must not make them allocate gigabytes.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{64} * 1024 * 1024;

inline bool IsAcceptableImageSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

}  // namespace kit
