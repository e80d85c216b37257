// The four-point and tiled image draws. The four-point draw samples the source itself (two
// affine triangles); the tiled draw lets the compositing library repeat the source. Both then
// blend through the span compositor, so every blend mode and the brightness apply.

#include <algorithm>
#include <cmath>

#include "kit/gfx/blend_span.h"
#include "kit/gfx/frame_record.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_table.h"
#include "kit/gfx/pixel.h"

namespace kit {
namespace {

// DrawImageQuad solves one of these per triangle to find the source point of each destination
// pixel centre.
struct Affine {
    // src = (a * x + b * y + c, d * x + e * y + f) for a destination point (x, y).
    double a, b, c, d, e, f;
};

// The map from destination triangle (p) to source triangle (q); false when p is degenerate.
bool SolveAffine(const double px[3], const double py[3], const double qx[3], const double qy[3],
                 Affine* out) {
    // Twice the signed area of p. Collinear, nearly collinear or non-finite corners have no
    // inverse and are refused.
    double det = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) return false;
    // Cramer's rule for the two unknowns of one source coordinate, chosen so that p[1] and p[2]
    // land on q[1] and q[2]; c then pins p[0] to q[0].
    auto solve = [&](const double q[3], double* a, double* b, double* c) {
        double dq1 = q[1] - q[0], dq2 = q[2] - q[0];
        *a = (dq1 * (py[2] - py[0]) - dq2 * (py[1] - py[0])) / det;
        *b = (dq2 * (px[1] - px[0]) - dq1 * (px[2] - px[0])) / det;
        *c = q[0] - *a * px[0] - *b * py[0];
    };
    solve(qx, &out->a, &out->b, &out->c);
    solve(qy, &out->d, &out->e, &out->f);
    return true;
}

// Whether (x, y) lies inside the closed triangle, whichever its winding.
bool InsideTriangle(const double px[3], const double py[3], double x, double y) {
    // The sign of this cross product tells which side of edge i→j the point lies on. Accepting
    // all-non-negative or all-non-positive allows either winding and counts edge points as inside.
    auto edge = [&](int i, int j) {
        return (px[j] - px[i]) * (y - py[i]) - (py[j] - py[i]) * (x - px[i]);
    };
    double e0 = edge(0, 1), e1 = edge(1, 2), e2 = edge(2, 0);
    return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
}

// Each of the four bytes, alpha included, is blended, with +128 rounding. A weight of 128 between
// 0 and 255 gives (255*128 + 128) >> 8 = 128.
uint32_t Lerp(uint32_t p0, uint32_t p1, uint32_t weight) {  // weight of p1, 0..256
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c0 = (p0 >> shift) & 0xFF, c1 = (p1 >> shift) & 0xFF;
        uint32_t c = (c0 * (256 - weight) + c1 * weight + 128) >> 8;
        out |= c << shift;
    }
    return out;
}

}  // namespace

