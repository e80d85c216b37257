/*
 * Works out where and how strongly a picture is drawn now, from its record and a PictureView.
 * Prepare gathers the target and start states, the corners and the effects, and applies the zoom
 * factor, the zoom pulse, the angle and opacity offsets and the pivot to both states. PlacementOf
 * picks one of five placements, and its Place function fills the box, quad or text origin along
 * with the hit box. Finish then decides whether the picture is drawn and fills in the pattern,
 * opacities, brightness and scales. Each value between start and target is read through
 * ValueShownNow from the frames left and the total, so a change with no frames left stands at its
 * targets.
 */
#include "presentation/pictures/picture_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace {

constexpr double kPi = 3.1415926535;
// Positions are interpolated and truncated with this bias, so that truncation rounds down
// rather than toward zero for the positions a screen can show.
constexpr double kBias = 10000;

// The picture's unrotated box for a state: left and top of the origin table.
struct BoxCorner {
    double left, top;
};
// Origin 1 centres the box on (x, y). Origin 2 puts (x, y) at the bottom-left, 3 at the top-right,
// 4 at the bottom-right, 5 at the top-centre and 6 at the bottom-centre. Any other value puts it
// at the top-left. For example, origin 1 with x 100 and w 40 gives left 80.
BoxCorner OriginBox(int32_t origin, double x, double y, double w, double h) {
    switch (origin) {
        case 1:
            return {x - w / 2, y - h / 2};
        case 2:
            return {x, y - h};
        case 3:
            return {x - w, y};
        case 4:
            return {x - w, y - h};
        case 5:
            return {x - w / 2, y};
        case 6:
            return {x - w / 2, y - h};
        default:
            return {x, y};
    }
}

// The colour offsets for each channel, the position offset, the point-zoom centre (a, b) and its
// percentage. A percentage of 100 means no point zoom.
struct Effects {
    int32_t colour[3] = {0, 0, 0};
    double dx = 0, dy = 0;
    int32_t a = 0, b = 0, point = 100;
};

int32_t Channel(int32_t packed, int shift) {
    return (packed >> shift) & 0xFF;
}

Effects EvaluateEffects(const Picture& p) {
    Effects e;
    const int shifts[3] = {16, 8, 0};
    // A flash's channel is doubled around 100 and fades as FlashLeft runs out. For example,
    // channel 150 with FlashLeft equal to FlashFrames gives 2.55 × 50 × 2 = 255, and at half the
    // frames left it gives 127.
    if (p.FlashLeft >= 1) {
        for (int c = 0; c < 3; ++c)
            e.colour[c] = int32_t(2.55 * (Channel(p.FlashColor, shifts[c]) - 100) * 2 *
                                  p.FlashLeft / std::max(p.FlashFrames, 1));
    }
    // The pulse weight rises from 0 at either end to 1 in the middle and is not doubled. For
    // example, with PulseFrames 20 (half 10) and PulseLeft 5, the weight is 0.5.
    if (p.PulseLeft >= 1) {
        const int32_t half = p.PulseFrames / 2;
        if (half > 0) {
            const double weight = double(half - std::abs(p.PulseLeft - half)) / half;
            for (int c = 0; c < 3; ++c)
                e.colour[c] += int32_t(2.55 * (Channel(p.PulseColor, shifts[c]) - 100) * weight);
        }
    }
    // The tint is added on every call, doubled around 100 like the flash.
    for (int c = 0; c < 3; ++c)
        e.colour[c] = int32_t(e.colour[c] + 2.55 * (ShownChannel(p.Tint, shifts[c]) - 100) * 2);
    // Only cycle modes 0 and 1 count. Mode 0 is strongest at counter 0 and at twice the period and
    // is zero at the period. Mode 1 falls linearly as the counter rises to the period.
    if (p.CyclePeriod >= 1 && (p.CycleMode == 0 || p.CycleMode == 1)) {
        const double phase = p.CycleMode == 0 ? std::abs(p.CycleCounter - p.CyclePeriod)
                                              : double(p.CyclePeriod - p.CycleCounter);
        for (int c = 0; c < 3; ++c)
            e.colour[c] = int32_t(e.colour[c] + 2.55 * (Channel(p.CycleColor, shifts[c]) - 100) *
                                                    2 * phase / p.CyclePeriod);
    }
    e.dx = p.Offset.Shown(0);
    e.dy = p.Offset.Shown(1);
    // The shake rises from 0 to the amplitude as the counter reaches the period, then falls back
    // to 0 at twice the period. Its sign flips with the parity of ShakeCount. The integer division
    // truncates: amplitude 10, period 4 and counter 1 give 2.
    if (p.ShakeCount >= 1 && p.ShakePeriod != 0) {
        const int32_t sign = p.ShakeCount % 2 == 1 ? 1 : -1;
        auto shake = [&](int32_t amplitude) {
            if (p.ShakeCounter < p.ShakePeriod)
                return amplitude * p.ShakeCounter / p.ShakePeriod * sign;
            return (amplitude - amplitude * (p.ShakeCounter - p.ShakePeriod) / p.ShakePeriod) *
                   sign;
        };
        e.dx += shake(p.ShakeAmplitudeX);
        e.dy += shake(p.ShakeAmplitudeY);
    }
    // The point zoom applies unless both the target and the start of its percentage are 100.
    if (!(p.PointZoom.Value[2] == 100 && p.PointZoom.Start[2] == 100)) {
        e.a = p.PointZoom.Shown(0);
        e.b = p.PointZoom.Shown(1);
        e.point = p.PointZoom.Shown(2);
    }
    return e;
}

