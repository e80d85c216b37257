#pragma once

// The image filters of the screen and the pictures, rewriting an image's pixels in place:
// hue, saturation and brightness; Gaussian blur; inversion; levels. Pixels are premultiplied
// a8r8g8b8; the colour filters work on the straight colour so transparent edges keep their hue.

#include <cstdint>

#include "kit/gfx/image_codec.h"

enum class HueType : int { kRelative = 0, kAbsolute = 1 };

// In the HSB (HSV) model, where a colour's brightness is its largest channel and its saturation
// the spread of its channels below that. Relative: the hue turns by `hue` degrees (a turn of 180
// maps each channel c to max + min - c). Absolute: every pixel takes the hue `hue` (0..360).
// Either way each pixel keeps its saturation and brightness, and a grey stays grey. Then
// saturation grows (above 0) or shrinks (below 0) by that percentage, keeping the hue and the
// brightness (-100 leaves the pixel's grey of its brightness), and brightness scales toward
// black (below 0) or white (above 0) by that percentage (-100 black, 100 white).
void FilterHsb(const kit::WritablePixelRows& rows, HueType type, int hue, int saturation,
               int brightness);

// A Gaussian blur of standard deviation strength / 100 pixels, its reach limited to half the
// pixel width (8, 16 or 32); strength 0 changes nothing. Three running box passes each way.
void FilterGaussianBlur(const kit::WritablePixelRows& rows, int pixel_width, int strength);

// Each colour channel becomes 255 minus itself; alpha stays.
void FilterInvert(const kit::WritablePixelRows& rows);

// Channels from in_low..in_high are stretched over out_low..out_high (each 0..255, gamma 1);
// below in_low gives out_low and above in_high out_high.
void FilterLevels(const kit::WritablePixelRows& rows, int in_low, int in_high, int out_low,
                  int out_high);
