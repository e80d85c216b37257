// Turned and mirrored draws: every target row of the box is mapped back into the source with
// 16.16 fixed-point steps, sampled (nearest, or bilinear with 8-bit weights) into the row
// buffer, and composited like any other row. Samples beyond the source are clear, so turned
// edges fade over one pixel with bilinear sampling. The sampled rows are kept (see
// kept_rows.h), so the same draw in the next frame only composites them again.

#include <algorithm>
#include <cmath>

#include "kit/gfx/blend_row.h"
#include "kit/gfx/blend_span.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_table.h"
#include "kit/gfx/kept_rows.h"
#include "kit/gfx/placement.h"
#include "kit/gfx/sample_row.h"

namespace kit {
namespace {

// The part of a row (t = 0, 1, ...) where lo < a + b * t < hi can hold, widened by one pixel
// on each side (the samples are checked one by one anyway).
void Narrow(double a, double b, double lo, double hi, double& t_lo, double& t_hi) {
    if (b == 0) {
        if (!(a > lo && a < hi)) t_hi = t_lo - 1;
        return;
    }
    double t1 = (lo - a) / b, t2 = (hi - a) / b;
    if (t1 > t2) std::swap(t1, t2);
    t_lo = std::max(t_lo, std::floor(t1) - 1);
    t_hi = std::min(t_hi, std::ceil(t2) + 1);
}

constexpr double kOne = 65536.0;

// std::llround (halves away from zero) without the library call, for the two positions every
// row starts from. x - trunc(x) is exact, so the halves are found exactly.
int64_t RoundToFixed(double x) {
    if (!(std::fabs(x) < 0x1p62)) return std::llround(x);
    int64_t whole = int64_t(x);
    const double part = x - double(whole);
    if (part >= 0.5)
        ++whole;
    else if (part <= -0.5)
        --whole;
    return whole;
}

// The inverse of a placement: target (x, y) maps back to source (i00 * x' + i01 * y', i10 * x' +
// i11 * y') with (x', y') = (x, y) - (tx, ty).
struct InverseMap {
    double i00, i01, i10, i11, tx, ty;
};

// Samples the planned rows out of the source, nearest or bilinear.
struct RowSampler {
    SampleSource source;
    int64_t du, dv;
    bool bilinear, wide;

    void Sample(const KeptRow& row, uint32_t* out) const {
        if (bilinear)
            SampleRowBilinear(out, row.count, row.u, row.v, du, dv, source, wide);
        else
            SampleRowNearest(out, row.count, row.u, row.v, du, dv, source);
    }
};

// Blends sampled rows onto the target, whose pixel (x1, row.y) is `box_row0[row.y * stride]`.
// Without the span compositor the blend is source-over at the opacity, which BlendRowOver
// computes as the span compositor does for a target with alpha.
class RowBlender {
  public:
    RowBlender(const SpanBlend& blend, bool span, uint32_t* box_column, int target_stride)
        : compositor_(blend),
          prepared_compositor_(blend),
          span_(span),
          opacity_(blend.opacity),
          box_column_(box_column),
          target_stride_(target_stride) {}

    void Blend(const KeptRow& row, const uint32_t* pixels) const {
        uint32_t* to = Target(row);
        if (span_)
            compositor_.Composite(to, pixels, row.count);
        else
            BlendRowOver(to, pixels, row.count, opacity_);
    }

    // Rows prepared for the blend (see PrepareSpan) are blended by the mode alone; source-over
    // at full opacity by the alpha row routine, between their clear ends.
    void BlendPrepared(const KeptRow& row, const uint32_t* pixels, const KeptRows& prepared,
                       const ClearEnds& ends) const {
        uint32_t* to = Target(row);
        if (span_) {
            prepared_compositor_.Composite(to, pixels, row.count, uint32_t(row.offset), 0,
                                           row.count, ends, prepared.vanished);
            return;
        }
        const int count = row.count - ends.lead - ends.trail;
        if (count > 0) BlendRowOver(to + ends.lead, pixels + ends.lead, count, 255);
    }

  private:
    uint32_t* Target(const KeptRow& row) const {
        return box_column_ + size_t(row.y) * target_stride_ + row.first;
    }

