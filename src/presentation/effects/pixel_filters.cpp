#include "presentation/effects/pixel_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "kit/gfx/pixel.h"

namespace {

// Colour matrices work in 1/4096 steps.
constexpr int kOne = 4096;
// Luma weights in 1/4096 steps (0.2126, 0.7152, 0.0722); they sum to kOne.
constexpr int kLumaR = 871, kLumaG = 2929, kLumaB = 296;

uint32_t* Row(const kit::WritablePixelRows& rows, int y) {
    return rows.pixels + size_t(y) * size_t(rows.stride_bytes / 4);
}

int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Runs `per_pixel` on the straight colour of every pixel that is not fully transparent and
// stores the result premultiplied again.
template <typename F>
void ForEachStraightColour(const kit::WritablePixelRows& rows, F per_pixel) {
    for (int y = 0; y < rows.height; ++y) {
        uint32_t* row = Row(rows, y);
        for (int x = 0; x < rows.width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (a == 0) continue;
            int r, g, b;
            if (a == 255) {
                r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            } else {
                const kit::StraightRgba s = kit::Unpremultiply(p);
                r = s.r, g = s.g, b = s.b;
            }
            per_pixel(r, g, b);
            row[x] = a == 255 ? (0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b))
                              : kit::PremultipliedPixel(uint32_t(r), uint32_t(g), uint32_t(b), a);
        }
    }
}

using Matrix = std::array<int, 9>;

// The hue turn about the grey axis that keeps luma, combined with the saturation change.
Matrix HueSaturationMatrix(int hue_degrees, int saturation) {
    const double angle = hue_degrees * std::numbers::pi / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double lr = kLumaR / double(kOne), lg = kLumaG / double(kOne), lb = kLumaB / double(kOne);
    // The turn about the grey axis in the form that keeps luma (the 0.143, 0.140, 0.283 row
    // keeps green's luma for these weights).
    const double m[9] = {
        lr + c * (1 - lr) - s * lr, lg - c * lg - s * lg,          lb - c * lb + s * (1 - lb),
        lr - c * lr + s * 0.143,    lg + c * (1 - lg) + s * 0.140, lb - c * lb - s * 0.283,
        lr - c * lr - s * (1 - lr), lg - c * lg + s * lg,          lb + c * (1 - lb) + s * lb,
    };
    const double k = std::max(0, 100 + saturation) / 100.0;
    const double grey[3] = {lr, lg, lb};
    Matrix out{};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out[size_t(row * 3 + col)] =
                int(std::lround((grey[col] + k * (m[row * 3 + col] - grey[col])) * kOne));
    return out;
}

std::array<uint8_t, 256> BrightnessTable(int brightness) {
    const int v = std::clamp(brightness, -100, 100);
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = uint8_t(v < 0 ? c * (100 + v) / 100 : c + (255 - c) * v / 100);
    return table;
}

// The fully saturated colour of a hue in degrees.
std::array<int, 3> ColourOfHue(int hue) {
    const int h = ((hue % 360) + 360) % 360;
    const int sector = h / 60, f = (h % 60) * 255 / 60;
    switch (sector) {
        case 0:
            return {255, f, 0};
        case 1:
            return {255 - f, 255, 0};
        case 2:
            return {0, 255, f};
        case 3:
            return {0, 255 - f, 255};
        case 4:
            return {f, 0, 255};
        default:
            return {255, 0, 255 - f};
    }
}

}  // namespace

void FilterHsb(const kit::WritablePixelRows& rows, HueType type, int hue, int saturation,
               int brightness) {
    if (!rows.pixels) return;
    const std::array<uint8_t, 256> bright = BrightnessTable(brightness);
    if (type == HueType::kRelative) {
        const Matrix m = HueSaturationMatrix(hue, saturation);
        ForEachStraightColour(rows, [&](int& r, int& g, int& b) {
            const int nr = (m[0] * r + m[1] * g + m[2] * b + kOne / 2) >> 12;
            const int ng = (m[3] * r + m[4] * g + m[5] * b + kOne / 2) >> 12;
            const int nb = (m[6] * r + m[7] * g + m[8] * b + kOne / 2) >> 12;
            r = bright[size_t(Clamp255(nr))];
            g = bright[size_t(Clamp255(ng))];
            b = bright[size_t(Clamp255(nb))];
        });
        return;
    }
    // Absolute hue: the pixel's luma with the hue's colour laid over it, strongest at middle
    // luma (as a tint is), then the saturation scales the tint.
    const std::array<int, 3> tint = ColourOfHue(hue);
    const int tint_luma = (kLumaR * tint[0] + kLumaG * tint[1] + kLumaB * tint[2]) >> 12;
    const int d[3] = {tint[0] - tint_luma, tint[1] - tint_luma, tint[2] - tint_luma};
    const int k = std::max(0, 100 + saturation);
    ForEachStraightColour(rows, [&](int& r, int& g, int& b) {
        const int luma = (kLumaR * r + kLumaG * g + kLumaB * b + kOne / 2) >> 12;
        // Tint weight in 1/128: 0 at black and white, 128 at middle grey.
        const int w = std::min(luma, 255 - luma) * 128 / 127;
        const int scale = w * k;  // 1/12800
        r = bright[size_t(Clamp255(luma + d[0] * scale / 12800))];
        g = bright[size_t(Clamp255(luma + d[1] * scale / 12800))];
        b = bright[size_t(Clamp255(luma + d[2] * scale / 12800))];
    });
}

