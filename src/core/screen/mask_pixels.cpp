/*
 * Turns image pixels into mask images, and keeps the screen mask's levels together with a per-row
 * summary (open, partly, closed) that Resize, Fill, Stamp and UpdateRows keep matching the levels.
 * OpenMaskedSpan copies the draw target's rows that the summary does not mark open. Drawing then
 * goes on over the target, and CloseMaskedSpan blends each copied row back by the mask's levels as
 * they stand at close. The summary lets both ends skip open rows without reading their pixels.
 */
#include "core/screen/mask_pixels.h"

#include <algorithm>
#include <cstring>

#include "kit/gfx/graphics.h"

MaskImage MaskImageFromPixels(const kit::PixelRows& pixels) {
    MaskImage image;
    // Null pixels or a non-positive size give an empty 0 by 0 image, which Stamp then clips away
    // entirely.
    if (!pixels.pixels || pixels.width <= 0 || pixels.height <= 0) return image;
    image.width = pixels.width;
    image.height = pixels.height;
    const size_t count = size_t(pixels.width) * size_t(pixels.height);
    image.levels.resize(count);
    image.white.resize(count);
    for (int y = 0; y < pixels.height; ++y) {
        // stride_bytes / 4 turns the row stride into a count of 32-bit pixels.
        const uint32_t* row = pixels.pixels + size_t(y) * size_t(pixels.stride_bytes / 4);
        for (int x = 0; x < pixels.width; ++x) {
            const uint32_t p = row[x];
            // The grey is the plain average of the low three bytes, and the top byte is not read.
            // E.g. 0x00808080 gives grey 128 and level 127; only a grey of exactly 255 counts as
            // white.
            const uint32_t grey = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
            const size_t at = size_t(y) * size_t(pixels.width) + size_t(x);
            image.levels[at] = uint8_t(255 - grey);
            image.white[at] = grey == 255 ? 1 : 0;
        }
    }
    return image;
}

void MaskPixels::Resize(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    // Every level is 0 and every row open, so the summary matches without a scan; negative sizes
    // clamp to an empty mask.
    levels.assign(size_t(width) * size_t(height), 0);
    rows.assign(size_t(height), MaskRow::kOpen);
}

void MaskPixels::Fill(int32_t value) {
    const uint8_t level = value == 0 ? 0 : 255;
    std::fill(levels.begin(), levels.end(), level);
    // A uniform fill sets each row's summary directly instead of scanning it with UpdateRows.
    std::fill(rows.begin(), rows.end(), level == 0 ? MaskRow::kOpen : MaskRow::kClosed);
}

void MaskPixels::Stamp(const MaskImage& image, int x, int y, int mode) {
    const int x1 = std::max(x, 0), y1 = std::max(y, 0);
    // Bounds are computed in 64 bits so that x plus the image width cannot overflow. E.g. a
    // 100-wide image at x = -30 on a 640-wide mask gives columns 0 to 70, read from image column
    // 30.
    const int x2 = int(std::min<int64_t>(int64_t(x) + image.width, width));
    const int y2 = int(std::min<int64_t>(int64_t(y) + image.height, height));
    if (x1 >= x2 || y1 >= y2) return;
    for (int ty = y1; ty < y2; ++ty) {
        const size_t from = size_t(ty - y) * size_t(image.width) + size_t(x1 - x);
        uint8_t* to = levels.data() + size_t(ty) * size_t(width) + size_t(x1);
        const int n = x2 - x1;
        // Mode 0 copies the clipped row as it is; any other mode copies only the image's non-white
        // pixels and leaves the mask's level under white ones.
        if (mode == 0) {
            std::memcpy(to, image.levels.data() + from, size_t(n));
            continue;
        }
        for (int i = 0; i < n; ++i)
            if (!image.white[from + size_t(i)]) to[i] = image.levels[from + size_t(i)];
    }
    // Only the rows touched can have changed, so only they are summarised again.
    UpdateRows(y1, y2);
}

