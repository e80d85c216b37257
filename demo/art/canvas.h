/*
 * Keeps a canvas of 32-bit pixels, all fully transparent at the start, which Rect and Disc fill
 * one pixel at a time through Set. Set drops pixels outside the current clip rectangle, writes
 * opaque colours as they are and blends the rest with premultiplied "over". Save hands the rows to
 * the PNG writer.
 */
#pragma once

// The drawing surface of the demo's art: ARGB pixels, "over" blending, rectangles and discs,
// written out as PNG.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "kit/gfx/image_codec.h"

namespace demo_art {

struct Rgb {
    int r, g, b;
};

// Adds delta to each channel and clamps to 0..255, so Shade({250, 10, 100}, 20) gives {255, 30,
// 120}.
inline Rgb Shade(Rgb c, int delta) {
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    return {clamp(c.r + delta), clamp(c.g + delta), clamp(c.b + delta)};
}

class Canvas {
  public:
    Canvas(int width, int height)
        : width_(width),
          height_(height),
          clip_right_(width),
          clip_bottom_(height),
          pixels_(width * height, 0) {}

    // Drawing lands only inside this rectangle (the whole canvas until it is set), so that a shape
    // reaching past a tile's edge does not show on the tile beside it.
    void ClipTo(int x, int y, int w, int h) {
        // Intersects with the canvas only, not with an earlier clip; a zero or negative width or
        // height leaves nothing drawable.
        clip_left_ = std::max(x, 0);
        clip_top_ = std::max(y, 0);
        clip_right_ = std::min(x + w, width_);
        clip_bottom_ = std::min(y + h, height_);
    }

    void Set(int x, int y, Rgb c, int alpha = 255) {
        if (x < clip_left_ || y < clip_top_ || x >= clip_right_ || y >= clip_bottom_) return;
        uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
        if (alpha >= 255) {
            // Stored as 0xAARRGGBB, the layout Save passes on.
            p = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
            return;
        }
        // Premultiplied "over".
        const uint32_t a = uint32_t(alpha);
        auto channel = [&](int shift, int value) {
            const uint32_t under = (p >> shift) & 0xFF;
            // With alpha 128, value 0 over an under channel of 255 gives (0 + 255 * 127) / 255 =
            // 127.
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
        // Scans the bounding box one pixel wider on each side and tests pixel centres; radius 3 at
        // y 16 scans rows 12 to 20.
        for (int j = int(cy - radius) - 1; j <= int(cy + radius) + 1; ++j) {
            for (int i = int(cx - radius) - 1; i <= int(cx + radius) + 1; ++i) {
                const double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
                if (dx * dx + dy * dy <= radius * radius) Set(i, j, c, alpha);
            }
        }
    }
    bool Save(const std::filesystem::path& path) const {
        // Makes the folder first, so a file may be named in a folder not yet made.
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
    int clip_left_ = 0, clip_top_ = 0, clip_right_, clip_bottom_;
    std::vector<uint32_t> pixels_;
};

}  // namespace demo_art
