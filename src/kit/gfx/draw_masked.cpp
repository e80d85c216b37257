// Drawing through a grey mask: the image rows are scaled by the mask's levels into the row
// buffer and composited one row at a time, so nothing is allocated per frame.

#include <algorithm>

#include "kit/gfx/blend_row.h"
#include "kit/gfx/blend_span.h"
#include "kit/gfx/frame_record.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_table.h"

namespace kit {
namespace {

// Premultiplied: every channel scales with the opacity, truncating.
inline uint32_t ScalePixel(uint32_t p, uint32_t a) {
    // Opacity 255 returns the pixel as it is and 0 returns transparent black. Otherwise each byte
    // is scaled with truncation, so a channel of 200 at opacity 128 becomes 200*128/255 = 100.
    if (a == 255) return p;
    if (a == 0) return 0;
    return ((((p >> 24) & 0xFF) * a / 255) << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) |
           ((((p >> 8) & 0xFF) * a / 255) << 8) | ((p & 0xFF) * a / 255);
}

inline uint32_t Grey(uint32_t m) {
    return (((m >> 16) & 0xFF) + ((m >> 8) & 0xFF) + (m & 0xFF)) / 3;
}

}  // namespace

bool Graphics::DrawImageMasked(int x, int y, int handle, int mask, const MaskLevels& levels) {
    ImageEntry* source = table_->Find(handle);
    ImageEntry* grey = table_->Find(mask);
    // An empty source needs no test here: if w or h is 0 or less, the clip below leaves x1 >= x2
    // or y1 >= y2, so the divisions by w and h are never reached.
    if (!source || !grey || grey->width() <= 0 || grey->height() <= 0) return false;
    // A recorded call keeps the mask by content and the level table in a CallExtra, and draws
    // nothing now.
    if (recording_) {
        CallExtra extra;
        extra.mask_ref = RefOf(*grey);
        extra.levels = levels;
        DrawOp op = NewCall(DrawKind::kMasked, source, handle);
        op.mask = mask;
        op.ints = {x, y};
        Record(op, &extra);
        return true;
    }
    ImageEntry& target = *table_->Find(target_);
    const uint32_t opacity = EffectiveOpacity(state_.blend, state_.blend_param);
    if (opacity == 0) return true;
    const int w = source->width(), h = source->height();
    const int x1 = std::max(x, 0), y1 = std::max(y, 0);
    // The sums are taken in 64 bits so that a large x + w cannot overflow int before clipping.
    const int x2 = static_cast<int>(std::min<int64_t>(int64_t{x} + w, target.width()));
    const int y2 = static_cast<int>(std::min<int64_t>(int64_t{y} + h, target.height()));
    if (x1 >= x2 || y1 >= y2) return true;
    const int width = x2 - x1;
    // One reused row buffer of the clipped width.
    scratch_.resize(size_t(width));
    const int source_stride = source->StrideBytes() / 4, mask_stride = grey->StrideBytes() / 4;
    const int target_stride = target.StrideBytes() / 4;
    const bool span = NeedsSpanCompositor();
    for (int ty = y1; ty < y2; ++ty) {
        const int sy = ty - y;
        const uint32_t* row = source->Pixels() + size_t(sy) * source_stride;
        const uint32_t* mask_row =
            grey->Pixels() + size_t(int64_t(sy) * grey->height() / h) * mask_stride;
        for (int i = 0; i < width; ++i) {
            const int sx = x1 - x + i;
            const uint32_t m = mask_row[int64_t(sx) * grey->width() / w];
            // The mask pixel's grey picks an opacity from `levels`, and the source pixel is scaled
            // by it.
            scratch_[size_t(i)] = ScalePixel(row[sx], levels[Grey(m)]);
        }
        // The span compositor takes no opacity argument here; BlendRowOver is given the effective
        // opacity.
        if (span) {
            CompositeRows(target, x1, ty, width, 1, scratch_.data(), width, nullptr, false);
        } else {
            BlendRowOver(target.Pixels() + size_t(ty) * target_stride + x1, scratch_.data(), width,
                         opacity);
        }
    }
    target.MarkChanged();
    return true;
}

}  // namespace kit
