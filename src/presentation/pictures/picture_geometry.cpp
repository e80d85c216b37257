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

int32_t Lerp(int32_t target, int32_t start, int32_t left, int32_t total) {
    return target + (start - target) * left / total;
}
double LerpD(double target, double start, double left, double total) {
    return target + (start - target) * left / total;
}

// The picture's unrotated box for a state: left and top of the origin table.
struct BoxCorner {
    double left, top;
};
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
    if (p.FlashLeft >= 1) {
        for (int c = 0; c < 3; ++c)
            e.colour[c] = int32_t(2.55 * (Channel(p.FlashColor, shifts[c]) - 100) * 2 *
                                  p.FlashLeft / std::max(p.FlashFrames, 1));
    }
    if (p.PulseLeft >= 1) {
        const int32_t half = p.PulseFrames / 2;
        if (half > 0) {
            const double weight = double(half - std::abs(p.PulseLeft - half)) / half;
            for (int c = 0; c < 3; ++c)
                e.colour[c] += int32_t(2.55 * (Channel(p.PulseColor, shifts[c]) - 100) * weight);
        }
    }
    for (int c = 0; c < 3; ++c)
        e.colour[c] = int32_t(e.colour[c] + 2.55 * (ShownChannel(p.Tint, shifts[c]) - 100) * 2);
    if (p.CyclePeriod >= 1 && (p.CycleMode == 0 || p.CycleMode == 1)) {
        const double phase = p.CycleMode == 0 ? std::abs(p.CycleCounter - p.CyclePeriod)
                                              : double(p.CyclePeriod - p.CycleCounter);
        for (int c = 0; c < 3; ++c)
            e.colour[c] = int32_t(e.colour[c] + 2.55 * (Channel(p.CycleColor, shifts[c]) - 100) *
                                                    2 * phase / p.CyclePeriod);
    }
    e.dx = p.Offset.Shown(0);
    e.dy = p.Offset.Shown(1);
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

// The placement's values, stored in the geometry however far the picture is drawn.
PictureGeometry& Placed(PictureGeometry& geo, PicturePlacement kind, double l, double t, double r,
                        double b, const double (&qx)[4], const double (&qy)[4], float origin_x,
                        float origin_y, double theta, double zoom_x, double zoom_y) {
    geo.placement = kind;
    geo.left = l, geo.top = t, geo.right = r, geo.bottom = b;
    std::copy(qx, qx + 4, geo.quad_x.begin());
    std::copy(qy, qy + 4, geo.quad_y.begin());
    geo.text_x = origin_x, geo.text_y = origin_y;
    geo.angle = theta;
    geo.zoom_x = zoom_x, geo.zoom_y = zoom_y;
    return geo;
}

}  // namespace

