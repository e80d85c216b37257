// The image draw calls. Each call becomes one affine placement of a source rectangle onto the
// target, composited by pixman; integer placements skip the transform entirely.

#include <algorithm>
#include <cmath>

#include "kit/gfx/blend_row.h"
#include "kit/gfx/blend_span.h"
#include "kit/gfx/frame_record.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_table.h"
#include "kit/gfx/kept_rows.h"
#include "kit/gfx/pixman_handle.h"
#include "kit/gfx/placement.h"

namespace kit {

namespace {

// The fewest and the most pixels of a plain alpha draw at full opacity for which its blend
// factors are kept. Past the most, the source, its factors and the target (12 bytes a pixel) no
// longer stay in a core's own cache.
constexpr int kMinKeptFactorPixels = 64 * 64;
constexpr int kMaxKeptFactorPixels = 256 * 256;

using Box = PixelBox;

// Keeps far-off coordinates from overflowing before the clip.
int ClampCoord(double v) {
    return static_cast<int>(std::clamp(v, -1e8, 1e8));
}

bool IsInteger(double v) {
    return v == std::floor(v);
}

struct Operation {
    pixman_op_t op = PIXMAN_OP_OVER;
    int opacity = 255;  // 0 draws nothing
};

// How the blend state combines the source with the target. Only none and alpha reach the
// compositing library; the other modes go through the span compositor.
Operation PickOperation(const DrawState& state) {
    Operation operation;
    operation.opacity = static_cast<int>(EffectiveOpacity(state.blend, state.blend_param));
    return operation;
}

// The inverse of a placement, relative to the box origin (ox, oy) = box corner - translation,
// as the compositing library's fixed-point transform; false when it cannot be represented.
bool InverseTransform(double m00, double m01, double m10, double m11, double ox, double oy,
                      pixman_transform_t* fixed) {
    double det = m00 * m11 - m01 * m10;
    double i00 = m11 / det, i01 = -m01 / det, i10 = -m10 / det, i11 = m00 / det;
    pixman_f_transform forward{};
    forward.m[0][0] = i00;
    forward.m[0][1] = i01;
    forward.m[0][2] = i00 * ox + i01 * oy;
    forward.m[1][0] = i10;
    forward.m[1][1] = i11;
    forward.m[1][2] = i10 * ox + i11 * oy;
    forward.m[2][2] = 1;
    return pixman_transform_from_pixman_f_transform(fixed, &forward);
}

}  // namespace

bool Graphics::NeedsSpanCompositor() const {
    return !(state_.blend == BlendMode::kNone || state_.blend == BlendMode::kAlpha) ||
           !state_.FullBrightness();
}

SpanBlend Graphics::CurrentSpanBlend(const ImageEntry& target, bool force_opaque) const {
    SpanBlend blend;
    blend.mode = state_.blend;
    blend.opacity = EffectiveOpacity(state_.blend, state_.blend_param);
    blend.bright_r = static_cast<uint32_t>(state_.bright_r);
    blend.bright_g = static_cast<uint32_t>(state_.bright_g);
    blend.bright_b = static_cast<uint32_t>(state_.bright_b);
    blend.force_opaque = force_opaque;
    blend.target_alpha = target.has_alpha();
    return blend;
}

void Graphics::CompositeRows(ImageEntry& target, int x, int y, int width, int height,
                             const uint32_t* source, int source_stride, const uint8_t* coverage,
                             bool force_opaque) {
    CompositeRows(target, x, y, width, height, source, source_stride, coverage,
                  CurrentSpanBlend(target, force_opaque));
}

void Graphics::CompositeRows(ImageEntry& target, int x, int y, int width, int height,
                             const uint32_t* source, int source_stride, const uint8_t* coverage,
                             const SpanBlend& blend) {
    int target_stride = target.StrideBytes() / 4;
    uint32_t* to = target.Pixels() + size_t(y) * target_stride + x;
    if (!coverage) {
        SpanCompositor(blend).CompositeRows(to, target_stride, source, source_stride, width,
                                            height);
        target.MarkChanged();
        return;
    }
    for (int row = 0; row < height; ++row) {
        CompositeSpan(to, source, coverage, width, blend);
        to += target_stride;
        source += source_stride;
        coverage += source_stride;
    }
    target.MarkChanged();
}

bool Graphics::DrawTransformed(ImageEntry& source, int src_x, int src_y, int src_w, int src_h,
                               const Placement& p, bool transparent) {
    ImageEntry& target = *table_->Find(target_);
    if (PickOperation(state_).opacity == 0 || src_w <= 0 || src_h <= 0) return true;
    double det = p.m00 * p.m11 - p.m01 * p.m10;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !std::isfinite(p.tx) ||
        !std::isfinite(p.ty))
        return true;
    const PixelBox box = LandingBox(p, src_w, src_h, target.width(), target.height());
    if (box.Empty()) return true;
    const SourcePart part{src_x, src_y, src_w, src_h};
    if (p.rotated) {
        DrawAffine(target, source, src_x, src_y, src_w, src_h, p, box.x1, box.y1, box.x2, box.y2,
                   !transparent || !source.has_alpha());
        return true;
    }
    const bool opaque = !transparent || source.IsOpaque();
    const bool translation_only =
        p.m00 == 1 && p.m11 == 1 && p.m01 == 0 && p.m10 == 0 && IsInteger(p.tx) && IsInteger(p.ty);
    // The box's first pixel comes from here in the source image, for a whole-pixel move (whose
    // box is not empty, so that its translation is within an int's range).
    const int sx = translation_only ? src_x + box.x1 - static_cast<int>(p.tx) : 0;
    const int sy = translation_only ? src_y + box.y1 - static_cast<int>(p.ty) : 0;
    if (NeedsSpanCompositor()) {
        const bool force_opaque = !transparent || !source.has_alpha();
        if (translation_only)
            DrawMovedThroughSpans(target, source, sx, sy, box, force_opaque);
        else
            DrawPlacedThroughSpans(target, source, part, p, box, opaque);
    } else if (translation_only && !opaque && HasFastBlendRow()) {
        DrawMovedAlpha(target, source, sx, sy, box);
    } else if (translation_only && opaque && PickOperation(state_).opacity == 255 &&
               source.store() != target.store()) {
        // A map's ground tiles: the library's set-up for each would cost more than the copy.
        DrawMovedOpaque(target, source, sx, sy, box);
    } else {
        DrawThroughLibrary(target, source, part, p, box, opaque, translation_only);
    }
    return true;
}

