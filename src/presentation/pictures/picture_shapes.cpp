// Shapes (box, line, ellipse, triangle, gradients) and 3 x 3 window frames of shape pictures.

#include <algorithm>
#include <cmath>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "presentation/pictures/picture_draw.h"

namespace {

// Every shape except the gradients is drawn in this colour, filled or as an outline.
constexpr kit::Colour kWhite = 0xFFFFFF;

// The gradient's colours: three digits each, every digit times 29 (9 gives 255).
std::array<int32_t, 6> GradientDigits(int32_t param) {
    std::array<int32_t, 6> digits{};
    // Digits are taken from the lowest up and stored from the last slot back, so they come out in
    // reading order, and a number of fewer than six digits is padded with leading zeros. For
    // example, 911119 gives 9,1,1,1,1,9, so it fades from (255,29,29) to (29,29,255): 9 × 29 = 261
    // is clamped to 255. The std::abs keeps the digits of a negative parameter from turning
    // negative.
    for (int i = 5; i >= 0; --i) {
        digits[size_t(i)] = std::min(std::abs(param % 10) * 29, 255);
        param /= 10;
    }
    return digits;
}

void DrawGradient(int x0, int y0, int x1, int y1, int32_t param, bool horizontal, int scale) {
    kit::Graphics& gfx = kit::Gfx();
    const std::array<int32_t, 6> d = GradientDigits(param);
    const int32_t from[3] = {d[0], d[1], d[2]}, to[3] = {d[3], d[4], d[5]};
    // The span is cut into bands one window-scale pixel wide. Band i blends linearly from `from`
    // toward `to`, with the product taken before the division. For example, red going from 255 to
    // 29 over n = 4 gives band 2 the value 255 − 2·226/4 = 142. When the span is shorter than one
    // scale step, n is 0 and the loop draws nothing, so there is no division by zero.
    const int n = std::abs(horizontal ? x1 - x0 : y1 - y0) / scale;
    for (int i = 0; i < n; ++i) {
        const kit::Colour c = kit::MakeColour(from[0] - i * (from[0] - to[0]) / n,
                                              from[1] - i * (from[1] - to[1]) / n,
                                              from[2] - i * (from[2] - to[2]) / n);
        if (horizontal)
            gfx.DrawBox(x0 + i * scale, y0, x0 + (i + 1) * scale, y1, c, true);
        else
            gfx.DrawBox(x0, y0 + i * scale, x1, y0 + (i + 1) * scale, c, true);
    }
    // This box fills the remainder left after the n whole bands with the end colour. When n is 0
    // it fills the whole shape.
    const kit::Colour end = kit::MakeColour(to[0], to[1], to[2]);
    if (horizontal)
        gfx.DrawBox(x0 + n * scale, y0, x1, y1, end, true);
    else
        gfx.DrawBox(x0, y0 + n * scale, x1, y1, end, true);
}

// The cells form a 3 × 3 grid in row order (0 is top-left, 4 is the centre, 8 is bottom-right).
// Coordinates arrive unscaled and are multiplied by the window scale only when drawing.
void DrawWindowFrame(const Picture& p, double left, double top, double right, double bottom,
                     double angle, int scale) {
    // A picture cut into fewer than nine cells draws no frame.
    if (p.Cells.size() < 9) return;
    kit::Graphics& gfx = kit::Gfx();
    const double cw = p.CellWidth, ch = p.CellHeight, s = scale;
    auto stretch = [&](size_t cell, double x1, double y1, double x2, double y2) {
        gfx.DrawImageStretchedF(x1 * s, y1 * s, x2 * s, y2 * s, p.Cells[cell], true);
    };
    // The four corners keep their cell size at every frame size. Only the edges and the centre
    // grow.
    stretch(0, left, top, left + cw, top + ch);
    stretch(2, right - cw, top, right, top + ch);
    stretch(6, left, bottom - ch, left + cw, bottom);
    stretch(8, right - cw, bottom - ch, right, bottom);
    struct Part {
        size_t cell;
        double x1, y1, x2, y2;
        bool offset_x, offset_y;
    };
    // Cells 3 and 5 run down the left and right sides, 1 and 7 run along the top and bottom, and 4
    // fills the middle. The flags mark the axes along which a tiled part is centred.
    const Part parts[] = {{3, left, top + ch, left + cw, bottom - ch, false, true},
                          {5, right - cw, top + ch, right, bottom - ch, false, true},
                          {1, left + cw, top, right - cw, top + ch, true, false},
                          {4, left + cw, top + ch, right - cw, bottom - ch, true, true},
                          {7, left + cw, bottom - ch, right - cw, bottom, true, false}};
    const int icw = p.CellWidth, ich = p.CellHeight;
    for (const Part& part : parts) {
        if (!p.TiledWindow) {
            stretch(part.cell, part.x1, part.y1, part.x2, part.y2);
            continue;
        }
        // Tiles are centred on the edge; a cell of no width or height has nothing to repeat.
        if (icw <= 0 || ich <= 0) continue;
        // The offset is half of what is left over in the span modulo two tiles, with integer
        // halving. For example, a span of 100 with 16-pixel cells gives 100 % 32 = 4, so the
        // offset is 2.
        const double ox = part.offset_x ? (int64_t(right - cw - left) % (2 * icw)) / 2 : 0;
        const double oy = part.offset_y ? (int64_t(bottom - ch - top) % (2 * ich)) / 2 : 0;
        // Only the centre cell is drawn turned by the picture's angle. Edges are always tiled
        // unturned.
        gfx.DrawImageTiled(int(part.x1 * s), int(part.y1 * s), int(part.x2 * s), int(part.y2 * s),
                           ox, oy, s, part.cell == 4 ? angle : 0.0, p.Cells[part.cell], true);
    }
}

}  // namespace

