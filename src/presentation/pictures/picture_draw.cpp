#include "presentation/pictures/picture_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "map/current_map/game_current_map.h"
#include "presentation/pictures/picture_changes.h"
#include "presentation/pictures/picture_image.h"
#include "presentation/services/presentation_services.h"

namespace {

constexpr double kPi = 3.1415926535;
// Positions are interpolated and truncated with this bias, so that truncation rounds down
// rather than toward zero for the positions a screen can show.
constexpr double kBias = 10000;

constexpr kit::BlendMode kPictureBlendModes[] = {
    kit::BlendMode::kAlpha, kit::BlendMode::kAdd, kit::BlendMode::kSubtract,
    kit::BlendMode::kMultiplyAlpha, kit::BlendMode::kInvertedSource};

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
    if (p.flashLeft >= 1) {
        for (int c = 0; c < 3; ++c)
            e.colour[c] = int32_t(2.55 * (Channel(p.flashColor, shifts[c]) - 100) * 2 *
                                  p.flashLeft / std::max(p.flashFrames, 1));
    }
    if (p.pulseLeft >= 1) {
        const int32_t half = p.pulseFrames / 2;
        if (half > 0) {
            const double weight = double(half - std::abs(p.pulseLeft - half)) / half;
            for (int c = 0; c < 3; ++c)
                e.colour[c] += int32_t(2.55 * (Channel(p.pulseColor, shifts[c]) - 100) * weight);
        }
    }
    for (int c = 0; c < 3; ++c)
        e.colour[c] = int32_t(e.colour[c] + 2.55 * (ShownChannel(p.tint, shifts[c]) - 100) * 2);
    if (p.cyclePeriod >= 1 && (p.cycleMode == 0 || p.cycleMode == 1)) {
        const double phase = p.cycleMode == 0 ? std::abs(p.cycleCounter - p.cyclePeriod)
                                              : double(p.cyclePeriod - p.cycleCounter);
        for (int c = 0; c < 3; ++c)
            e.colour[c] = int32_t(e.colour[c] + 2.55 * (Channel(p.cycleColor, shifts[c]) - 100) *
                                                    2 * phase / p.cyclePeriod);
    }
    e.dx = p.offset.Shown(0);
    e.dy = p.offset.Shown(1);
    if (p.shakeCount >= 1 && p.shakePeriod != 0) {
        const int32_t sign = p.shakeCount % 2 == 1 ? 1 : -1;
        auto shake = [&](int32_t amplitude) {
            if (p.shakeCounter < p.shakePeriod)
                return amplitude * p.shakeCounter / p.shakePeriod * sign;
            return (amplitude - amplitude * (p.shakeCounter - p.shakePeriod) / p.shakePeriod) *
                   sign;
        };
        e.dx += shake(p.shakeAmplitudeX);
        e.dy += shake(p.shakeAmplitudeY);
    }
    if (!(p.pointZoom.value[2] == 100 && p.pointZoom.start[2] == 100)) {
        e.a = p.pointZoom.Shown(0);
        e.b = p.pointZoom.Shown(1);
        e.point = p.pointZoom.Shown(2);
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

struct Colour3 {
    int32_t r, g, b;
};

void SetBrightness(const Colour3& c) {
    kit::Gfx().SetBrightness(c.r, c.g, c.b);
}

}  // namespace

void DrawPicture(Picture& p, bool draw) {
    if (p.erased || p.notShown) return;
    if (p.frames < 1) p.frames = 1;
    const int32_t left = std::max(p.framesLeft, 0), total = p.frames;
    const RuntimeGlobals& g = Game().globals;
    const int32_t scale = g.WindowScale;

    // A map screenshot picture takes its image again after a new capture.
    if (p.sourceKind == 1 && !p.isStringPicture && !p.isShapePicture && p.reloadPending == 1) {
        p.reloadPending = 0;
        LoadPictureImage(p, p.divisionsX, p.divisionsY, p.fileName);
        if (p.cropped) {
            p.cellWidth = std::min(p.cellWidth, p.cropWidth);
            p.cellHeight = std::min(p.cellHeight, p.cropHeight);
        }
        for (const std::vector<int32_t>& filter : p.pendingFilters) ApplyPictureFilters(p, filter);
        p.pendingFilters.clear();
    }
    const bool fading_out = p.erasing && !p.erased;
    if (fading_out) {
        p.startX = p.x;
        p.startY = p.y;
        p.startZoomX = p.zoomX;
        p.startZoomY = p.zoomY;
        p.startAngle = p.angle;
        p.startCornerX = p.cornerX;
        p.startCornerY = p.cornerY;
    }
    State target{std::trunc(p.x), std::trunc(p.y), p.zoomX,     p.zoomY,     p.angle,
                 p.opacity,       p.origin,        p.cellWidth, p.cellHeight};
    State start{std::trunc(p.startX), std::trunc(p.startY), p.startZoomX,
                p.startZoomY,         p.startAngle,         p.startOpacity,
                p.startOrigin,        p.startCellWidth,     p.startCellHeight};
    std::array<double, 4> cx{}, cy{}, scx{}, scy{};
    for (size_t i = 0; i < 4; ++i) {
        cx[i] = std::trunc(p.cornerX[i]);
        cy[i] = std::trunc(p.cornerY[i]);
        scx[i] = std::trunc(p.startCornerX[i]);
        scy[i] = std::trunc(p.startCornerY[i]);
    }

    const Effects e = EvaluateEffects(p);
    if (p.zoomFactorActive) {
        const double fx = p.zoomFactor.Shown(0) / 100.0;
        const double fy = p.zoomFactor.Shown(1) / 100.0;
        target.zoom_x *= fx;
        start.zoom_x *= fx;
        target.zoom_y *= fy;
        start.zoom_y *= fy;
    }
    if (p.zoomPulsePeriod != 0 && p.zoomPulseCounter >= 0) {
        const int32_t pulse = p.zoomPulsePeriod - std::abs(p.zoomPulseCounter - p.zoomPulsePeriod);
        const int32_t ax = p.zoomPulseX * pulse / p.zoomPulsePeriod;
        const int32_t ay = p.zoomPulseY * pulse / p.zoomPulsePeriod;
        target.zoom_x += ax;
        start.zoom_x += ax;
        target.zoom_y += ay;
        start.zoom_y += ay;
    }
    if (p.offsetsActive) {
        const int32_t angle_offset = p.angleOffset.Shown(0);
        const int32_t opacity_offset = p.opacityOffset.Shown(0);
        target.angle += angle_offset;
        start.angle += angle_offset;
        target.opacity += opacity_offset;
        start.opacity += opacity_offset;
    }
    const int32_t angle_now = Lerp(target.angle, start.angle, left, total);
    const double zoom_x_now = LerpD(target.zoom_x, start.zoom_x, left, total);
    const double zoom_y_now = LerpD(target.zoom_y, start.zoom_y, left, total);
    if (p.pivotActive) {
        const double theta = angle_now * kPi / 1800;
        const double ox = p.pivot.Shown(0), oy = p.pivot.Shown(1);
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
    enum Kind { kText, kShape, kCorners, kStatic, kRotated } kind;
    if (p.isShapePicture)
        kind = kShape;
    else if (p.isStringPicture)
        kind = kText;
    else if (p.cornerMode)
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
                OriginBox(target.origin, target.x, target.y, p.divisionsX * target.zoom_x / 100,
                          p.divisionsY * target.zoom_y / 100);
            const BoxCorner sb =
                OriginBox(start.origin, start.x, start.y, p.divisionsX * start.zoom_x / 100,
                          p.divisionsY * start.zoom_y / 100);
            const double w = zoom_x_now * p.divisionsX / 100, h = zoom_y_now * p.divisionsY / 100;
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
            if (p.shapeType < 0) {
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
            if (g.DataVersion < 230 && (target.origin == 5 || target.origin == 6)) {
                l += target.cell_w * target.zoom_x / 100 / 2;
                t -= target.cell_h * target.zoom_y / 100 / 2;
            }
            break;
        }
    }

    if (p.followsScroll) {
        p.loopShiftX = p.loopShiftY = 0;
        const Game_CurrentMap& map = CurrentMap();
        const int32_t sx = map.MapScrollX / 4, sy = map.MapScrollY / 4;
        const int32_t map_w = map.MapWidth() * g.ChipSize,
                      map_h = map.MapFile.Head.Height * g.ChipSize;
        if (kind == kText) {
            origin_x -= float(map.MapScrollX * scale / 4);
            origin_y -= float(map.MapScrollY * scale / 4);
            double ox = origin_x, oy = origin_y;
            Wrap(ox, double(map_w) * scale, map_w, g.ScreenWidth, map.LoopHorizontal, p.loopShiftX,
                 {});
            Wrap(oy, double(map_h) * scale, map_h, g.ScreenHeight, map.LoopVertical, p.loopShiftY,
                 {});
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
            Wrap(l, map_w, map_w, g.ScreenWidth, map.LoopHorizontal, p.loopShiftX, {&r});
            Wrap(t, map_h, map_h, g.ScreenHeight, map.LoopVertical, p.loopShiftY, {&b});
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
    if (kind == kCorners && p.followsScroll) {
        const Game_CurrentMap& map = CurrentMap();
        const int32_t map_w = map.MapWidth() * g.ChipSize,
                      map_h = map.MapFile.Head.Height * g.ChipSize;
        double mean_x = std::trunc((qx[0] + qx[1] + qx[2] + qx[3]) / 4);
        double mean_y = std::trunc((qy[0] + qy[1] + qy[2] + qy[3]) / 4);
        Wrap(mean_x, map_w, map_w, g.ScreenWidth, map.LoopHorizontal, p.loopShiftX,
             {&qx[0], &qx[1], &qx[2], &qx[3]});
        Wrap(mean_y, map_h, map_h, g.ScreenHeight, map.LoopVertical, p.loopShiftY,
             {&qy[0], &qy[1], &qy[2], &qy[3]});
    }

    // Hit values.
    if (kind == kCorners) {
        p.screenCornerX = {qx[0], qx[2], qx[1], qx[3]};
        p.screenCornerY = {qy[0], qy[1], qy[2], qy[3]};
    }
    if (kind == kText || kind == kRotated || (kind == kCorners && !static_angle)) {
        const BoxCorner tb =
            OriginBox(target.origin, target.x, target.y, target.cell_w * target.zoom_x / 100,
                      target.cell_h * target.zoom_y / 100);
        const BoxCorner sb =
            OriginBox(start.origin, start.x, start.y, start.cell_w * start.zoom_x / 100,
                      start.cell_h * start.zoom_y / 100);
        p.screenLeft = LerpD(tb.left, sb.left, left, total) + e.dx;
        p.screenTop = LerpD(tb.top, sb.top, left, total) + e.dy;
        p.screenRight = p.screenLeft + zoom_x_now * target.cell_w / 100;
        p.screenBottom = p.screenTop + zoom_y_now * target.cell_h / 100;
    } else if (kind == kCorners) {
        p.screenLeft = p.screenRight = p.screenTop = p.screenBottom = -10000;
    } else {
        p.screenLeft = l;
        p.screenRight = r;
        p.screenTop = t;
        p.screenBottom = b;
    }

    int32_t pattern = 0;
    if (!p.isStringPicture && !p.isShapePicture) {
        pattern = p.animStepFrames > 0 ? p.animPattern : p.pattern;
        pattern = std::min(pattern, int32_t(p.cells.size()));
        if (pattern < 1) return;
    }
    const int32_t opacity_now = Lerp(target.opacity, start.opacity, left, total);
    if (opacity_now < 1) return;
    if (g.SoftwareModeFlag == 1) {
        l = std::clamp(l, -20000.0, 20000.0);
        r = std::clamp(r, -20000.0, 20000.0);
        t = std::clamp(t, -16000.0, 16000.0);
        b = std::clamp(b, -16000.0, 16000.0);
    }
    if (kind == kStatic) {
        if (std::min(l, r) > g.ScreenWidth / scale || std::min(t, b) > g.ScreenHeight / scale ||
            std::max(l, r) < 0 || std::max(t, b) < -10)
            return;
    }
    if (!draw) return;

    kit::Graphics& gfx = kit::Gfx();
    SetMaskEnabled(p.useMask);
    if (p.nearestSampling == 1) gfx.SetSampling(kit::Sampling::kNearest);
    const kit::BlendMode mode =
        p.blend >= 0 && p.blend <= 4 ? kPictureBlendModes[p.blend] : kit::BlendMode::kAlpha;
    int32_t param = int32_t(target.opacity + double(start.opacity - target.opacity) * left / total);
    if (fading_out) param = int32_t(double(left) * target.opacity / total);
    p.lastOpacity = param;
    gfx.SetBlendMode(mode, param);

    const int32_t colour_now[3] = {Lerp(p.red, p.startRed, left, total),
                                   Lerp(p.green, p.startGreen, left, total),
                                   Lerp(p.blue, p.startBlue, left, total)};
    // A picture below 0 is drawn inside the map scene, and the screen tone's pass over the
    // finished scene darkens it with the rest: a factor of its own here would darken it twice.
    Colour3 bright{};
    int32_t* channels[3] = {&bright.r, &bright.g, &bright.b};
    for (int c = 0; c < 3; ++c) *channels[c] = std::min(255, colour_now[c] + 255 + e.colour[c]);
    SetBrightness(bright);

    const double zoom_scale_x = zoom_x_now * 0.01 * scale * e.point / 100;
    const double zoom_scale_y = zoom_y_now * 0.01 * scale * e.point / 100;
    auto draw_pass = [&] {
        if (kind == kText) {
            p.textRenderer.OriginX = origin_x;
            p.textRenderer.OriginY = origin_y;
            double zx = zoom_x_now, zy = zoom_y_now, angle = theta;
            if (fading_out) {
                zx = target.zoom_x;
                zy = target.zoom_y;
                angle = target.angle * kPi / 1800;
            }
            DrawText(p.textRenderer, true, angle, zx * 0.01 * e.point / 100,
                     zy * 0.01 * e.point / 100);
            return;
        }
        if (kind == kShape) {
            DrawPictureShape(p, l, t, r, b, theta);
            return;
        }
        int32_t cell = p.cells[size_t(pattern - 1)];
        int32_t cropped = -1;
        if (p.cropped) {
            cropped = gfx.DeriveImage(cell, p.cropX, p.cropY, p.cropWidth, p.cropHeight);
            if (cropped >= 0) cell = cropped;
        }
        switch (kind) {
            case kCorners:
                gfx.DrawImageQuad(qx[0] * scale, qy[0] * scale, qx[1] * scale, qy[1] * scale,
                                  qx[3] * scale, qy[3] * scale, qx[2] * scale, qy[2] * scale, cell,
                                  true);
                break;
            case kStatic:
                gfx.DrawImageStretched(int(l) * scale, int(t) * scale, int(r) * scale,
                                       int(b) * scale, cell, true);
                break;
            default:
                if (g.DataVersion >= 230) {
                    gfx.DrawImageRotatedAbout(l * scale, t * scale, target.cell_w / 2,
                                              target.cell_h / 2, zoom_scale_x, zoom_scale_y, theta,
                                              cell, true);
                } else {
                    const double tz = (target.zoom_x != 100 ? target.zoom_x : target.zoom_y);
                    const double sz = (start.zoom_x != 100 ? start.zoom_x : start.zoom_y);
                    const double zoom = LerpD(tz * e.point / 100, sz * e.point / 100, left, total);
                    gfx.DrawImageRotated(l * scale, t * scale, zoom * 0.01 * scale, theta, cell,
                                         true);
                }
                break;
        }
        if (cropped >= 0) gfx.DeleteImage(cropped);
    };
    draw_pass();
    bool additive = false;
    for (int c = 0; c < 3; ++c) {
        const int32_t targets[3] = {p.red, p.green, p.blue};
        const int32_t starts[3] = {p.startRed, p.startGreen, p.startBlue};
        if (targets[c] + e.colour[c] > 0 || starts[c] + e.colour[c] > 0) additive = true;
    }
    if (additive) {
        for (int c = 0; c < 3; ++c) *channels[c] = std::max(0, colour_now[c] + e.colour[c]);
        SetBrightness(bright);
        gfx.SetBlendMode(kit::BlendMode::kAdd,
                         fading_out ? int32_t(double(left) * target.opacity / total) : opacity_now);
        draw_pass();
    }
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    gfx.SetBrightness(255, 255, 255);
    if (p.nearestSampling == 1)
        gfx.SetSampling(g.DrawFilterMode == 1 ? kit::Sampling::kBilinear : kit::Sampling::kNearest);
}