PixelBox Graphics::LandingBox(const Placement& p, int src_w, int src_h, int target_w,
                              int target_h) {
    double xs[4], ys[4];
    const double cx[4] = {0, double(src_w), double(src_w), 0};
    const double cy[4] = {0, 0, double(src_h), double(src_h)};
    for (int i = 0; i < 4; ++i) {
        xs[i] = p.m00 * cx[i] + p.m01 * cy[i] + p.tx;
        ys[i] = p.m10 * cx[i] + p.m11 * cy[i] + p.ty;
    }
    double min_x = *std::min_element(xs, xs + 4), max_x = *std::max_element(xs, xs + 4);
    double min_y = *std::min_element(ys, ys + 4), max_y = *std::max_element(ys, ys + 4);
    PixelBox box;
    if (p.rotated) {
        box = {ClampCoord(std::floor(min_x)), ClampCoord(std::floor(min_y)),
               ClampCoord(std::ceil(max_x)), ClampCoord(std::ceil(max_y))};
    } else {
        box = {ClampCoord(std::ceil(min_x - 0.5)), ClampCoord(std::ceil(min_y - 0.5)),
               ClampCoord(std::ceil(max_x - 0.5)), ClampCoord(std::ceil(max_y - 0.5))};
    }
    box.x1 = std::max(box.x1, 0);
    box.y1 = std::max(box.y1, 0);
    box.x2 = std::min(box.x2, target_w);
    box.y2 = std::min(box.y2, target_h);
    return box;
}