    SpanCompositor compositor_;
    PreparedRowCompositor prepared_compositor_;
    bool span_;
    uint32_t opacity_;
    uint32_t* box_column_;
    int target_stride_;
};

// Kept rows hold the samples until a draw repeats the blend of the one before, and the samples
// prepared for that blend from then on; another blend samples them again. Blends the kept rows
// and drops them where they grew past the store's limit.
void BlendKeptRows(KeptRowStore& store, KeptRows& kept, const RowSampler& sampler,
                   const RowBlender& blender, const SpanBlend& blend, uint64_t preparation) {
    uint32_t* pixels = kept.pixels.get();
    const size_t before = kept.Bytes();
    if (kept.prepared && kept.preparation != preparation) {
        for (const KeptRow& row : kept.rows) sampler.Sample(row, pixels + row.offset);
        kept.prepared = false;
        std::vector<uint32_t>().swap(kept.vanished);
        std::vector<ClearEnds>().swap(kept.ends);
    } else if (!kept.prepared && preparation != 0 && kept.preparation == preparation) {
        kept.ends.clear();
        for (const KeptRow& row : kept.rows) {
            PrepareSpan(pixels + row.offset, pixels + row.offset, row.count, blend,
                        uint32_t(row.offset), kept.vanished);
            kept.ends.push_back(FindClearEnds(pixels + row.offset, row.count));
        }
        kept.prepared = true;
    }
    // Grown past the limit, the prepared rows serve this draw and go.
    const bool stays = store.Recount(kept, before);
    kept.preparation = preparation;
    if (kept.prepared) {
        for (size_t i = 0; i < kept.rows.size(); ++i)
            blender.BlendPrepared(kept.rows[i], pixels + kept.rows[i].offset, kept, kept.ends[i]);
    } else {
        for (const KeptRow& row : kept.rows) blender.Blend(row, pixels + row.offset);
    }
    if (!stays) store.Drop(kept);
}

// Plans the rows of the box (x1, y1)-(x2, y2) that the source of `src_w` x `src_h` covers: where
// each starts, how many pixels it has, and where its first sample lies in the source.
void PlanRows(KeptRows& plan, const InverseMap& map, int x1, int y1, int x2, int y2, int src_w,
              int src_h, bool bilinear) {
    // Bilinear samples sit half a pixel back, so that a pixel centre reads its own source pixel.
    const double shift = bilinear ? 0.5 : 0.0;
    const int width = x2 - x1;
    const double lo = bilinear ? -1.0 : 0.0;
    size_t offset = 0;
    for (int y = y1; y < y2; ++y) {
        const double ox = x1 + 0.5 - map.tx, oy = y + 0.5 - map.ty;
        const double u0 = map.i00 * ox + map.i01 * oy - shift;
        const double v0 = map.i10 * ox + map.i11 * oy - shift;
        double t_lo = 0, t_hi = width - 1;
        Narrow(u0, map.i00, lo, src_w, t_lo, t_hi);
        Narrow(v0, map.i10, lo, src_h, t_lo, t_hi);
        if (t_lo > t_hi) continue;
        const int first = int(t_lo), count = int(t_hi) - first + 1;
        const int64_t u = RoundToFixed((u0 + map.i00 * first) * kOne);
        const int64_t v = RoundToFixed((v0 + map.i10 * first) * kOne);
        plan.rows.push_back({y, first, count, u, v, offset});
        offset += size_t(count);
    }
}

}  // namespace

void Graphics::DrawAffine(ImageEntry& target, ImageEntry& source, int src_x, int src_y, int src_w,
                          int src_h, const Placement& p, int x1, int y1, int x2, int y2,
                          bool force_opaque) {
    const bool bilinear = state_.sampling == Sampling::kBilinear;
    const bool span = NeedsSpanCompositor();
    // The samples are drawn opaque already where they should be.
    SpanBlend blend;
    if (span) {
        blend = CurrentSpanBlend(target, false);
    } else {
        blend.mode = BlendMode::kAlpha;
        blend.opacity = EffectiveOpacity(state_.blend, state_.blend_param);
        blend.target_alpha = true;
    }
    const int target_stride = target.StrideBytes() / 4;
    const RowBlender blender(blend, span, target.Pixels() + size_t(x1), target_stride);

    const double det = p.m00 * p.m11 - p.m01 * p.m10;
    const InverseMap map{p.m11 / det, -p.m01 / det, -p.m10 / det, p.m00 / det, p.tx, p.ty};
    const int stride = source.StrideBytes() / 4;
    const uint32_t* base = source.Pixels() + size_t(src_y) * stride + src_x;
    const RowSampler sampler{{base, stride, src_w, src_h, force_opaque ? 0xFF000000u : 0u},
                             std::llround(map.i00 * kOne),
                             std::llround(map.i10 * kOne),
                             bilinear,
                             HasFastBlendRow()};

    KeptRowsKey key{source.store(),
                    source.store()->version,
                    source.x() + src_x,
                    source.y() + src_y,
                    src_w,
                    src_h,
                    p.m00,
                    p.m01,
                    p.m10,
                    p.m11,
                    p.tx,
                    p.ty,
                    x1,
                    y1,
                    x2,
                    y2,
                    bilinear,
                    force_opaque};
    const uint64_t preparation = PreparesSource(blend) ? PreparationOf(blend) : 0;
    const KeptRowStore::Found found = kept_rows_->Find(key, source.store());
    if (found.rows) {
        BlendKeptRows(*kept_rows_, *found.rows, sampler, blender, blend, preparation);
        target.MarkChanged();
        return;
    }

    KeptRows& plan = kept_rows_->Planned();
    PlanRows(plan, map, x1, y1, x2, y2, src_w, src_h, bilinear);
    // A draw of a store into itself changes what it reads: nothing to keep.
    KeptRows* kept =
        found.seen && target.store() != source.store() ? kept_rows_->Keep(std::move(key)) : nullptr;
    if (kept) kept->preparation = preparation;
    const KeptRows& rows = kept ? *kept : plan;
    if (!kept) scratch_.resize(size_t(x2 - x1));
    for (const KeptRow& row : rows.rows) {
        uint32_t* out = kept ? kept->pixels.get() + row.offset : scratch_.data();
        sampler.Sample(row, out);
        blender.Blend(row, out);
    }
    target.MarkChanged();
}

}  // namespace kit
