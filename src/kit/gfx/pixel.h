#pragma once

// Colour values and the conversions between straight and premultiplied alpha. Every stored pixel
// is premultiplied; these are the only places where the rounding is decided.

#include <cstdint>

namespace kit {

// A colour as the draw calls take it: 0x00RRGGBB.
using Colour = uint32_t;

constexpr Colour MakeColour(int r, int g, int b) {
    auto clamp = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

// round(c * a / 255) for c, a in 0..255, exactly.
constexpr uint32_t MulDiv255(uint32_t c, uint32_t a) {
    uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Straight r, g, b, a (0..255 each) to a premultiplied a8r8g8b8 word.
constexpr uint32_t PremultipliedPixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (a << 24) | (MulDiv255(r, a) << 16) | (MulDiv255(g, a) << 8) | MulDiv255(b, a);
}

// Premultiplied word back to straight colour (rounded to nearest); alpha 0 gives black.
struct StraightRgba {
    uint8_t r, g, b, a;
};
constexpr StraightRgba Unpremultiply(uint32_t pixel) {
    uint32_t a = pixel >> 24;
    if (a == 0) return {0, 0, 0, 0};
    auto un = [a](uint32_t c) {
        uint32_t v = (c * 255 + a / 2) / a;
        return static_cast<uint8_t>(v > 255 ? 255 : v);
    };
    return {un((pixel >> 16) & 0xFF), un((pixel >> 8) & 0xFF), un(pixel & 0xFF),
            static_cast<uint8_t>(a)};
}

}  // namespace kit