bool Graphics::SampleThroughPlacement(PixmanImage& image, const Placement& p, const PixelBox& box,
                                      Sampling sampling) {
    pixman_image_t* view = image.get();
    // The inverse map, relative to the box origin so that the fixed-point translation stays
    // small however far the placement lies.
    pixman_transform_t fixed;
    if (!InverseTransform(p.m00, p.m01, p.m10, p.m11, box.x1 - p.tx, box.y1 - p.ty, &fixed))
        return false;
    pixman_image_set_transform(view, &fixed);
    pixman_image_set_filter(
        view, sampling == Sampling::kBilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
        nullptr, 0);
    pixman_image_set_repeat(view, p.rotated ? PIXMAN_REPEAT_NONE : PIXMAN_REPEAT_PAD);
    return true;
}

void Graphics::DrawMovedThroughSpans(ImageEntry& target, ImageEntry& source, int sx, int sy,
                                     const PixelBox& box, bool force_opaque) {
    const int width = box.Width(), height = box.Height();
    const int source_stride = source.StrideBytes() / 4;
    const SpanBlend blend = CurrentSpanBlend(target, force_opaque);
    // Where the source prepared for the blend is kept, the draw blends it by the mode alone,
    // with the same result. A draw into its own pixels reads what it wrote.
    if (PreparesSource(blend) && target.store() != source.store()) {
        int kept_stride = 0;
        uint32_t first = 0;
        bool drop = false;
        if (KeptRows* kept = KeptPreparedSource(source, sx, sy, width, height, blend, kept_stride,
                                                first, drop)) {
            DrawPreparedRows(target, box.x1, box.y1, width, height, *kept, kept_stride, first,
                             blend);
            if (drop) kept_rows_->Drop(*kept);
            return;
        }
    }
    CompositeRows(target, box.x1, box.y1, width, height,
                  source.Pixels() + size_t(sy) * source_stride + sx, source_stride, nullptr, blend);
}

void Graphics::DrawPlacedThroughSpans(ImageEntry& target, ImageEntry& source,
                                      const SourcePart& part, const Placement& p,
                                      const PixelBox& box, bool opaque) {
    // Place and sample the source into a scratch row block first, then blend it.
    const int width = box.Width(), height = box.Height();
    PixmanImage view = source.MakeView(part.x, part.y, part.width, part.height, opaque);
    if (!view || !SampleThroughPlacement(view, p, box, state_.sampling)) return;
    scratch_.assign(size_t(width) * height, 0);
    PixmanImage block = PixmanImage::Created(
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, scratch_.data(), width * 4));
    pixman_image_composite32(PIXMAN_OP_SRC, view.get(), nullptr, block.get(), 0, 0, 0, 0, 0, 0,
                             width, height);
    // Outside a rotated source the block is clear even for opaque draws.
    CompositeRows(target, box.x1, box.y1, width, height, scratch_.data(), width, nullptr, false);
}

void Graphics::DrawMovedAlpha(ImageEntry& target, ImageEntry& source, int sx, int sy,
                              const PixelBox& box) {
    const int width = box.Width(), height = box.Height();
    const int source_stride = source.StrideBytes() / 4;
    const int target_stride = target.StrideBytes() / 4;
    const auto opacity = static_cast<uint32_t>(PickOperation(state_).opacity);
    uint32_t* to = target.Pixels() + size_t(box.y1) * target_stride + box.x1;
    // Where the source is kept ready to blend (scaled by the opacity, each pixel's blend factor
    // worked out), the draw is a full-opacity one of those pixels, with the same result. At full
    // opacity a small draw (a map tile) is blended directly: looking its factors up would cost
    // more than the multiplies they save; so is a large one, whose pixels no longer stay in the
    // caches: reading the factors beside the source and the target would cost more time than
    // the multiplies they save. A draw into its own pixels reads what it wrote.
    KeptAlphaRows kept;
    const int pixels = width * height;
    const bool worth_keeping =
        !source.kit_whole &&
        (opacity != 255 || (pixels >= kMinKeptFactorPixels && pixels <= kMaxKeptFactorPixels));
    if (worth_keeping && target.store() != source.store() &&
        KeptAlphaSource(source, sx, sy, width, height, opacity, kept)) {
        for (int y = 0; y < height; ++y, to += target_stride)
            BlendRowOverByFactors(to, kept.pixels + size_t(y) * kept.pixel_stride,
                                  kept.factors + size_t(y) * kept.factor_stride, width);
    } else {
        const uint32_t* from = source.Pixels() + size_t(sy) * source_stride + sx;
        for (int y = 0; y < height; ++y, from += source_stride, to += target_stride)
            BlendRowOver(to, from, width, opacity);
    }
    target.MarkChanged();
}

