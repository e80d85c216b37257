#pragma once

// The drawing surface of the demo's art: ARGB pixels, "over" blending, rectangles and discs,
// written out as PNG.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "kit/gfx/image_codec.h"

namespace demo_art {

struct Rgb {
    int r, g, b;
};

inline Rgb Shade(Rgb c, int delta) {
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    return {clamp(c.r + delta), clamp(c.g + delta), clamp(c.b + delta)};
}

class Canvas {
  public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(width * height, 0) {}

    void Set(int x, int y, Rgb c, int alpha = 255) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
        if (alpha >= 255) {
            p = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
            return;
        }
        // Premultiplied "over".
        const uint32_t a = uint32_t(alpha);
        auto channel = [&](int shift, int value) {
            const uint32_t under = (p >> shift) & 0xFF;
            return (uint32_t(value) * a + under * (255 - a)) / 255;
        };
        const uint32_t under_alpha = p >> 24;
        const uint32_t out_alpha = a + under_alpha * (255 - a) / 255;
        p = out_alpha << 24 | channel(16, c.r) << 16 | channel(8, c.g) << 8 | channel(0, c.b);
    }
    void Rect(int x, int y, int w, int h, Rgb c, int alpha = 255) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Set(i, j, c, alpha);
    }
    void Disc(double cx, double cy, double radius, Rgb c, int alpha = 255) {
        for (int j = int(cy - radius) - 1; j <= int(cy + radius) + 1; ++j) {
            for (int i = int(cx - radius) - 1; i <= int(cx + radius) + 1; ++i) {
                const double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
                if (dx * dx + dy * dy <= radius * radius) Set(i, j, c, alpha);
            }
        }
    }
    bool Save(const std::filesystem::path& path) const {
        std::filesystem::create_directories(path.parent_path());
        kit::PixelRows rows;
        rows.pixels = pixels_.data();
        rows.width = width_;
        rows.height = height_;
        rows.stride_bytes = width_ * 4;
        rows.with_alpha = true;
        return kit::WritePngFile(path.string(), rows);
    }

  private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
};

}  // namespace demo_art