void MaskPixels::UpdateRows(int first, int last) {
    for (int y = std::max(first, 0); y < std::min(last, height); ++y) {
        const uint8_t* row = levels.data() + size_t(y) * size_t(width);
        // all starts false for a zero-width mask, so an empty row counts as open.
        bool any = false, all = width > 0;
        for (int x = 0; x < width; ++x) {
            any |= row[x] != 0;
            all &= row[x] == 255;
        }
        // All 255 is closed, any non-zero level makes it partly, and all zero is open.
        rows[size_t(y)] = all ? MaskRow::kClosed : (any ? MaskRow::kPartly : MaskRow::kOpen);
    }
}

void OpenMaskedSpan(MaskedSpan& span, const MaskPixels& mask, int target) {
    // The span counts as open even when the target has no pixels, so the matching close still
    // runs; with no kept rows it restores nothing.
    span.open = true;
    span.target = target;
    const kit::PixelRows pixels = kit::Gfx().Pixels(target);
    // Only the overlap of target and mask is kept, stored w pixels per row.
    const int w = std::min(pixels.width, mask.width), h = std::min(pixels.height, mask.height);
    span.kept.resize(size_t(std::max(w, 0)) * size_t(std::max(h, 0)));
    span.kept_rows.assign(size_t(std::max(h, 0)), 0);
    if (!pixels.pixels) return;
    for (int y = 0; y < h; ++y) {
        // An open row lets everything through, so it is not copied.
        if (mask.rows[size_t(y)] == MaskRow::kOpen) continue;
        span.kept_rows[size_t(y)] = 1;
        std::memcpy(span.kept.data() + size_t(y) * size_t(w),
                    pixels.pixels + size_t(y) * size_t(pixels.stride_bytes / 4),
                    size_t(w) * sizeof(uint32_t));
    }
}

namespace {

// (drawn x (255 - level) + kept x level) / 255 per channel, rounded.
inline uint32_t Mix(uint32_t drawn, uint32_t kept, uint32_t level) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t d = drawn >> shift & 0xFF, k = kept >> shift & 0xFF;
        // Adding 128 and then taking (v + (v >> 8)) >> 8 divides by 255 with rounding, for all
        // four bytes. E.g. drawn 255, kept 0, level 128: v = 32513 and the result is 127, as 255 x
        // 127 / 255.
        const uint32_t v = d * (255 - level) + k * level + 128;
        out |= ((v + (v >> 8)) >> 8) << shift;
    }
    return out;
}

}  // namespace

void CloseMaskedSpan(MaskedSpan& span, const MaskPixels& mask) {
    if (!span.open) return;
    // Cleared before any early return, so a span whose target has gone is still closed.
    span.open = false;
    int width = 0, height = 0;
    if (!kit::Gfx().GetImageSize(span.target, &width, &height)) return;
    const kit::WritablePixelRows pixels = kit::Gfx().EditPixels(span.target);
    const int w = std::min(pixels.width, mask.width);
    // The height is bounded by kept_rows too, since the target or the mask may have been resized
    // while the span was open; the next check keeps every row read inside kept.
    const int h = std::min({pixels.height, mask.height, int(span.kept_rows.size())});
    if (!pixels.pixels || w <= 0 || size_t(w) * size_t(std::max(h, 0)) > span.kept.size()) return;
    for (int y = 0; y < h; ++y) {
        if (!span.kept_rows[size_t(y)]) continue;
        uint32_t* row = pixels.pixels + size_t(y) * size_t(pixels.stride_bytes / 4);
        const uint32_t* kept = span.kept.data() + size_t(y) * size_t(w);
        const MaskRow state = mask.rows[size_t(y)];
        // Row states are read now, not at open: a closed row gets its kept row back whole, and an
        // open one keeps what was drawn.
        if (state == MaskRow::kClosed) {
            std::memcpy(row, kept, size_t(w) * sizeof(uint32_t));
            continue;
        }
        if (state == MaskRow::kOpen) continue;
        const uint8_t* level = mask.levels.data() + size_t(y) * size_t(mask.width);
        for (int x = 0; x < w; ++x) {
            const uint32_t l = level[x];
            // Level 0 keeps the drawn pixel, 255 restores the kept one, and any level between
            // blends the two.
            if (l == 0) continue;
            row[x] = l == 255 ? kept[x] : Mix(row[x], kept[x], l);
        }
    }
}