PictureGeometry ComputePictureGeometry(const Picture& p, const PictureView& view) {
    const int32_t left = std::max(p.FramesLeft, 0), total = p.Frames;
    const int32_t scale = view.scale;
    const bool fading_out = p.Erasing && !p.Erased;
    PictureGeometry geo;

    State target{std::trunc(p.X), std::trunc(p.Y), p.ZoomX,     p.ZoomY,     p.Angle,
                 p.Opacity,       p.Origin,        p.CellWidth, p.CellHeight};
    State start{std::trunc(p.StartX), std::trunc(p.StartY), p.StartZoomX,
                p.StartZoomY,         p.StartAngle,         p.StartOpacity,
                p.StartOrigin,        p.StartCellWidth,     p.StartCellHeight};
    std::array<double, 4> cx{}, cy{}, scx{}, scy{};
    for (size_t i = 0; i < 4; ++i) {
        cx[i] = std::trunc(p.CornerX[i]);
        cy[i] = std::trunc(p.CornerY[i]);
        scx[i] = std::trunc(p.StartCornerX[i]);
        scy[i] = std::trunc(p.StartCornerY[i]);
    }

    const Effects e = EvaluateEffects(p);
    if (p.ZoomFactorActive) {
        const double fx = p.ZoomFactor.Shown(0) / 100.0;
        const double fy = p.ZoomFactor.Shown(1) / 100.0;
        target.zoom_x *= fx;
        start.zoom_x *= fx;
        target.zoom_y *= fy;
        start.zoom_y *= fy;
    }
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
    const int32_t angle_now = Lerp(target.angle, start.angle, left, total);
    const double zoom_x_now = LerpD(target.zoom_x, start.zoom_x, left, total);
    const double zoom_y_now = LerpD(target.zoom_y, start.zoom_y, left, total);
    if (p.PivotActive) {
        const double theta = angle_now * kPi / 1800;
        const double ox = p.Pivot.Shown(0), oy = p.Pivot.Shown(1);
        const double dx = std::trunc(
            (ox * zoom_x_now * std::cos(theta) - oy * zoom_y_now * std::sin(theta)) / 100);
        const double dy = std::trunc(
            (ox * zoom_x_now * std::sin(theta) + oy * zoom_y_now * std::cos(theta)) / 100);
        target.x += dx;
        start.x += dx;
        target.y += dy;
        start.y += dy;
        for (size_t i = 0; i < 4; ++i) {
            cx[i] += dx;
            scx[i] += dx;
            cy[i] += dy;
            scy[i] += dy;
        }
    }

    const bool static_angle = target.angle == start.angle && target.angle % 3600 == 0;
    using enum PicturePlacement;
    PicturePlacement kind;
    if (p.IsShapePicture)
        kind = kShape;
    else if (p.IsStringPicture)
        kind = kText;
    else if (p.CornerMode)
        kind = kCorners;
    else if (static_angle)
        kind = kStatic;
    else
        kind = kRotated;

    const double theta = angle_now * kPi / 1800;
    double l = 0, r = 0, t = 0, b = 0;  // box edges, or the centre in l and t
    double qx[4] = {}, qy[4] = {};      // four-point corners, slots tl, tr, bl, br
    float origin_x = 0, origin_y = 0;   // a text's top-left in screen pixels
    switch (kind) {
        case kText: {
            auto top_left = [&](const State& s) {
                const double w = s.cell_w * s.zoom_x / 100, h = s.cell_h * s.zoom_y / 100;
                const BoxCorner box = OriginBox(s.origin, s.x, s.y, w, h);
                const double mx = box.left + w / 2, my = box.top + h / 2;
                const double c = std::cos(theta), sn = std::sin(theta);
                return std::pair<double, double>{mx - (w / 2 * c - h / 2 * sn),
                                                 my - (w / 2 * sn + h / 2 * c)};
            };
            const auto [tx, ty] = top_left(target);
            const auto [sx, sy] = top_left(start);
            origin_x = float(LerpD(tx, sx, left, total) * scale);
            origin_y = float(LerpD(ty, sy, left, total) * scale);
            break;
        }
        case kShape: {
            const BoxCorner tb =
                OriginBox(target.origin, target.x, target.y, p.DivisionsX * target.zoom_x / 100,
                          p.DivisionsY * target.zoom_y / 100);
            const BoxCorner sb =
                OriginBox(start.origin, start.x, start.y, p.DivisionsX * start.zoom_x / 100,
                          p.DivisionsY * start.zoom_y / 100);
            const double w = zoom_x_now * p.DivisionsX / 100, h = zoom_y_now * p.DivisionsY / 100;
            l = std::trunc(LerpD(tb.left + kBias, sb.left + kBias, left, total)) - kBias;
            t = std::trunc(LerpD(tb.top + kBias, sb.top + kBias, left, total)) - kBias;
            const int32_t o = target.origin;
            const double x_now =
                std::trunc(LerpD(target.x + kBias, start.x + kBias, left, total)) - kBias;
            const double y_now =
                std::trunc(LerpD(target.y + kBias, start.y + kBias, left, total)) - kBias;
            if (o == 3 || o == 4)
                r = x_now;
            else
                r = std::trunc(l + w + ((o == 0 || o == 2) ? 0.5 : 0) + kBias) - kBias;
            if (o == 2 || o == 4 || o == 6)
                b = y_now;
            else
                b = std::trunc(t + h + (o == 0 ? 0.5 : 0) + kBias) - kBias;
            if (p.ShapeType < 0) {
                if (l > r) std::swap(l, r);
                if (t > b) std::swap(t, b);
            }
            break;
        }
        case kCorners: {
            for (size_t i = 0; i < 4; ++i) {
                qx[i] = Lerp(int32_t(cx[i]), int32_t(scx[i]), left, total);
                qy[i] = Lerp(int32_t(cy[i]), int32_t(scy[i]), left, total);
            }
            const double mx = std::trunc((qx[0] + qx[1] + qx[2] + qx[3]) / 4);
            const double my = std::trunc((qy[0] + qy[1] + qy[2] + qy[3]) / 4);
            const double c = std::cos(theta), sn = std::sin(theta);
            for (size_t i = 0; i < 4; ++i) {
                const double x1 = std::trunc(mx + c * (qx[i] - mx) - sn * (qy[i] - my));
                const double y1 = std::trunc(my + sn * (qx[i] - mx) + c * (qy[i] - my));
                qx[i] = std::trunc((x1 - mx) * zoom_x_now / 100 + mx);
                qy[i] = std::trunc((y1 - my) * zoom_y_now / 100 + my);
            }
            break;
        }
        case kStatic: {
            // Each state's offset from its position is truncated on its own.
            auto edges = [](const State& s) {
                const double w = s.cell_w * s.zoom_x / 100, h = s.cell_h * s.zoom_y / 100;
                const BoxCorner box = OriginBox(s.origin, 0, 0, w, h);
                return std::pair<double, double>{s.x + std::trunc(box.left),
                                                 s.y + std::trunc(box.top)};
            };
            const auto [tl, tt] = edges(target);
            const auto [sl, st] = edges(start);
            l = tl + double(int64_t(sl - tl) * left / total);
            t = tt + double(int64_t(st - tt) * left / total);
            const float k = float(left) / float(total);
            const float zx =
                float(target.zoom_x) + (float(start.zoom_x) - float(target.zoom_x)) * k;
            const float zy =
                float(target.zoom_y) + (float(start.zoom_y) - float(target.zoom_y)) * k;
            r = l + std::trunc(zx * target.cell_w / 100);
            b = t + std::trunc(zy * target.cell_h / 100);
            break;
        }
        case kRotated: {
            auto centre = [&](const State& s) {
                const double w = s.cell_w * s.zoom_x / 100, h = s.cell_h * s.zoom_y / 100;
                const BoxCorner box = OriginBox(s.origin, s.x + kBias, s.y + kBias, w, h);
                return std::pair<double, double>{box.left + w / 2, box.top + h / 2};
            };
            const auto [tcx, tcy] = centre(target);
            const auto [scx2, scy2] = centre(start);
            l = std::trunc(LerpD(tcx, scx2, left, total)) - kBias;
            t = std::trunc(LerpD(tcy, scy2, left, total)) - kBias;
            if (view.data_version < 230 && (target.origin == 5 || target.origin == 6)) {
                l += target.cell_w * target.zoom_x / 100 / 2;
                t -= target.cell_h * target.zoom_y / 100 / 2;
            }
            break;
        }
    }

    geo.follows_scroll = p.FollowsScroll != 0;
    const int32_t map_w = view.map_width, map_h = view.map_height;
    if (p.FollowsScroll) {
        const int32_t sx = view.map_scroll_x / 4, sy = view.map_scroll_y / 4;
        if (kind == kText) {
            origin_x -= float(view.map_scroll_x * scale / 4);
            origin_y -= float(view.map_scroll_y * scale / 4);
            double ox = origin_x, oy = origin_y;
            Wrap(ox, double(map_w) * scale, map_w, view.screen_width, view.loops_horizontally,
                 geo.loop_shift_x, {});
            Wrap(oy, double(map_h) * scale, map_h, view.screen_height, view.loops_vertically,
                 geo.loop_shift_y, {});
            origin_x = float(ox);
            origin_y = float(oy);
        } else if (kind == kCorners) {
            for (size_t i = 0; i < 4; ++i) {
                qx[i] -= sx;
                qy[i] -= sy;
            }
        } else {
            l -= sx;
            r -= sx;
            t -= sy;
            b -= sy;
            Wrap(l, map_w, map_w, view.screen_width, view.loops_horizontally, geo.loop_shift_x,
                 {&r});
            Wrap(t, map_h, map_h, view.screen_height, view.loops_vertically, geo.loop_shift_y,
                 {&b});
        }
    }
    // Point zoom and offset.
    if (kind == kText) {
        origin_x =
            float((origin_x - e.a * scale) * (e.point - 100) / 100 + origin_x + scale * e.dx);
        origin_y =
            float((origin_y - e.b * scale) * (e.point - 100) / 100 + origin_y + scale * e.dy);
    } else {
        auto zx = [&](double v) {
            return std::trunc(v + double(int64_t(v - e.a) * (e.point - 100) / 100) + e.dx);
        };
        auto zy = [&](double v) {
            return std::trunc(v + double(int64_t(v - e.b) * (e.point - 100) / 100) + e.dy);
        };
        if (kind == kCorners) {
            for (size_t i = 0; i < 4; ++i) {
                qx[i] = zx(qx[i]);
                qy[i] = zy(qy[i]);
            }
        } else {
            l = zx(l);
            t = zy(t);
            if (kind != kRotated) {
                r = zx(r);
                b = zy(b);
            }
        }
    }
    if (kind == kCorners && p.FollowsScroll) {
        double mean_x = std::trunc((qx[0] + qx[1] + qx[2] + qx[3]) / 4);
        double mean_y = std::trunc((qy[0] + qy[1] + qy[2] + qy[3]) / 4);
        Wrap(mean_x, map_w, map_w, view.screen_width, view.loops_horizontally, geo.loop_shift_x,
             {&qx[0], &qx[1], &qx[2], &qx[3]});
        Wrap(mean_y, map_h, map_h, view.screen_height, view.loops_vertically, geo.loop_shift_y,
             {&qy[0], &qy[1], &qy[2], &qy[3]});
    }

    // Hit values.
    if (kind == kCorners) {
        geo.has_screen_corners = true;
        geo.screen_corner_x = {qx[0], qx[2], qx[1], qx[3]};
        geo.screen_corner_y = {qy[0], qy[1], qy[2], qy[3]};
    }
    if (kind == kText || kind == kRotated || (kind == kCorners && !static_angle)) {
        const BoxCorner tb =
            OriginBox(target.origin, target.x, target.y, target.cell_w * target.zoom_x / 100,
                      target.cell_h * target.zoom_y / 100);
        const BoxCorner sb =
            OriginBox(start.origin, start.x, start.y, start.cell_w * start.zoom_x / 100,
                      start.cell_h * start.zoom_y / 100);
        geo.screen_left = LerpD(tb.left, sb.left, left, total) + e.dx;
        geo.screen_top = LerpD(tb.top, sb.top, left, total) + e.dy;
        geo.screen_right = geo.screen_left + zoom_x_now * target.cell_w / 100;
        geo.screen_bottom = geo.screen_top + zoom_y_now * target.cell_h / 100;
    } else if (kind == kCorners) {
        geo.screen_left = geo.screen_right = geo.screen_top = geo.screen_bottom = -10000;
    } else {
        geo.screen_left = l;
        geo.screen_right = r;
        geo.screen_top = t;
        geo.screen_bottom = b;
    }

    int32_t pattern = 0;
    if (!p.IsStringPicture && !p.IsShapePicture) {
        pattern = p.AnimStepFrames > 0 ? p.AnimPattern : p.Pattern;
        pattern = std::min(pattern, int32_t(p.Cells.size()));
        if (pattern < 1)
            return Placed(geo, kind, l, t, r, b, qx, qy, origin_x, origin_y, theta, zoom_x_now,
                          zoom_y_now);
    }
    const int32_t opacity_now = Lerp(target.opacity, start.opacity, left, total);
    if (opacity_now < 1)
        return Placed(geo, kind, l, t, r, b, qx, qy, origin_x, origin_y, theta, zoom_x_now,
                      zoom_y_now);
    if (view.software_mode) {
        l = std::clamp(l, -20000.0, 20000.0);
        r = std::clamp(r, -20000.0, 20000.0);
        t = std::clamp(t, -16000.0, 16000.0);
        b = std::clamp(b, -16000.0, 16000.0);
    }
    if (kind == kStatic) {
        if (std::min(l, r) > view.screen_width / scale ||
            std::min(t, b) > view.screen_height / scale || std::max(l, r) < 0 ||
            std::max(t, b) < -10)
            return Placed(geo, kind, l, t, r, b, qx, qy, origin_x, origin_y, theta, zoom_x_now,
                          zoom_y_now);
    }
    Placed(geo, kind, l, t, r, b, qx, qy, origin_x, origin_y, theta, zoom_x_now, zoom_y_now);
    geo.visible = true;
    geo.pattern = pattern;
    geo.opacity = int32_t(target.opacity + double(start.opacity - target.opacity) * left / total);
    if (fading_out) geo.opacity = int32_t(double(left) * target.opacity / total);
    const int32_t colour_now[3] = {Lerp(p.Red, p.StartRed, left, total),
                                   Lerp(p.Green, p.StartGreen, left, total),
                                   Lerp(p.Blue, p.StartBlue, left, total)};
    const int32_t targets[3] = {p.Red, p.Green, p.Blue};
    const int32_t starts[3] = {p.StartRed, p.StartGreen, p.StartBlue};
    for (int c = 0; c < 3; ++c) {
        geo.brightness[size_t(c)] = std::min(255, colour_now[c] + 255 + e.colour[c]);
        geo.additive_brightness[size_t(c)] = std::max(0, colour_now[c] + e.colour[c]);
        if (targets[c] + e.colour[c] > 0 || starts[c] + e.colour[c] > 0) geo.additive = true;
    }
    geo.additive_opacity =
        fading_out ? int32_t(double(left) * target.opacity / total) : opacity_now;

    geo.zoom_scale_x = zoom_x_now * 0.01 * scale * e.point / 100;
    geo.zoom_scale_y = zoom_y_now * 0.01 * scale * e.point / 100;
    geo.centre_x = target.cell_w / 2;
    geo.centre_y = target.cell_h / 2;
    const double tz = (target.zoom_x != 100 ? target.zoom_x : target.zoom_y);
    const double sz = (start.zoom_x != 100 ? start.zoom_x : start.zoom_y);
    geo.old_zoom = LerpD(tz * e.point / 100, sz * e.point / 100, left, total);
    double text_zx = zoom_x_now, text_zy = zoom_y_now;
    geo.text_angle = theta;
    if (fading_out) {
        text_zx = target.zoom_x;
        text_zy = target.zoom_y;
        geo.text_angle = target.angle * kPi / 1800;
    }
    geo.text_scale_x = text_zx * 0.01 * e.point / 100;
    geo.text_scale_y = text_zy * 0.01 * e.point / 100;
    return geo;
}