// One state (target or start) of the picture as the drawing sees it.
struct State {
    double x, y, zoom_x, zoom_y;
    int32_t angle, opacity, origin, cell_w, cell_h;
};

// The loop wrap of a looping map: moves the tested value back onto the screen by whole map
// widths, counting the shift in map pixels.
void Wrap(double& tested, double period, int32_t map_pixels, int32_t screen, bool loops,
          int32_t& shift, std::initializer_list<double*> others) {
    // The lower bound is minus half the screen's excess over the map when the screen is wider, and
    // 0 otherwise. Two passes bring back a value up to two periods off. For example, screen 320
    // and map 256 give a lower bound of -32, so -40 becomes 216 and the shift grows by 256. The
    // period can differ from map_pixels (a text wraps by a scaled period), but the shift always
    // counts map pixels.
    if (!loops) return;
    const int32_t half = (screen - map_pixels) / 2;
    const double lower = half >= 0 ? -half : 0;
    for (int pass = 0; pass < 2; ++pass) {
        double move = 0;
        if (tested < lower) {
            move = period;
            shift += map_pixels;
        } else if (tested > screen) {
            move = -period;
            shift -= map_pixels;
        }
        if (move == 0) continue;
        tested += move;
        for (double* v : others) *v += move;
    }
}

// What every placement starts from: the target and start states with the zoom factor, the
// zoom pulse, the angle and opacity offsets and the pivot applied; the corners; the effects;
// the change's progress and the turn and zoom shown now.
struct Prepared {
    Prepared(const Picture& picture, const PictureView& shown_over)
        : p(picture), view(shown_over) {}
    const Picture& p;
    const PictureView& view;
    int32_t left = 0, total = 1;
    State target{}, start{};
    std::array<double, 4> cx{}, cy{}, scx{}, scy{};
    Effects e;
    double theta = 0;  // radians, shown now
    double zoom_x_now = 100, zoom_y_now = 100;
    bool static_angle = true;
};