namespace {

// One box pass of radius r along a line of n pixels at `step` apart, the edge pixels repeated
// beyond the ends; each channel keeps its own running sum.
void BoxLine(const uint32_t* in, uint32_t* out, int n, size_t step, int r) {
    const int width = 2 * r + 1;
    const uint32_t reciprocal = (1u << 24) / uint32_t(width);
    uint32_t s[4] = {0, 0, 0, 0};
    const auto add = [&](uint32_t p, int sign) {
        for (int c = 0; c < 4; ++c) s[c] += uint32_t(sign) * (p >> (8 * c) & 0xFF);
    };
    const auto at = [&](int i) { return in[size_t(std::clamp(i, 0, n - 1)) * step]; };
    for (int i = -r; i <= r; ++i) add(at(i), 1);
    for (int i = 0; i < n; ++i) {
        uint32_t p = 0;
        for (int c = 0; c < 4; ++c)
            p |= uint32_t((uint64_t(s[c]) * reciprocal + (1u << 23)) >> 24) << (8 * c);
        out[size_t(i) * step] = p;
        add(at(i + r + 1), 1);
        add(at(i - r), -1);
    }
}

// Radii of three box passes whose sum of variances comes closest to sigma squared.
std::array<int, 3> BoxRadii(double sigma) {
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m_ideal =
        (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    const int m = int(std::lround(m_ideal));
    std::array<int, 3> radii{};
    for (int i = 0; i < 3; ++i) radii[size_t(i)] = ((i < m ? lower : upper) - 1) / 2;
    return radii;
}

}  // namespace

void FilterGaussianBlur(const kit::WritablePixelRows& rows, int pixel_width, int strength) {
    if (!rows.pixels || strength <= 0 || rows.width <= 0 || rows.height <= 0) return;
    const double sigma = std::min(strength / 100.0, std::max(pixel_width, 2) / 2.0);
    const std::array<int, 3> radii = BoxRadii(sigma);
    const size_t stride = size_t(rows.stride_bytes / 4);
    const int w = rows.width, h = rows.height;
    std::vector<uint32_t> line(size_t(std::max(w, h)));
    for (int y = 0; y < h; ++y) {
        uint32_t* row = Row(rows, y);
        for (int r : radii) {
            if (r <= 0) continue;
            BoxLine(row, line.data(), w, 1, r);
            std::copy(line.begin(), line.begin() + w, row);
        }
    }
    // Columns are gathered into a packed line so the passes read memory in order.
    std::vector<uint32_t> column(static_cast<size_t>(h));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) column[size_t(y)] = rows.pixels[size_t(y) * stride + size_t(x)];
        for (int r : radii) {
            if (r <= 0) continue;
            BoxLine(column.data(), line.data(), h, 1, r);
            std::copy(line.begin(), line.begin() + h, column.begin());
        }
        for (int y = 0; y < h; ++y) rows.pixels[size_t(y) * stride + size_t(x)] = column[size_t(y)];
    }
}

void FilterInvert(const kit::WritablePixelRows& rows) {
    if (!rows.pixels) return;
    // Premultiplied: the inverted straight colour times alpha is alpha minus the channel.
    for (int y = 0; y < rows.height; ++y) {
        uint32_t* row = Row(rows, y);
        for (int x = 0; x < rows.width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            const uint32_t r = a - (p >> 16 & 0xFF), g = a - (p >> 8 & 0xFF), b = a - (p & 0xFF);
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

void FilterLevels(const kit::WritablePixelRows& rows, int in_low, int in_high, int out_low,
                  int out_high) {
    if (!rows.pixels) return;
    in_low = std::clamp(in_low, 0, 255), in_high = std::clamp(in_high, 0, 255);
    out_low = std::clamp(out_low, 0, 255), out_high = std::clamp(out_high, 0, 255);
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        int v;
        if (c <= in_low)
            v = out_low;
        else if (c >= in_high)
            v = out_high;
        else
            v = out_low + ((c - in_low) * (out_high - out_low) * 2 + (in_high - in_low)) /
                              (2 * (in_high - in_low));
        table[size_t(c)] = uint8_t(Clamp255(v));
    }
    ForEachStraightColour(rows, [&](int& r, int& g, int& b) {
        r = table[size_t(r)];
        g = table[size_t(g)];
        b = table[size_t(b)];
    });
}