bool Graphics::DrawImageQuad(double x1, double y1, double x2, double y2, double x3, double y3,
                             double x4, double y4, int handle, bool transparent) {
    ImageEntry* source = table_->Find(handle);
    if (!source) return false;
    if (recording_) {
        DrawOp op = NewCall(DrawKind::kQuad, source, handle);
        op.reals = {x1, y1, x2, y2, x3, y3, x4, y4};
        op.flag = transparent;
        Record(op);
        return true;
    }
    ImageEntry& target = *table_->Find(target_);
    if (EffectiveOpacity(state_.blend, state_.blend_param) == 0) return true;
    const double xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) return true;
    const int w = source->width(), h = source->height();
    // Destination corners 1..4 map to the source's top-left, top-right, bottom-right and
    // bottom-left pixel edges.
    const double us[4] = {0, double(w), double(w), 0}, vs[4] = {0, 0, double(h), double(h)};
    // Triangle 0: top-left, top-right, bottom-right; triangle 1: top-left, bottom-right,
    // bottom-left.
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    double tx[2][3], ty[2][3];
    Affine maps[2];
    bool usable[2];
    for (int t = 0; t < 2; ++t) {
        double qu[3], qv[3];
        for (int k = 0; k < 3; ++k) {
            tx[t][k] = xs[corners[t][k]];
            ty[t][k] = ys[corners[t][k]];
            qu[k] = us[corners[t][k]];
            qv[k] = vs[corners[t][k]];
        }
        // Each triangle has its own map; a degenerate one is skipped and the other still draws.
        usable[t] = SolveAffine(tx[t], ty[t], qu, qv, &maps[t]);
    }
    // Both triangles are degenerate: nothing to draw.
    if (!usable[0] && !usable[1]) return true;
    double min_x = *std::min_element(xs, xs + 4), max_x = *std::max_element(xs, xs + 4);
    double min_y = *std::min_element(ys, ys + 4), max_y = *std::max_element(ys, ys + 4);
    // Clamping to ±1e8 before the int cast keeps huge or far-off corners within int range; the box
    // is then cut to the target.
    int bx1 = std::max(0, static_cast<int>(std::clamp(std::floor(min_x), -1e8, 1e8)));
    int by1 = std::max(0, static_cast<int>(std::clamp(std::floor(min_y), -1e8, 1e8)));
    int bx2 = std::min(target.width(), static_cast<int>(std::clamp(std::ceil(max_x), -1e8, 1e8)));
    int by2 = std::min(target.height(), static_cast<int>(std::clamp(std::ceil(max_y), -1e8, 1e8)));
    if (bx1 >= bx2 || by1 >= by2) return true;
    const int bw = bx2 - bx1, bh = by2 - by1;
    // Both buffers start at zero, so pixels outside both triangles keep colour 0 and coverage 0.
    scratch_.assign(size_t(bw) * bh, 0);
    coverage_.assign(size_t(bw) * bh, 0);
    const bool opaque = !transparent || !source->has_alpha();
    const uint32_t* pixels = source->Pixels();
    const int stride = source->StrideBytes() / 4;
    // Coordinates outside the source are clamped to the edge pixels. When `opaque` is set, the
    // alpha byte is forced to 0xFF.
    auto fetch = [&](int u, int v) {
        u = std::clamp(u, 0, w - 1);
        v = std::clamp(v, 0, h - 1);
        uint32_t p = pixels[size_t(v) * stride + u];
        return opaque ? (p | 0xFF000000u) : p;
    };
    for (int y = 0; y < bh; ++y) {
        // Pixels are tested and mapped at their centres.
        double cy = by1 + y + 0.5;
        for (int x = 0; x < bw; ++x) {
            double cx = bx1 + x + 0.5;
            int t = -1;
            // Triangle 0 is tested first, so pixels on the shared diagonal take its map.
            if (usable[0] && InsideTriangle(tx[0], ty[0], cx, cy))
                t = 0;
            else if (usable[1] && InsideTriangle(tx[1], ty[1], cx, cy))
                t = 1;
            if (t < 0) continue;
            const Affine& m = maps[t];
            double u = m.a * cx + m.b * cy + m.c, v = m.d * cx + m.e * cy + m.f;
            uint32_t colour;
            if (state_.sampling == Sampling::kBilinear) {
                // The half-pixel shift lines sample points up with texel centres. For u = 3.75, fu
                // is 3.25, so texel 3 and texel 4 are blended with weight 64 of 256 on texel 4.
                double fu = u - 0.5, fv = v - 0.5;
                double iu = std::floor(fu), iv = std::floor(fv);
                // Clamping to -1..w keeps the int cast bounded; fetch then clamps again to the
                // edge.
                int u0 = static_cast<int>(std::clamp(iu, -1.0, double(w)));
                int v0 = static_cast<int>(std::clamp(iv, -1.0, double(h)));
                uint32_t wu = static_cast<uint32_t>((fu - iu) * 256 + 0.5);
                uint32_t wv = static_cast<uint32_t>((fv - iv) * 256 + 0.5);
                uint32_t top = Lerp(fetch(u0, v0), fetch(u0 + 1, v0), wu);
                uint32_t bottom = Lerp(fetch(u0, v0 + 1), fetch(u0 + 1, v0 + 1), wu);
                colour = Lerp(top, bottom, wv);
            } else {
                // Nearest sampling takes the texel containing the point, after the same bounded
                // clamp.
                colour = fetch(static_cast<int>(std::floor(std::clamp(u, -1.0, double(w)))),
                               static_cast<int>(std::floor(std::clamp(v, -1.0, double(h)))));
            }
            scratch_[size_t(y) * bw + x] = colour;
            // Full coverage marks the pixels that the triangles drew.
            coverage_[size_t(y) * bw + x] = 255;
        }
    }
    // The whole box is blended in one call, which applies the blend mode and brightness.
    CompositeRows(target, bx1, by1, bw, bh, scratch_.data(), bw, coverage_.data(), false);
    return true;
}