Prepared Prepare(const Picture& p, const PictureView& view) {
    Prepared s(p, view);
    // Negative frames left count as 0 and the total is at least 1, so no interpolation divides by
    // zero.
    s.left = std::max(p.FramesLeft, 0);
    s.total = std::max(p.Frames, 1);
    // A fading-out picture stands at its targets: only its opacity changes.
    const bool fading_out = p.Erasing && !p.Erased;
    // Positions are truncated to whole pixels before any offset is added.
    s.target = {std::trunc(p.X), std::trunc(p.Y), p.ZoomX,     p.ZoomY,     p.Angle,
                p.Opacity,       p.Origin,        p.CellWidth, p.CellHeight};
    s.start = {std::trunc(fading_out ? p.X : p.StartX),
               std::trunc(fading_out ? p.Y : p.StartY),
               fading_out ? p.ZoomX : p.StartZoomX,
               fading_out ? p.ZoomY : p.StartZoomY,
               fading_out ? p.Angle : p.StartAngle,
               p.StartOpacity,
               p.StartOrigin,
               p.StartCellWidth,
               p.StartCellHeight};
    // A fading-out picture uses its target corners as its starts as well.
    const std::array<double, 4>& start_x = fading_out ? p.CornerX : p.StartCornerX;
    const std::array<double, 4>& start_y = fading_out ? p.CornerY : p.StartCornerY;
    for (size_t i = 0; i < 4; ++i) {
        s.cx[i] = std::trunc(p.CornerX[i]);
        s.cy[i] = std::trunc(p.CornerY[i]);
        s.scx[i] = std::trunc(start_x[i]);
        s.scy[i] = std::trunc(start_y[i]);
    }
    s.e = EvaluateEffects(p);
    State& target = s.target;
    State& start = s.start;
    if (p.ZoomFactorActive) {
        const double fx = p.ZoomFactor.Shown(0) / 100.0;
        const double fy = p.ZoomFactor.Shown(1) / 100.0;
        target.zoom_x *= fx;
        start.zoom_x *= fx;
        target.zoom_y *= fy;
        start.zoom_y *= fy;
    }
    // The pulse climbs from 0 to the period as the counter reaches the period, then falls back,
    // and is added to the zoom in percentage points. For example, ZoomPulseX 20, period 10 and
    // counter 5 give a pulse of 5 and 10 points of zoom.
    if (p.ZoomPulsePeriod != 0 && p.ZoomPulseCounter >= 0) {
        const int32_t pulse = p.ZoomPulsePeriod - std::abs(p.ZoomPulseCounter - p.ZoomPulsePeriod);
        const int32_t ax = p.ZoomPulseX * pulse / p.ZoomPulsePeriod;
        const int32_t ay = p.ZoomPulseY * pulse / p.ZoomPulsePeriod;
        target.zoom_x += ax;
        start.zoom_x += ax;
        target.zoom_y += ay;
        start.zoom_y += ay;
    }
    if (p.OffsetsActive) {
        const int32_t angle_offset = p.AngleOffset.Shown(0);
        const int32_t opacity_offset = p.OpacityOffset.Shown(0);
        target.angle += angle_offset;
        start.angle += angle_offset;
        target.opacity += opacity_offset;
        start.opacity += opacity_offset;
    }
    const int32_t angle_now = ValueShownNow(target.angle, start.angle, s.left, s.total);
    s.zoom_x_now = ValueShownNow(target.zoom_x, start.zoom_x, s.left, s.total);
    s.zoom_y_now = ValueShownNow(target.zoom_y, start.zoom_y, s.left, s.total);
    // The angle is in tenths of a degree, so 900 gives about π/2.
    s.theta = angle_now * kPi / 1800;
    // The pivot is turned by the angle shown now and scaled by the zoom shown now, then shifts
    // every position and corner by the same amount. For example, angle 0, zoom 100 and pivot (10,
    // 0) give dx 10.
    if (p.PivotActive) {
        const double ox = p.Pivot.Shown(0), oy = p.Pivot.Shown(1);
        const double dx = std::trunc(
            (ox * s.zoom_x_now * std::cos(s.theta) - oy * s.zoom_y_now * std::sin(s.theta)) / 100);
        const double dy = std::trunc(
            (ox * s.zoom_x_now * std::sin(s.theta) + oy * s.zoom_y_now * std::cos(s.theta)) / 100);
        target.x += dx;
        start.x += dx;
        target.y += dy;
        start.y += dy;
        for (size_t i = 0; i < 4; ++i) {
            s.cx[i] += dx;
            s.scx[i] += dx;
            s.cy[i] += dy;
            s.scy[i] += dy;
        }
    }
    // The angle counts as static only when target and start are equal and a whole number of turns.
    // A change from 0 to 3600 therefore still places the picture as turned.
    s.static_angle = target.angle == start.angle && target.angle % 3600 == 0;
    return s;
}

