// Lines, ellipses and triangles in a colour, drawn as horizontal spans through the blend mode
// and brightness like boxes.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/gfx/frame_record.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_table.h"

namespace kit {
namespace {

// The span of an ellipse row: columns cx - half .. cx + half.
int HalfWidth(int rx, int ry, int dy) {
    // A zero vertical radius gives a flat ellipse: its single row spans the full horizontal
    // radius.
    if (ry <= 0) return rx;
    const double f = 1.0 - (double(dy) * dy) / (double(ry) * ry);
    // Example: rx 10, ry 5, dy 3 gives f = 1 - 9/25 = 0.64, and 10*0.8 + 0.5 floors to 8, so the
    // row covers cx-8..cx+8.
    return f <= 0 ? 0 : int(std::floor(rx * std::sqrt(f) + 0.5));
}

}  // namespace

void Graphics::DrawLine(int x1, int y1, int x2, int y2, Colour colour) {
    if (recording_) {
        DrawOp op = NewCall(DrawKind::kLine, nullptr, kNoImage);
        op.ints = {x1, y1, x2, y2, int32_t(colour)};
        Record(op);
        return;
    }
    ImageEntry& target = *table_->Find(target_);
    // Bresenham stepping with the y distance kept negative, so one error term serves both axes.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // Far-off lines are cut to what can touch the target before stepping.
    if (std::max(x1, x2) < 0 || std::min(x1, x2) >= target.width() || std::max(y1, y2) < 0 ||
        std::min(y1, y2) >= target.height() || dx > (1 << 20) || -dy > (1 << 20))
        return;
    int error = dx + dy, x = x1, y = y1;
    // Runs along a row become one span each.
    int run_start = x;
    for (;;) {
        // A span is flushed at the end point and before each step to a new row. From (0,0) to
        // (4,1), this fills columns 0..1 on row 0, then columns 2..4 on row 1.
        const bool last = x == x2 && y == y2;
        const int e2 = 2 * error;
        const bool step_y = !last && e2 <= dx;
        if (last || step_y) {
            // The min and max keep the span ordered when x steps left (sx = -1); the +1 makes its
            // end inclusive.
            FillRect(target, std::min(run_start, x), y, std::max(run_start, x) + 1, y + 1, colour);
        }
        if (last) break;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (step_y) {
            error += dx;
            y += sy;
            // A diagonal step moves x first, so the new row's run starts at the new column.
            run_start = x;
        }
    }
}

void Graphics::DrawEllipse(int cx, int cy, int rx, int ry, Colour colour, bool filled) {
    if (recording_) {
        DrawOp op = NewCall(DrawKind::kEllipse, nullptr, kNoImage);
        op.ints = {cx, cy, rx, ry, int32_t(colour)};
        op.flag = filled;
        Record(op);
        return;
    }
    ImageEntry& target = *table_->Find(target_);
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx > (1 << 20) || ry > (1 << 20)) return;
    // Only rows from one above the target to its height are visited, so a huge ry costs no loop
    // over rows far off screen.
    const int top = std::max(cy - ry, -1), bottom = std::min(cy + ry, target.height());
    for (int y = top; y <= bottom; ++y) {
        const int dy = y - cy;
        if (std::abs(dy) > ry) continue;
        const int half = HalfWidth(rx, ry, dy);
        if (filled) {
            FillRect(target, cx - half, y, cx + half + 1, y + 1, colour);
            continue;
        }
        // The rim: the part of this row not covered by both neighbouring rows.
        const int above = std::abs(dy - 1) <= ry ? HalfWidth(rx, ry, dy - 1) : -1;
        const int below = std::abs(dy + 1) <= ry ? HalfWidth(rx, ry, dy + 1) : -1;
        const int inner = std::min(above, below);
        if (inner < 0) {
            FillRect(target, cx - half, y, cx + half + 1, y + 1, colour);
            continue;
        }
        // Capping at half - 1 leaves at least one pixel on each side. For half 8 with neighbours 9
        // and 7, inner is 7, and only columns cx-8 and cx+8 are drawn.
        const int edge = std::min(inner, half - 1);
        FillRect(target, cx - half, y, cx - edge, y + 1, colour);
        FillRect(target, cx + edge + 1, y, cx + half + 1, y + 1, colour);
    }
}

void Graphics::DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, Colour colour,
                            bool filled) {
    if (recording_) {
        DrawOp op = NewCall(DrawKind::kTriangle, nullptr, kNoImage);
        op.ints = {x1, y1, x2, y2, x3, y3, int32_t(colour)};
        op.flag = filled;
        Record(op);
        return;
    }
    // An outline is three separate lines, so each corner pixel is drawn twice.
    if (!filled) {
        DrawLine(x1, y1, x2, y2, colour);
        DrawLine(x2, y2, x3, y3, colour);
        DrawLine(x3, y3, x1, y1, colour);
        return;
    }
    ImageEntry& target = *table_->Find(target_);
    const double px[3] = {double(x1), double(x2), double(x3)};
    const double py[3] = {double(y1), double(y2), double(y3)};
    const int top = std::max(int(std::floor(std::min({py[0], py[1], py[2]}))), 0);
    const int bottom = std::min(int(std::ceil(std::max({py[0], py[1], py[2]}))), target.height());
    for (int y = top; y < bottom; ++y) {
        // Each row is sampled at its centre line.
        const double yc = y + 0.5;
        double lo = 1e18, hi = -1e18;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const double ya = py[i], yb = py[j];
            // Each edge covers the half-open range [min, max) of y and horizontal edges are
            // skipped, so a vertex shared by two edges is not counted twice.
            if ((yc < std::min(ya, yb)) || (yc >= std::max(ya, yb)) || ya == yb) continue;
            const double x = px[i] + (yc - ya) * (px[j] - px[i]) / (yb - ya);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        if (lo > hi) continue;
        // This fills the columns whose centres lie in [lo, hi). For lo 2.3 and hi 5.5, ceil(1.8) =
        // 2 and ceil(5.0) = 5, giving columns 2..4.
        FillRect(target, int(std::ceil(lo - 0.5)), y, int(std::ceil(hi - 0.5)), y + 1, colour);
    }
}

}  // namespace kit