void Graphics::DrawMovedOpaque(ImageEntry& target, ImageEntry& source, int sx, int sy,
                               const PixelBox& box) {
    const int width = box.Width();
    const int source_stride = source.StrideBytes() / 4;
    const int target_stride = target.StrideBytes() / 4;
    const uint32_t alpha_bits = target.has_alpha() ? 0xFF000000u : 0;
    const uint32_t* from = source.Pixels() + size_t(sy) * source_stride + sx;
    uint32_t* to = target.Pixels() + size_t(box.y1) * target_stride + box.x1;
    for (int y = box.y1; y < box.y2; ++y, from += source_stride, to += target_stride)
        CopyRowOpaque(to, from, width, alpha_bits);
    target.MarkChanged();
}

void Graphics::DrawThroughLibrary(ImageEntry& target, ImageEntry& source, const SourcePart& part,
                                  const Placement& p, const PixelBox& box, bool opaque,
                                  bool translation_only) {
    const Operation operation = PickOperation(state_);
    const bool whole = part.x == 0 && part.y == 0 && part.width == source.width() &&
                       part.height == source.height();
    PixmanImage view = whole ? PixmanImage::Share(opaque ? source.OpaqueView() : source.image())
                             : source.MakeView(part.x, part.y, part.width, part.height,
                                               opaque || !source.has_alpha());
    if (!view) return;

    PixmanImage mask;
    if (operation.opacity < 255)
        mask = SolidFill(0, 0, 0, static_cast<uint16_t>(operation.opacity * 257));
    pixman_op_t op = operation.op;
    if (opaque && !mask && !p.rotated) op = PIXMAN_OP_SRC;

    int sx = 0, sy = 0;
    if (translation_only) {
        sx = box.x1 - static_cast<int>(p.tx);
        sy = box.y1 - static_cast<int>(p.ty);
    } else if (!SampleThroughPlacement(view, p, box, state_.sampling)) {
        return;
    }
    pixman_image_composite32(op, view.get(), mask.get(), target.image(), sx, sy, 0, 0, box.x1,
                             box.y1, box.Width(), box.Height());
    if (!translation_only) {
        // The cached whole-image views are shared by every draw: leave them as found.
        pixman_image_set_transform(view.get(), nullptr);
        pixman_image_set_filter(view.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_repeat(view.get(), PIXMAN_REPEAT_NONE);
    }
    target.MarkChanged();
}

namespace {

// The rectangle of an image whose prepared pixels a plain draw of the part (sx, sy, width,
// height) keeps: the whole image where it is not much larger than the part, so that a part that
// moves over the image (a scrolling backdrop, the cells of an animation, a picture clipped by the
// screen's edge as it moves) is served by the same kept pixels; the part alone otherwise.
Box KeptRectangle(const ImageEntry& source, int sx, int sy, int width, int height) {
    if (int64_t{source.width()} * source.height() <= 16 * int64_t{width} * height)
        return {0, 0, source.width(), source.height()};
    return {sx, sy, sx + width, sy + height};
}

KeptRowsKey KeyOfRectangle(ImageEntry& source, const Box& rect) {
    KeptRowsKey key;
    key.store = source.store();
    key.version = source.store()->version;
    key.src_x = source.x() + rect.x1;
    key.src_y = source.y() + rect.y1;
    key.src_w = rect.x2 - rect.x1;
    key.src_h = rect.y2 - rect.y1;
    return key;
}

}  // namespace

KeptRows* Graphics::KeptPlainEntry(ImageEntry& source, KeptRowsKey key, size_t pixel_count,
                                   bool& fresh) {
    fresh = false;
    const KeptRowStore::Found found = kept_rows_->Find(key, source.store());
    if (found.rows || !found.seen) return found.rows;
    KeptRows& plan = kept_rows_->Planned();
    plan.rows.push_back({0, 0, int(pixel_count), 0, 0, 0});
    KeptRows* kept = kept_rows_->Keep(std::move(key));
    fresh = kept != nullptr;
    return kept;
}

bool Graphics::KeptAlphaSource(ImageEntry& source, int sx, int sy, int width, int height,
                               uint32_t opacity, KeptAlphaRows& ready) {
    const Box rect = KeptRectangle(source, sx, sy, width, height);
    KeptRowsKey key = KeyOfRectangle(source, rect);
    key.opacity = opacity;
    const int stride = rect.x2 - rect.x1;
    const size_t first = size_t(sy - rect.y1) * size_t(stride) + size_t(sx - rect.x1);
    const size_t count = size_t(key.src_w) * size_t(key.src_h);
    const bool scaled = opacity != 255;
    // The scaled pixels (below full opacity), then the factors.
    const auto hand_out = [&](uint32_t* kept) {
        ready.factor_stride = stride;
        ready.factors = kept + (scaled ? count : 0) + first;
        if (scaled) {
            ready.pixels = kept + first;
            ready.pixel_stride = stride;
        } else {
            ready.pixel_stride = source.StrideBytes() / 4;
            ready.pixels = source.Pixels() + size_t(sy) * size_t(ready.pixel_stride) + size_t(sx);
        }
        return true;
    };
    bool fresh = false;
    KeptRows* kept = KeptPlainEntry(source, std::move(key), scaled ? 2 * count : count, fresh);
    if (!kept) return false;
    if (!fresh) return hand_out(kept->pixels.get());
    const int source_stride = source.StrideBytes() / 4;
    const uint32_t* from = source.Pixels() + size_t(rect.y1) * source_stride + rect.x1;
    uint32_t* pixels = kept->pixels.get();
    uint32_t* factors = pixels + (scaled ? count : 0);
    for (int y = rect.y1; y < rect.y2; ++y, from += source_stride) {
        const uint32_t* ready_row = from;
        if (scaled) {
            ScaleRowByOpacity(pixels, from, stride, opacity);
            ready_row = pixels;
            pixels += stride;
        }
        BlendFactorRow(factors, ready_row, stride);
        factors += stride;
    }
    return hand_out(kept->pixels.get());
}

KeptRows* Graphics::KeptPreparedSource(ImageEntry& source, int sx, int sy, int width, int height,
                                       const SpanBlend& blend, int& stride, uint32_t& first,
                                       bool& drop) {
    const Box rect = KeptRectangle(source, sx, sy, width, height);
    KeptRowsKey key = KeyOfRectangle(source, rect);
    key.force_opaque = blend.force_opaque;
    key.preparation = PreparationOf(blend);
    stride = rect.x2 - rect.x1;
    first = uint32_t(sy - rect.y1) * uint32_t(stride) + uint32_t(sx - rect.x1);
    bool fresh = false;
    drop = false;
    KeptRows* kept =
        KeptPlainEntry(source, std::move(key), size_t(stride) * size_t(rect.y2 - rect.y1), fresh);
    if (!kept || !fresh) return kept;
    const size_t before = kept->Bytes();
    kept->vanished.clear();
    kept->ends.clear();
    const int source_stride = source.StrideBytes() / 4;
    const uint32_t* from = source.Pixels() + size_t(rect.y1) * source_stride + rect.x1;
    uint32_t* to = kept->pixels.get();
    for (int y = 0; y < rect.y2 - rect.y1; ++y, from += source_stride, to += stride) {
        PrepareSpan(to, from, stride, blend, uint32_t(y * stride), kept->vanished);
        kept->ends.push_back(FindClearEnds(to, stride));
    }
    drop = !kept_rows_->Recount(*kept, before);
    return kept;
}

void Graphics::DrawPreparedRows(ImageEntry& target, int x, int y, int width, int height,
                                const KeptRows& kept, int stride, uint32_t first,
                                const SpanBlend& blend) {
    const PreparedRowCompositor compositor(blend);
    const int target_stride = target.StrideBytes() / 4;
    const int left = int(first % uint32_t(stride)), top = int(first / uint32_t(stride));
    uint32_t* to = target.Pixels() + size_t(y) * target_stride + x;
    for (int row = top; row < top + height; ++row, to += target_stride) {
        const uint32_t row_start = uint32_t(row) * uint32_t(stride);
        compositor.Composite(to, kept.pixels.get() + row_start, stride, row_start, left, width,
                             kept.ends[size_t(row)], kept.vanished);
    }
    target.MarkChanged();
}

bool Graphics::CopyImage(int target, int source) {
    const int kept_target = target_;
    const DrawState kept = state_;
    if (!SetDrawTarget(target)) return false;
    SetBlendMode(BlendMode::kNone, 255);
    SetBrightness(255, 255, 255);
    const bool drawn = DrawImage(0, 0, source, false);
    SetDrawTarget(kept_target);
    state_ = kept;
    return drawn;
}

bool Graphics::DrawImage(int x, int y, int handle, bool transparent) {
    ImageEntry* source = table_->Find(handle);
    if (!source) return false;
    if (recording_) {
        DrawOp op = NewCall(DrawKind::kImage, source, handle);
        op.ints = {x, y};
        op.flag = transparent;
        Record(op);
        return true;
    }
    Placement p;
    p.tx = x;
    p.ty = y;
    return DrawTransformed(*source, 0, 0, source->width(), source->height(), p, transparent);
}

void Graphics::DrawImages(std::span<const ImageAt> images, bool transparent) {
    if (recording_) {
        RecordImages(images, transparent);
        return;
    }
    for (const ImageAt& at : images) DrawImage(at.x, at.y, at.handle, transparent);
}

bool Graphics::DrawImagePart(int x, int y, int src_x, int src_y, int width, int height, int handle,
                             bool transparent) {
    ImageEntry* source = table_->Find(handle);
    if (!source) return false;
    if (recording_) {
        DrawOp op = NewCall(DrawKind::kImagePart, source, handle);
        op.ints = {x, y, src_x, src_y, width, height};
        op.flag = transparent;
        Record(op);
        return true;
    }
    // Only the part that lies inside the image is drawn, where it would have been.
    int x1 = std::max(src_x, 0), y1 = std::max(src_y, 0);
    int x2 = std::min<int64_t>(int64_t{src_x} + width, source->width());
    int y2 = std::min<int64_t>(int64_t{src_y} + height, source->height());
    if (x1 >= x2 || y1 >= y2) return true;
    Placement p;
    p.tx = double(x) + (x1 - src_x);
    p.ty = double(y) + (y1 - src_y);
    return DrawTransformed(*source, x1, y1, x2 - x1, y2 - y1, p, transparent);
}

bool Graphics::DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
    return DrawImageStretchedF(x1, y1, x2, y2, handle, transparent);
}