bool Graphics::DrawImageTiled(int x1, int y1, int x2, int y2, double offset_x, double offset_y,
                              double scale, double angle, int handle, bool transparent) {
    ImageEntry* source = table_->Find(handle);
    if (!source) return false;
    if (recording_) {
        DrawOp op = NewCall(DrawKind::kTiled, source, handle);
        op.ints = {x1, y1, x2, y2};
        op.reals = {offset_x, offset_y, scale, angle};
        op.flag = transparent;
        Record(op);
        return true;
    }
    ImageEntry& target = *table_->Find(target_);
    if (EffectiveOpacity(state_.blend, state_.blend_param) == 0) return true;
    // A scale of zero or a non-finite parameter draws nothing, but the call still succeeds.
    if (!std::isfinite(scale) || scale == 0 || !std::isfinite(angle) || !std::isfinite(offset_x) ||
        !std::isfinite(offset_y))
        return true;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    int bx1 = std::max(x1, 0), by1 = std::max(y1, 0);
    int bx2 = std::min(x2, target.width()), by2 = std::min(y2, target.height());
    if (bx1 >= bx2 || by1 >= by2) return true;
    const int bw = bx2 - bx1, bh = by2 - by1;
    // dest = (x1, y1) + R * (scale * src - offset).
    double c = std::cos(angle), s = std::sin(angle);
    // The forward map is rotation by `angle` times `scale`. Its determinant is scale², which is
    // non-zero after the test above.
    double m00 = c * scale, m01 = -s * scale, m10 = s * scale, m11 = c * scale;
    double tx = x1 - (c * offset_x - s * offset_y);
    double ty = y1 - (s * offset_x + c * offset_y);
    double det = m00 * m11 - m01 * m10;
    // The inverse maps destination offsets back into source coordinates.
    double i00 = m11 / det, i01 = -m01 / det, i10 = -m10 / det, i11 = m00 / det;
    double ox = bx1 - tx, oy = by1 - ty;
    // Bring the start into the first copy so the fixed-point translation stays small.
    double u0 = i00 * ox + i01 * oy, v0 = i10 * ox + i11 * oy;
    // The repeat is normal, so moving by whole copies changes nothing. For a source 64 wide, u0 =
    // -10 becomes -10 + 64 = 54.
    u0 -= std::floor(u0 / source->width()) * source->width();
    v0 -= std::floor(v0 / source->height()) * source->height();
    // The matrix maps pixel coordinates of the block, from (0, 0) at (bx1, by1), to source
    // coordinates.
    pixman_f_transform forward{};
    forward.m[0][0] = i00;
    forward.m[0][1] = i01;
    forward.m[0][2] = u0;
    forward.m[1][0] = i10;
    forward.m[1][1] = i11;
    forward.m[1][2] = v0;
    forward.m[2][2] = 1;
    pixman_transform_t fixed;
    // The float matrix must fit pixman's fixed-point form; if it does not, nothing is drawn.
    if (!pixman_transform_from_pixman_f_transform(&fixed, &forward)) return true;
    const bool opaque = !transparent || !source->has_alpha();
    PixmanImage view = source->MakeView(0, 0, source->width(), source->height(), opaque);
    pixman_image_set_transform(view.get(), &fixed);
    pixman_image_set_filter(
        view.get(),
        state_.sampling == Sampling::kBilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
        nullptr, 0);
    pixman_image_set_repeat(view.get(), PIXMAN_REPEAT_NORMAL);
    scratch_.assign(size_t(bw) * bh, 0);
    // The block wraps scratch_ directly with a stride of bw*4 bytes, so the composite below fills
    // scratch_.
    PixmanImage block = PixmanImage::Created(
        pixman_image_create_bits(PIXMAN_a8r8g8b8, bw, bh, scratch_.data(), bw * 4));
    // SRC replaces the zeroed block with the repeated, transformed source.
    pixman_image_composite32(PIXMAN_OP_SRC, view.get(), nullptr, block.get(), 0, 0, 0, 0, 0, 0, bw,
                             bh);
    // The filled block is then blended onto the target like the other image draws.
    CompositeRows(target, bx1, by1, bw, bh, scratch_.data(), bw, nullptr, opaque);
    return true;
}

}  // namespace kit