// The hit box of a turned picture, a text, or turned corners: the unturned box of the cell
// shown now, with the offset.
void TurnedHitBox(const Prepared& s, PictureGeometry& geo) {
    const State& target = s.target;
    const State& start = s.start;
    const BoxCorner tb =
        OriginBox(target.origin, target.x, target.y, target.cell_w * target.zoom_x / 100,
                  target.cell_h * target.zoom_y / 100);
    const BoxCorner sb =
        OriginBox(start.origin, start.x, start.y, start.cell_w * start.zoom_x / 100,
                  start.cell_h * start.zoom_y / 100);
    // The left and top are interpolated from the two unturned boxes, but the width and height use
    // the target cell with the zoom shown now.
    geo.screen_left = ValueShownNow(tb.left, sb.left, s.left, s.total) + s.e.dx;
    geo.screen_top = ValueShownNow(tb.top, sb.top, s.left, s.total) + s.e.dy;
    geo.screen_right = geo.screen_left + s.zoom_x_now * target.cell_w / 100;
    geo.screen_bottom = geo.screen_top + s.zoom_y_now * target.cell_h / 100;
}

// The point zoom and the offset of a value along x or y.
double PointZoomX(const Effects& e, double v) {
    // The value moves away from the point centre by the extra percentage, truncated in integer
    // arithmetic. For example, a 160, point 150 and v 200 give 200 + 40 × 50 / 100 = 220, before
    // dx is added.
    return std::trunc(v + double(int64_t(v - e.a) * (e.point - 100) / 100) + e.dx);
}
double PointZoomY(const Effects& e, double v) {
    return std::trunc(v + double(int64_t(v - e.b) * (e.point - 100) / 100) + e.dy);
}

// A box's map scroll and the wrap of a looping map: the box moves with its left and top edges.
void ScrollBox(const Prepared& s, double& l, double& t, double& r, double& b,
               PictureGeometry& geo) {
    const PictureView& view = s.view;
    l -= view.map_scroll_x / 4;
    r -= view.map_scroll_x / 4;
    t -= view.map_scroll_y / 4;
    b -= view.map_scroll_y / 4;
    // The right and bottom edges move with the left and top, so a wrapped box keeps its size.
    Wrap(l, view.map_width, view.map_width, view.screen_width, view.loops_horizontally,
         geo.loop_shift_x, {&r});
    Wrap(t, view.map_height, view.map_height, view.screen_height, view.loops_vertically,
         geo.loop_shift_y, {&b});
}

void StoreBox(PictureGeometry& geo, double l, double t, double r, double b) {
    geo.left = l, geo.top = t, geo.right = r, geo.bottom = b;
}

// An unturned box in screen pixels: scrolled with the map when the picture follows it, then
// zoomed with the window; the box drawn and the box hit are the same.
void PlaceAxisBox(const Prepared& s, double l, double t, double r, double b, PictureGeometry& geo) {
    // The scroll and the wrap come first and the point zoom after, on all four edges alike.
    if (s.p.FollowsScroll) ScrollBox(s, l, t, r, b, geo);
    l = PointZoomX(s.e, l);
    t = PointZoomY(s.e, t);
    r = PointZoomX(s.e, r);
    b = PointZoomY(s.e, b);
    StoreBox(geo, l, t, r, b);
    geo.screen_left = l, geo.screen_right = r, geo.screen_top = t, geo.screen_bottom = b;
}