bool Graphics::DrawImageStretchedF(double x1, double y1, double x2, double y2, int handle,
                                   bool transparent) {
    ImageEntry* source = table_->Find(handle);
    if (!source) return false;
    if (recording_) {
        DrawOp op = NewCall(DrawKind::kStretched, source, handle);
        op.reals = {x1, y1, x2, y2};
        op.flag = transparent;
        Record(op);
        return true;
    }
    Placement p;
    p.m00 = (x2 - x1) / source->width();
    p.m11 = (y2 - y1) / source->height();
    p.tx = x1;
    p.ty = y1;
    return DrawTransformed(*source, 0, 0, source->width(), source->height(), p, transparent);
}

bool Graphics::DrawImagePartStretched(int x1, int y1, int x2, int y2, int src_x, int src_y,
                                      int src_w, int src_h, int handle, bool transparent) {
    ImageEntry* source = table_->Find(handle);
    if (!source) return false;
    if (recording_) {
        DrawOp op = NewCall(DrawKind::kPartStretched, source, handle);
        op.ints = {x1, y1, x2, y2, src_x, src_y, src_w, src_h};
        op.flag = transparent;
        Record(op);
        return true;
    }
    if (src_w <= 0 || src_h <= 0 || src_x < 0 || src_y < 0 || src_x > source->width() - src_w ||
        src_y > source->height() - src_h)
        return true;  // a part outside the image shows nothing
    Placement p;
    p.m00 = double(x2 - x1) / src_w;
    p.m11 = double(y2 - y1) / src_h;
    p.tx = x1;
    p.ty = y1;
    return DrawTransformed(*source, src_x, src_y, src_w, src_h, p, transparent);
}

