#pragma once

// Where a recorded frame that is drawn can leave other pixels on the screen than the frame
// before left there. Internal to kit/gfx.

#include <cstdint>
#include <vector>

#include "kit/gfx/placement.h"

namespace kit {

class FrameCalls;
struct CallContent;
struct CallExtra;

// The pixels a call can write on its target, in the target's coordinates and not clipped to it;
// a box past any screen when they cannot be told (numbers out of range).
PixelBox CallReach(const CallContent& call, const CallExtra* extra);

// The call gives the same pixels, each the same, when drawn moved by whole pixels onto a view of
// a part of its target: a plain image or part of one, a box, a clear, and a pass that reads only
// the pixel it writes. Scaled and turned draws and the figures are left out: where they start
// sampling depends on the corner of the box they land in.
bool DrawsTheSameMoved(const CallContent& call, const CallExtra* extra);

// The most rectangles a changed part is drawn and shown in; more are joined into one.
constexpr int kMostChangedBoxes = 8;

// The part of a screen a frame drawn over the last one must draw again.
struct FrameRegion {
    // Apart from each other (none overlaps another), inside the screen, at most
    // kMostChangedBoxes; none when nothing on the screen changed.
    std::vector<PixelBox> boxes;
    // The reach of each of the frame's calls (in the order of FrameCalls::ops()) on the screen,
    // empty for the calls on other images; told only when there are boxes.
    std::vector<PixelBox> reaches;
    // The pixels the boxes cover.
    int64_t Area() const;
};

// The part of the screen (the store of serial `screen`, `width` x `height`) that the frame's
// calls (FrameCalls, once DropUnrecorded ran) must draw again: the reach of each call that
// differs from the last frame's at its place, on both sides, clipped to the screen, gathered
// into a few rectangles (see JoinBox). False when the part cannot be told for sure, and the
// whole frame must be drawn: both lists do not start the screen with a clear, a differing call
// draws on another image, a call reads the screen, a pass on the screen reads pixels beside the
// one it writes, or a call drawn into the part cannot be drawn moved (DrawsTheSameMoved).
bool ChangedRegion(const FrameCalls& calls, uint64_t screen, int width, int height,
                   FrameRegion& region);

// Adds `box` to the rectangles `boxes`, which lie apart: it is joined with each it overlaps or
// lies close to (their bounding box costs at most a few rows of pixels more to draw than both),
// again with what the joined box then meets, so that they still lie apart. Past
// kMostChangedBoxes they all become their bounding box.
void JoinBox(std::vector<PixelBox>& boxes, PixelBox box);

}  // namespace kit