// A string picture: its top-left corner in window pixels, turned about the box's centre.
void PlaceText(const Prepared& s, PictureGeometry& geo) {
    const int32_t scale = s.view.scale;
    // Turns the box's top-left about its centre by the angle shown now. With theta 0 the result is
    // the box's own left and top; for example, w 100 and h 20 give mx − 50 and my − 10.
    auto top_left = [&](const State& st) {
        const double w = st.cell_w * st.zoom_x / 100, h = st.cell_h * st.zoom_y / 100;
        const BoxCorner box = OriginBox(st.origin, st.x, st.y, w, h);
        const double mx = box.left + w / 2, my = box.top + h / 2;
        const double c = std::cos(s.theta), sn = std::sin(s.theta);
        return std::pair<double, double>{mx - (w / 2 * c - h / 2 * sn),
                                         my - (w / 2 * sn + h / 2 * c)};
    };
    const auto [tx, ty] = top_left(s.target);
    const auto [sx, sy] = top_left(s.start);
    // The origin is in window pixels, so the scroll is scaled as well and the wrap period is the
    // map width times the scale. The shift still counts map pixels.
    float origin_x = float(ValueShownNow(tx, sx, s.left, s.total) * scale);
    float origin_y = float(ValueShownNow(ty, sy, s.left, s.total) * scale);
    if (s.p.FollowsScroll) {
        const PictureView& view = s.view;
        origin_x -= float(view.map_scroll_x * scale / 4);
        origin_y -= float(view.map_scroll_y * scale / 4);
        double ox = origin_x, oy = origin_y;
        Wrap(ox, double(view.map_width) * scale, view.map_width, view.screen_width,
             view.loops_horizontally, geo.loop_shift_x, {});
        Wrap(oy, double(view.map_height) * scale, view.map_height, view.screen_height,
             view.loops_vertically, geo.loop_shift_y, {});
        origin_x = float(ox);
        origin_y = float(oy);
    }
    const Effects& e = s.e;
    // The point zoom works here in window pixels, with the centre and the offset scaled to match.
    geo.text_x = float((origin_x - e.a * scale) * (e.point - 100) / 100 + origin_x + scale * e.dx);
    geo.text_y = float((origin_y - e.b * scale) * (e.point - 100) / 100 + origin_y + scale * e.dy);
    TurnedHitBox(s, geo);
}

// A shape or a 3 x 3 frame in its box, the box's edges truncated with the bias.
void PlaceShape(const Prepared& s, PictureGeometry& geo) {
    const Picture& p = s.p;
    const State& target = s.target;
    const State& start = s.start;
    const BoxCorner tb =
        OriginBox(target.origin, target.x, target.y, p.DivisionsX * target.zoom_x / 100,
                  p.DivisionsY * target.zoom_y / 100);
    const BoxCorner sb =
        OriginBox(start.origin, start.x, start.y, p.DivisionsX * start.zoom_x / 100,
                  p.DivisionsY * start.zoom_y / 100);
    const double w = s.zoom_x_now * p.DivisionsX / 100, h = s.zoom_y_now * p.DivisionsY / 100;
    double l = std::trunc(ValueShownNow(tb.left + kBias, sb.left + kBias, s.left, s.total)) - kBias;
    double t = std::trunc(ValueShownNow(tb.top + kBias, sb.top + kBias, s.left, s.total)) - kBias;
    const int32_t o = target.origin;
    const double x_now =
        std::trunc(ValueShownNow(target.x + kBias, start.x + kBias, s.left, s.total)) - kBias;
    const double y_now =
        std::trunc(ValueShownNow(target.y + kBias, start.y + kBias, s.left, s.total)) - kBias;
    double r = 0, b = 0;
    // Origins 3 and 4 place x on the right edge, so the right edge is the position now. Otherwise
    // it is left plus width, rounded by 0.5 for origins 0 and 2; for example, l 10 and w 20.6 with
    // origin 0 give trunc(31.1) = 31.
    if (o == 3 || o == 4)
        r = x_now;
    else
        r = std::trunc(l + w + ((o == 0 || o == 2) ? 0.5 : 0) + kBias) - kBias;
    // Origins 2, 4 and 6 place y on the bottom edge. Otherwise the bottom is top plus height, with
    // 0.5 added only for origin 0.
    if (o == 2 || o == 4 || o == 6)
        b = y_now;
    else
        b = std::trunc(t + h + (o == 0 ? 0.5 : 0) + kBias) - kBias;
    // For a negative ShapeType the edges are put in order. For other shapes a negative zoom can
    // leave left greater than right.
    if (p.ShapeType < 0) {
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
    }
    PlaceAxisBox(s, l, t, r, b, geo);
}