bool Graphics::DrawImageRotated(double x, double y, double scale, double angle, int handle,
                                bool transparent) {
    ImageEntry* source = table_->Find(handle);
    if (!source) return false;
    return DrawImageRotatedAbout(x, y, source->width() / 2.0, source->height() / 2.0, scale, scale,
                                 angle, handle, transparent);
}

bool Graphics::DrawImageRotatedAbout(double x, double y, double centre_x, double centre_y,
                                     double scale_x, double scale_y, double angle, int handle,
                                     bool transparent) {
    ImageEntry* source = table_->Find(handle);
    if (!source) return false;
    if (recording_) {
        DrawOp op = NewCall(DrawKind::kRotatedAbout, source, handle);
        op.reals = {x, y, centre_x, centre_y, scale_x, scale_y, angle};
        op.flag = transparent;
        Record(op);
        return true;
    }
    double c = std::cos(angle), s = std::sin(angle);
    Placement p;
    // dest = (x, y) + R * S * (src - centre); with y pointing down a positive angle turns
    // clockwise on screen.
    p.m00 = c * scale_x;
    p.m01 = -s * scale_y;
    p.m10 = s * scale_x;
    p.m11 = c * scale_y;
    p.tx = x - (p.m00 * centre_x + p.m01 * centre_y);
    p.ty = y - (p.m10 * centre_x + p.m11 * centre_y);
    p.rotated = true;
    return DrawTransformed(*source, 0, 0, source->width(), source->height(), p, transparent);
}

