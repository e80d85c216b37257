#pragma once

// The compositing arithmetic of every blend mode, one row of pixels at a time. Draws that the
// compositing library cannot do exactly as decided (add, subtract, multiply, the inverted source,
// and any draw at a brightness below 255) land here, after the source was placed and sampled.
// The formulas are the ones written in docs/decisions/kit.md under "Drawing".

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/gfx/draw_state.h"

namespace kit {

struct SpanBlend {
    BlendMode mode = BlendMode::kNone;
    // The blend parameter where the mode uses it (alpha, add, subtract, inverted source,
    // multiply with alpha); 255 for the modes that ignore it.
    uint32_t opacity = 255;
    // Drawing brightness per channel, 0..255, multiplied into the source colour first.
    uint32_t bright_r = 255, bright_g = 255, bright_b = 255;
    // Draw every source pixel as if its alpha were 255 (the transparency flag off).
    bool force_opaque = false;
    // The target keeps an alpha channel (a screen with alpha); otherwise its alpha stays 255.
    bool target_alpha = false;
    // The caller knows that no source pixel is clear, so none needs looking for.
    bool no_clear_pixels = false;
};

// The parameter a blend mode uses: modes that ignore it get 255.
uint32_t EffectiveOpacity(BlendMode mode, int param);

// Composites `count` premultiplied source pixels onto `dst`. `coverage`, when not null, holds
// one 0..255 factor per pixel that scales the opacity (edges of four-point draws).
void CompositeSpan(uint32_t* dst, const uint32_t* src, const uint8_t* coverage, int count,
                   const SpanBlend& blend);

// Composites `height` rows of `width` pixels, rows `dst_stride` and `src_stride` pixels apart,
// with the constants its blend was resolved to.
using SpanRowsFunction = void (*)(uint32_t* dst, ptrdiff_t dst_stride, const uint32_t* src,
                                  ptrdiff_t src_stride, int width, int height,
                                  const void* constants);
inline constexpr size_t kSpanConstantBytes = 192;

// A blend resolved once for the many spans of one draw: each span then costs no more than its
// pixels, where CompositeSpan looks the blend up again for every row. The same results as
// CompositeSpan without coverage.
class SpanCompositor {
  public:
    explicit SpanCompositor(const SpanBlend& blend);
    void Composite(uint32_t* dst, const uint32_t* src, int count) const {
        CompositeRows(dst, 0, src, 0, count, 1);
    }
    void CompositeRows(uint32_t* dst, ptrdiff_t dst_stride, const uint32_t* src,
                       ptrdiff_t src_stride, int width, int height) const;

  private:
    SpanBlend blend_;
    SpanRowsFunction rows_ = nullptr;  // null: the one-pixel code
    alignas(32) unsigned char constants_[kSpanConstantBytes];
};

// One pixel, for tests and for single-pixel callers.
uint32_t CompositePixel(uint32_t dst, uint32_t src, const SpanBlend& blend);

// A source prepared once for a blend that is drawn again and again. The compositor prepares
// every source pixel before it blends it (the transparency flag, brightness, the inversion, the
// opacity); a prepared source is blended by the mode alone, with the same result:
// CompositeSpan(d, prepared, n, PreparedBlend(blend)) gives CompositeSpan(d, src, n, blend),
// except that a source pixel that was not clear but came out clear is skipped as clear pixels
// are, where a mode that fills in the alpha of a target without one (FillsClearedAlpha) would
// have filled it: FillVanishedAlpha does that afterwards.

// Whether preparing changes anything: a brightness, the inversion, an opacity below 255 or the
// transparency flag off.
bool PreparesSource(const SpanBlend& blend);

// A number for what preparing for the blend does (the inversion, the opacity and the
// brightness; the transparency flag is left to the caller): two blends whose numbers are equal
// prepare every source alike. Never 0.
uint64_t PreparationOf(const SpanBlend& blend);

// The blend a source prepared for `blend` is drawn with.
SpanBlend PreparedBlend(const SpanBlend& blend);

// Whether the blend fills in the target's alpha where a source pixel came out clear.
bool FillsClearedAlpha(const SpanBlend& blend);

// Writes the `count` source pixels prepared for `blend`, and appends to `vanished` the index
// (counted from `first_index`) of each one that was not clear and came out clear.
void PrepareSpan(uint32_t* out, const uint32_t* src, int count, const SpanBlend& blend,
                 uint32_t first_index, std::vector<uint32_t>& vanished);

// Where the clear pixels of a prepared row lie: how many start it and end it (all of it when
// every pixel is clear), and whether any lies between the others.
struct ClearEnds {
    int lead = 0, trail = 0;
    bool between = false;
};
ClearEnds FindClearEnds(const uint32_t* pixels, int count);

// After a prepared row of `count` pixels, the first of index `first_index`, was drawn to `dst`
// through a blend that FillsClearedAlpha: fills in the alpha where its vanished pixels lie.
void FillVanishedAlpha(uint32_t* dst, uint32_t first_index, int count,
                       const std::vector<uint32_t>& vanished);

// Composites rows of a source prepared for a blend by the mode alone, with the result the blend
// gives for the source: only between each row's clear ends (clear pixels change nothing),
// without looking for clear pixels where none lies between them, and with the alpha of its
// vanished pixels filled in where the blend would have filled it.
class PreparedRowCompositor {
  public:
    explicit PreparedRowCompositor(const SpanBlend& blend);
    // The `count` pixels from column `left` of a prepared row, onto `dst` (the target of column
    // `left`). The row's first pixel has index `row_index` among the prepared pixels, its clear
    // ends are `ends` (over the whole row of `row_width`), and `vanished` lists the vanished ones.
    void Composite(uint32_t* dst, const uint32_t* row, int row_width, uint32_t row_index, int left,
                   int count, const ClearEnds& ends, const std::vector<uint32_t>& vanished) const;

  private:
    SpanCompositor with_clear_, without_clear_;
    bool fills_;
};

}  // namespace kit