// An image by its four corners, turned and zoomed about their mean.
void PlaceCorners(const Prepared& s, PictureGeometry& geo) {
    const PictureView& view = s.view;
    std::array<double, 4>& qx = geo.quad_x;
    std::array<double, 4>& qy = geo.quad_y;
    for (size_t i = 0; i < 4; ++i) {
        // The corners are cast to whole pixels before they are interpolated.
        qx[i] = ValueShownNow(int32_t(s.cx[i]), int32_t(s.scx[i]), s.left, s.total);
        qy[i] = ValueShownNow(int32_t(s.cy[i]), int32_t(s.scy[i]), s.left, s.total);
    }
    // Each corner is turned by theta and then zoomed about the truncated mean, with a truncation
    // after each step.
    const double mx = std::trunc((qx[0] + qx[1] + qx[2] + qx[3]) / 4);
    const double my = std::trunc((qy[0] + qy[1] + qy[2] + qy[3]) / 4);
    const double c = std::cos(s.theta), sn = std::sin(s.theta);
    for (size_t i = 0; i < 4; ++i) {
        const double x1 = std::trunc(mx + c * (qx[i] - mx) - sn * (qy[i] - my));
        const double y1 = std::trunc(my + sn * (qx[i] - mx) + c * (qy[i] - my));
        qx[i] = std::trunc((x1 - mx) * s.zoom_x_now / 100 + mx);
        qy[i] = std::trunc((y1 - my) * s.zoom_y_now / 100 + my);
    }
    if (s.p.FollowsScroll) {
        for (size_t i = 0; i < 4; ++i) {
            qx[i] -= view.map_scroll_x / 4;
            qy[i] -= view.map_scroll_y / 4;
        }
    }
    for (size_t i = 0; i < 4; ++i) {
        qx[i] = PointZoomX(s.e, qx[i]);
        qy[i] = PointZoomY(s.e, qy[i]);
    }
    // The four corners are scrolled before the point zoom and wrapped after it by their mean, so
    // they always shift together.
    if (s.p.FollowsScroll) {
        // The corners wrap together, by their mean.
        double mean_x = std::trunc((qx[0] + qx[1] + qx[2] + qx[3]) / 4);
        double mean_y = std::trunc((qy[0] + qy[1] + qy[2] + qy[3]) / 4);
        Wrap(mean_x, view.map_width, view.map_width, view.screen_width, view.loops_horizontally,
             geo.loop_shift_x, {&qx[0], &qx[1], &qx[2], &qx[3]});
        Wrap(mean_y, view.map_height, view.map_height, view.screen_height, view.loops_vertically,
             geo.loop_shift_y, {&qy[0], &qy[1], &qy[2], &qy[3]});
    }
    geo.has_screen_corners = true;
    geo.screen_corner_x = {qx[0], qx[2], qx[1], qx[3]};
    geo.screen_corner_y = {qy[0], qy[1], qy[2], qy[3]};
    if (!s.static_angle) {
        TurnedHitBox(s, geo);
    } else {
        // Unturned corners get all four hit-box edges at -10000.
        geo.screen_left = geo.screen_right = geo.screen_top = geo.screen_bottom = -10000;
    }
}

// An unturned image stretched over its box; each state's offset from its position is truncated
// on its own.
void PlaceStatic(const Prepared& s, PictureGeometry& geo) {
    auto edges = [](const State& st) {
        const double w = st.cell_w * st.zoom_x / 100, h = st.cell_h * st.zoom_y / 100;
        const BoxCorner box = OriginBox(st.origin, 0, 0, w, h);
        // The origin offset is truncated separately from the position.
        return std::pair<double, double>{st.x + std::trunc(box.left), st.y + std::trunc(box.top)};
    };
    const State& target = s.target;
    const State& start = s.start;
    const auto [tl, tt] = edges(target);
    const auto [sl, st] = edges(start);
    // The interpolation is integer after the difference: tl 0, sl 100, 3 frames left of 10 gives
    // 30.
    double l = tl + double(int64_t(sl - tl) * s.left / s.total);
    double t = tt + double(int64_t(st - tt) * s.left / s.total);
    const float k = float(s.left) / float(s.total);
    const float zx = float(target.zoom_x) + (float(start.zoom_x) - float(target.zoom_x)) * k;
    const float zy = float(target.zoom_y) + (float(start.zoom_y) - float(target.zoom_y)) * k;
    // The zoom is interpolated as a float, and the width it gives is truncated.
    double r = l + std::trunc(zx * target.cell_w / 100);
    double b = t + std::trunc(zy * target.cell_h / 100);
    PlaceAxisBox(s, l, t, r, b, geo);
}

