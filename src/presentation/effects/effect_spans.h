#pragma once

// The full-screen passes of the tone and the flash, written straight into the target's pixels
// a row at a time (two groups of 16 bytes per step where the processor has SSE2). Each computes
// exactly what the renderer's box of the same colour computes in the same blend mode, so the screen
// looks the same whichever path drew it.

#include <cstdint>

#include "kit/gfx/image_codec.h"

// The add blend of an opaque box of colour 0xRRGGBB: every channel adds and saturates; alpha
// becomes 255.
void AddColourOverRows(const kit::WritablePixelRows& rows, uint32_t rgb);

// The screen tone over what is drawn: each channel c becomes round(c x level / 255) plus add,
// saturating (level 255 keeps a channel, add 0 adds nothing); levels and adds are given for
// (red, green, blue); alpha becomes 255 when any add is above 0 and stays otherwise.
void ToneOverRows(const kit::WritablePixelRows& rows, const uint32_t levels[3],
                  const uint32_t adds[3]);

// The alpha blend of a box of colour 0xRRGGBB at opacity 1..255 over premultiplied pixels:
// c = round(colour x alpha / 255) + round(c x (255 - alpha) / 255) for every channel, alpha
// taking alpha + round(a x (255 - alpha) / 255).
void BlendColourOverRows(const kit::WritablePixelRows& rows, uint32_t rgb, uint32_t alpha);