void DrawPictureShape(const Picture& p, double left, double top, double right, double bottom,
                      double angle) {
    const int scale = Game().globals.WindowScale;
    // A negative shape type draws the picture's image cells as a window frame instead of a shape.
    if (p.ShapeType < 0) {
        DrawWindowFrame(p, left, top, right, bottom, angle, scale);
        return;
    }
    kit::Graphics& gfx = kit::Gfx();
    // Positions are truncated to whole unscaled pixels before scaling. For example, a left of 10.7
    // at scale 2 becomes 20.
    const int x0 = int(left) * scale, x1 = int(right) * scale;
    const int y0 = int(top) * scale, y1 = int(bottom) * scale;
    // ShapeFilled is 0 only for an outline, which a "FRAME" name asks for.
    const bool filled = p.ShapeFilled == 1;
    switch (p.ShapeType) {
        case 0:
            gfx.DrawBox(x0, y0, x1, y1, kWhite, filled);
            break;
        case 1:
            gfx.DrawLine(x0, y0, x1, y1, kWhite);
            break;
        case 2:
            // The ellipse is inscribed in the box, centred on its midpoint with half-extent radii.
            gfx.DrawEllipse((x0 + x1) / 2, (y0 + y1) / 2, std::abs(x1 - x0) / 2,
                            std::abs(y1 - y0) / 2, kWhite, filled);
            break;
        case 3:
            // Each parameter puts the base on one side and the apex at the middle of the opposite
            // side: 1 points down, 2 left, 3 right and 4 up. Any other value draws nothing.
            switch (p.ShapeParam) {
                case 1:
                    gfx.DrawTriangle(x0, y0, x1, y0, (x0 + x1) / 2, y1, kWhite, filled);
                    break;
                case 2:
                    gfx.DrawTriangle(x1, y0, x1, y1, x0, (y0 + y1) / 2, kWhite, filled);
                    break;
                case 3:
                    gfx.DrawTriangle(x0, y0, x0, y1, x1, (y0 + y1) / 2, kWhite, filled);
                    break;
                case 4:
                    gfx.DrawTriangle(x0, y1, x1, y1, (x0 + x1) / 2, y0, kWhite, filled);
                    break;
                default:
                    break;
            }
            break;
        case 4:
        case 5:
            // Type 4 fades left to right and type 5 top to bottom.
            DrawGradient(x0, y0, x1, y1, p.ShapeParam, p.ShapeType == 4, scale);
            break;
        default:
            break;
    }
}