// A turned image about its centre, which left and top hold.
void PlaceRotated(const Prepared& s, PictureGeometry& geo) {
    const State& target = s.target;
    auto centre = [&](const State& st) {
        const double w = st.cell_w * st.zoom_x / 100, h = st.cell_h * st.zoom_y / 100;
        const BoxCorner box = OriginBox(st.origin, st.x + kBias, st.y + kBias, w, h);
        return std::pair<double, double>{box.left + w / 2, box.top + h / 2};
    };
    const auto [tcx, tcy] = centre(target);
    const auto [scx, scy] = centre(s.start);
    double l = std::trunc(ValueShownNow(tcx, scx, s.left, s.total)) - kBias;
    double t = std::trunc(ValueShownNow(tcy, scy, s.left, s.total)) - kBias;
    // Below data version 230, origins 5 and 6 shift the centre right by half the width and up by
    // half the height.
    if (s.view.data_version < 230 && (target.origin == 5 || target.origin == 6)) {
        l += target.cell_w * target.zoom_x / 100 / 2;
        t -= target.cell_h * target.zoom_y / 100 / 2;
    }
    double r = 0, b = 0;
    // The rotated box has no right or bottom, so r and b only go through the scroll and the wrap
    // and stay at zero otherwise.
    if (s.p.FollowsScroll) ScrollBox(s, l, t, r, b, geo);
    // The point zoom moves only the centre; the right and bottom are stored unzoomed.
    StoreBox(geo, PointZoomX(s.e, l), PointZoomY(s.e, t), r, b);
    TurnedHitBox(s, geo);
}

// Whether and how strongly the placed picture is drawn: its cell, the opacity and brightness
// of each pass, the software renderer's edges, a turned image's and a text's scale.
void Finish(const Prepared& s, PictureGeometry& geo) {
    const Picture& p = s.p;
    const PictureView& view = s.view;
    const State& target = s.target;
    const State& start = s.start;
    const Effects& e = s.e;
    const int32_t left = s.left, total = s.total;
    int32_t pattern = 0;
    // An image needs a pattern. It is the animation pattern while AnimStepFrames is above 0,
    // capped at the cell count. With a pattern below 1 or no cells, the function returns before
    // `visible` is set.
    if (!p.IsStringPicture && !p.IsShapePicture) {
        pattern = p.AnimStepFrames > 0 ? p.AnimPattern : p.Pattern;
        pattern = std::min(pattern, int32_t(p.Cells.size()));
        if (pattern < 1) return;
    }
    const int32_t opacity_now = ValueShownNow(target.opacity, start.opacity, left, total);
    if (opacity_now < 1) return;
    if (view.software_mode) {
        geo.left = std::clamp(geo.left, -20000.0, 20000.0);
        geo.right = std::clamp(geo.right, -20000.0, 20000.0);
        geo.top = std::clamp(geo.top, -16000.0, 16000.0);
        geo.bottom = std::clamp(geo.bottom, -16000.0, 16000.0);
    }
    // Only a static placement is culled. The screen size is divided by the window scale to compare
    // in game pixels, and the top edge is allowed 10 pixels above the screen.
    if (geo.placement == PicturePlacement::kStatic) {
        const int32_t scale = view.scale;
        if (std::min(geo.left, geo.right) > view.screen_width / scale ||
            std::min(geo.top, geo.bottom) > view.screen_height / scale ||
            std::max(geo.left, geo.right) < 0 || std::max(geo.top, geo.bottom) < -10)
            return;
    }
    const bool fading_out = p.Erasing && !p.Erased;
    geo.visible = true;
    geo.pattern = pattern;
    geo.opacity = int32_t(target.opacity + double(start.opacity - target.opacity) * left / total);
    // A fading-out picture's opacity falls from its target to 0 as the frames run out; for
    // example, target 255 with 5 of 10 frames left gives 127.
    if (fading_out) geo.opacity = int32_t(double(left) * target.opacity / total);
    const int32_t colour_now[3] = {ValueShownNow(p.Red, p.StartRed, left, total),
                                   ValueShownNow(p.Green, p.StartGreen, left, total),
                                   ValueShownNow(p.Blue, p.StartBlue, left, total)};
    const int32_t targets[3] = {p.Red, p.Green, p.Blue};
    const int32_t starts[3] = {p.StartRed, p.StartGreen, p.StartBlue};
    for (int c = 0; c < 3; ++c) {
        // The first pass's brightness is 255 plus the colour, capped at 255, and the additive pass
        // takes the colour's positive part. For example, a colour of -50 gives 205 and 0.
        geo.brightness[size_t(c)] = std::min(255, colour_now[c] + 255 + e.colour[c]);
        geo.additive_brightness[size_t(c)] = std::max(0, colour_now[c] + e.colour[c]);
        // The additive pass is turned on when any channel's target or start, with the effects, is
        // above 0.
        if (targets[c] + e.colour[c] > 0 || starts[c] + e.colour[c] > 0) geo.additive = true;
    }
    geo.additive_opacity =
        fading_out ? int32_t(double(left) * target.opacity / total) : opacity_now;

    const int32_t scale = view.scale;
    // The zoom shown now, the window scale and the point percentage multiply together: zoom 200,
    // scale 2 and point 100 give 4.
    geo.zoom_scale_x = s.zoom_x_now * 0.01 * scale * e.point / 100;
    geo.zoom_scale_y = s.zoom_y_now * 0.01 * scale * e.point / 100;
    geo.centre_x = target.cell_w / 2;
    geo.centre_y = target.cell_h / 2;
    // The single old zoom takes the x zoom unless it is 100, in which case it takes the y zoom.
    const double tz = (target.zoom_x != 100 ? target.zoom_x : target.zoom_y);
    const double sz = (start.zoom_x != 100 ? start.zoom_x : start.zoom_y);
    geo.old_zoom = ValueShownNow(tz * e.point / 100, sz * e.point / 100, left, total);
    double text_zx = s.zoom_x_now, text_zy = s.zoom_y_now;
    geo.text_angle = s.theta;
    // A fading-out text keeps its target zoom and angle.
    if (fading_out) {
        text_zx = target.zoom_x;
        text_zy = target.zoom_y;
        geo.text_angle = target.angle * kPi / 1800;
    }
    geo.text_scale_x = text_zx * 0.01 * e.point / 100;
    geo.text_scale_y = text_zy * 0.01 * e.point / 100;
}

