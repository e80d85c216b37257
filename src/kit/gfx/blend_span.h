#pragma once

// The compositing arithmetic of every blend mode, one row of pixels at a time. Draws that the
// compositing library cannot do exactly as decided (add, subtract, multiply, the inverted source,
// and any draw at a brightness below 255) land here, after the source was placed and sampled.
// The formulas are the ones written in docs/decisions.md under "Drawing".

#include <cstdint>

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
};

// The parameter a blend mode uses: modes that ignore it get 255.
uint32_t EffectiveOpacity(BlendMode mode, int param);

// Composites `count` premultiplied source pixels onto `dst`. `coverage`, when not null, holds
// one 0..255 factor per pixel that scales the opacity (edges of four-point draws).
void CompositeSpan(uint32_t* dst, const uint32_t* src, const uint8_t* coverage, int count,
                   const SpanBlend& blend);

// One pixel, for tests and for single-pixel callers.
uint32_t CompositePixel(uint32_t dst, uint32_t src, const SpanBlend& blend);

}  // namespace kit
