#pragma once

// The picture effects that run beside a picture's move: flash, pulse, tint, offset, shake, zoom
// about a point, colour cycle, zoom pulse, pattern animation, pivot, zoom factor, angle and
// opacity offsets; the movie controls; and the filters. The effect code starts or changes one;
// the per-frame step advances them all by one frame (effects count frames, not ticks).
//
// Effect codes: 0 flash, 1 tint, 2 offset, 3 shake, 4 zoom about a point, 5 and 6 colour cycle
// (back and forth, saw-tooth), 7 zoom pulse, 8 to 10 pattern animation (once, loop, back and
// forth), 11 pivot, 12 zoom factor, 13 angle offset, 14 opacity offset, 17 pulse, 18 movie
// speed, 19 movie seek, 20 movie volume, 21 to 24 and 26 filters (kind = code - 21), 25 every
// effect back to its default, 27 filters off. Colours are packed R x 65536 + G x 256 + B with
// each channel 0..200 (100 neutral), from arguments -200..200.

#include <cstdint>

struct Picture;

// `frames` of 2 or more are divided by the ticks per frame first. Unknown codes do nothing.
void SetPictureEffect(Picture& picture, int code, int p1, int p2, int p3, int frames);

// One frame of every effect counter of the picture.
void StepPictureEffects(Picture& picture);

// A colour argument (-200..200) as a packed channel (0..200, 100 neutral).
int32_t PackedEffectChannel(int32_t argument);