// A shape wins over a string, and a string wins over corners; only a plain image is static or
// rotated.
PicturePlacement PlacementOf(const Picture& p, bool static_angle) {
    using enum PicturePlacement;
    if (p.IsShapePicture) return kShape;
    if (p.IsStringPicture) return kText;
    if (p.CornerMode) return kCorners;
    return static_angle ? kStatic : kRotated;
}

}  // namespace

// The opacity offset is added to both ends. There is no fade-out case and no clamp, unlike Finish.
int32_t PictureOpacityNow(const Picture& p) {
    const int32_t offset = p.OffsetsActive ? p.OpacityOffset.Shown(0) : 0;
    return ValueShownNow(p.Opacity + offset, p.StartOpacity + offset, std::max(p.FramesLeft, 0),
                         std::max(p.Frames, 1));
}

// The angle and zooms are stored before placement, and Finish runs last. The placement's box and
// hit box are filled even when Finish returns early and leaves the picture unseen.
PictureGeometry ComputePictureGeometry(const Picture& p, const PictureView& view) {
    const Prepared s = Prepare(p, view);
    PictureGeometry geo;
    geo.placement = PlacementOf(p, s.static_angle);
    geo.follows_scroll = p.FollowsScroll != 0;
    geo.angle = s.theta;
    geo.zoom_x = s.zoom_x_now;
    geo.zoom_y = s.zoom_y_now;
    switch (geo.placement) {
        case PicturePlacement::kText:
            PlaceText(s, geo);
            break;
        case PicturePlacement::kShape:
            PlaceShape(s, geo);
            break;
        case PicturePlacement::kCorners:
            PlaceCorners(s, geo);
            break;
        case PicturePlacement::kStatic:
            PlaceStatic(s, geo);
            break;
        case PicturePlacement::kRotated:
            PlaceRotated(s, geo);
            break;
    }
    Finish(s, geo);
    return geo;
}