void Graphics::FillRect(ImageEntry& target, int x1, int y1, int x2, int y2, Colour colour) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, target.width());
    y2 = std::min(y2, target.height());
    if (x1 >= x2 || y1 >= y2) return;
    Operation operation = PickOperation(state_);
    if (operation.opacity == 0) return;
    if (NeedsSpanCompositor()) {
        // One opaque row of the colour, read again for every row of the box.
        scratch_.assign(size_t(x2 - x1), 0xFF000000u | (colour & 0xFFFFFFu));
        CompositeRows(target, x1, y1, x2 - x1, y2 - y1, scratch_.data(), 0, nullptr, true);
        return;
    }
    uint32_t a = static_cast<uint32_t>(operation.opacity);
    uint32_t r = MulDiv255((colour >> 16) & 0xFF, a), g = MulDiv255((colour >> 8) & 0xFF, a),
             b = MulDiv255(colour & 0xFF, a);
    PixmanImage solid = SolidFill(static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257),
                                  static_cast<uint16_t>(b * 257), static_cast<uint16_t>(a * 257));
    pixman_image_composite32(a == 255 ? PIXMAN_OP_SRC : operation.op, solid.get(), nullptr,
                             target.image(), 0, 0, 0, 0, x1, y1, x2 - x1, y2 - y1);
    target.MarkChanged();
}

void Graphics::DrawBox(int x1, int y1, int x2, int y2, Colour colour, bool filled) {
    if (recording_) {
        DrawOp op = NewCall(DrawKind::kBox, nullptr, kNoImage);
        op.ints = {x1, y1, x2, y2, int32_t(colour)};
        op.flag = filled;
        Record(op);
        return;
    }
    ImageEntry& target = *table_->Find(target_);
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    if (filled || x2 - x1 <= 2 || y2 - y1 <= 2) {
        FillRect(target, x1, y1, x2, y2, colour);
        return;
    }
    // Four strips that never overlap, so a translucent outline has no darker corners.
    FillRect(target, x1, y1, x2, y1 + 1, colour);
    FillRect(target, x1, y2 - 1, x2, y2, colour);
    FillRect(target, x1, y1 + 1, x1 + 1, y2 - 1, colour);
    FillRect(target, x2 - 1, y1 + 1, x2, y2 - 1, colour);
}

}  // namespace kit
