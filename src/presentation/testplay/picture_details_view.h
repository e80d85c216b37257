#pragma once

// The picture inspector of test play (F7): every picture (or, with Shift or the middle mouse
// button held, those under the pointer) with its position, size, anchor, source, opacity,
// angle, zoom, running change and the events that last showed and moved it, four lines each,
// beside a small map of the screen with the picture's extent. Up and down, the wheel, the
// decide button and a left click turn the pages; Ctrl, the cancel button or the right button
// leave, keeping the page for the next opening.

#include <cstdint>
#include <string>

struct Picture;

// The page shown last (kept between openings). A part of the game state.
struct PictureInspectorRecord {
    int32_t Page = 0;
};

// The three text lines of one picture.
struct InspectorLines {
    std::string first;
    std::string second;
    std::string third;
};
InspectorLines PictureInspectorLines(Picture& picture);

void ShowPictureInspector();
