#pragma once

// Changing a shown picture: the shows, the timed moves, the erase, the delayed-command queue
// and the per-frame step of one picture.
//
// Arguments: -1000000 keeps the present value of pattern, opacity, zoom or angle; 15 keeps the
// blend index; a colour is R * 65536 + G * 256 + B with each channel a percentage 0..200 (100
// neutral), bit 0x1000000 keeping the present colour. A delay of 1 or more queues the call.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/pictures/picture.h"

constexpr int32_t kKeepValue = -1000000;
constexpr int32_t kKeepBlend = 15;
constexpr int32_t kKeepColour = 0x1000000;

// The picture's colour offsets for a colour argument: (c - 100) * 2.55 per channel, truncated.
std::array<int32_t, 3> ColourOffsets(int32_t colour);

// The arguments of a show of an image, a shape or a frame (kind 0 image, 4 shape mode).
struct ShowArgs {
    int32_t width = 1, height = 1;  // cells; in shape mode the size in pixels
    int32_t x = 0, y = 0;
    int32_t pattern = 1, opacity = 255, options = 0, frames = 0;
    int32_t zoomX = 100, zoomY = 100, angle = 0, origin = 0;
    int32_t colour = 0x646464, delay = 0;
    bool relative = false;
    int32_t kind = 0;
    std::string name;
};
// A show by four corner points (kind 5); x and y of ShowArgs are unused.
struct ShowCornerArgs {
    ShowArgs show;
    std::array<int32_t, 8> corners{};  // x0, y0 (top-left), x1, y1, x2, y2, x3, y3
};
// A string picture's show: the text is ShowArgs::name; width, height and kind are unused.

void ShowPicture(Picture& picture, const ShowArgs& args);
void ShowFilePicture(Picture& picture, const ShowCornerArgs& args);
void ShowStringPicture(Picture& picture, const ShowArgs& args);

struct MoveArgs {
    int32_t x = 0, y = 0, pattern = kKeepValue, opacity = kKeepValue, blend = kKeepBlend;
    int32_t frames = 0, zoomX = kKeepValue, zoomY = kKeepValue, angle = kKeepValue;
    int32_t colour = kKeepColour, delay = 0;
    bool relative = false;
};
void MovePicture(Picture& picture, const MoveArgs& args);
// Moves the four corners (x0, y0 top-left, x1, y1 top-right, x2, y2 bottom-left, x3, y3
// bottom-right); MoveArgs::x and y are unused.
void MovePictureCorners(Picture& picture, const std::array<int32_t, 8>& corners,
                        const MoveArgs& args);
void ErasePicture(Picture& picture, int32_t frames, int32_t delay, int32_t colour);
// Ends the picture at once; the list step removes it.
void DiscardPicture(Picture& picture);

// The per-frame step: due delayed commands, the text reveal, the effects, the countdown.
void UpdatePicture(Picture& picture);

// The filter operations of the effect code (forwarded to it).
void ApplyPictureFilters(Picture& picture, const std::vector<int32_t>& filter);
void ClearPictureFilters(Picture& picture);

// The origin line of a watched picture's queued command (type 0 "New", 1 "Move", 2 "Delete");
// empty unless the debug window is open and the picture's number is watched.
std::string LogPictureWatch(const Picture& picture, int32_t type);
