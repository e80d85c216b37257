#pragma once

// Hand-written source-over for the commonest draw: an image with alpha placed at whole-pixel
// coordinates, drawn at some opacity. It computes exactly what the compositing library's own
// source-over does (same rounding), only wider, where the processor allows.

#include <cstdint>

namespace kit {

// True when the wide row routine can run on this processor.
bool HasFastBlendRow();

// dst = src * m + dst * (255 - sa * m) per channel, on premultiplied a8r8g8b8 words, with
// m = opacity / 255 and every product rounded to nearest. `opacity` is 1..255.
void BlendRowOver(uint32_t* dst, const uint32_t* src, int count, uint32_t opacity);

// dst = round(src * m) per channel, alpha included, with m = opacity / 255: the source as
// BlendRowOver scales it first. BlendRowOver(d, scaled, n, 255) gives exactly what
// BlendRowOver(d, src, n, opacity) gives.
void ScaleRowByOpacity(uint32_t* dst, const uint32_t* src, int count, uint32_t opacity);

// The blend factor of each source pixel, for a source drawn again and again: the multiply by
// 255 - alpha and the division by 255 that source-over applies to the target become one
// rounding multiply by the factor, with the same result.
void BlendFactorRow(uint32_t* factors, const uint32_t* src, int count);

// BlendRowOver(dst, src, count, 255) given the source's BlendFactorRow: the same pixels, with a
// third fewer multiplies.
void BlendRowOverByFactors(uint32_t* dst, const uint32_t* src, const uint32_t* factors, int count);

// dst = src | alpha_bits: an opaque row copied as the compositing library's source copy of an
// opaque (x8r8g8b8) view gives it, whose alpha byte is made full (alpha_bits 0xFF000000) on a
// target that keeps alpha and copied as it is (alpha_bits 0) on one that does not.
void CopyRowOpaque(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha_bits);

}  // namespace kit
