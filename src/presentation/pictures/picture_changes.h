#pragma once

// Changing a shown picture: the shows, the timed moves, the erase, the delayed-command queue
// and the per-frame step of one picture.
//
// Arguments: kKeepValue keeps the present value of pattern, opacity, zoom or angle;
// PictureBlend::kKeep keeps the blend; a colour is R * 65536 + G * 256 + B with each channel a
// percentage 0..200 (100 neutral), bit kKeepColour keeping the present colour. A delay of 1 or more
// queues the call.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_keep_values.h"

// The picture's colour offsets for a colour argument: (c - 100) * 2.55 per channel, truncated.
std::array<int32_t, 3> ColourOffsets(int32_t colour);

// What a show of ShowArgs shows: an image cut into cells, shape mode (a shape keyword or an
// image drawn as a 3 x 3 frame), or an image by four corners. The values are also the kinds
// of the delayed-command entries the shows queue.
enum class ShowKind : int32_t { kImage = 0, kShape = 4, kCorners = 5 };

// The arguments of a show of an image, a shape or a frame.
struct ShowArgs {
    int32_t width = 1, height = 1;  // cells; in shape mode the size in pixels
    int32_t x = 0, y = 0;
    int32_t pattern = 1, opacity = 255, frames = 0;
    PictureBlend blend = PictureBlend::kNormal;
    ShowPlacement placement = ShowPlacement::kScreen;
    int32_t zoom_x = 100, zoom_y = 100, angle = 0, origin = 0;
    int32_t colour = 0x646464, delay = 0;
    bool relative = false;
    ShowKind kind = ShowKind::kImage;
    std::string name;
};
// A show by four corner points (ShowKind::kCorners); x and y of ShowArgs are unused.
struct ShowCornerArgs {
    ShowArgs show;
    std::array<int32_t, 8> corners{};  // x0, y0 (top-left), x1, y1, x2, y2, x3, y3
};
// A string picture's show: the text is ShowArgs::name; width, height and kind are unused.

void ShowPicture(Picture& picture, const ShowArgs& args);
void ShowFilePicture(Picture& picture, const ShowCornerArgs& args);
void ShowStringPicture(Picture& picture, const ShowArgs& args);

struct MoveArgs {
    int32_t x = 0, y = 0, pattern = kKeepValue, opacity = kKeepValue;
    PictureBlend blend = PictureBlend::kKeep;
    int32_t frames = 0, zoom_x = kKeepValue, zoom_y = kKeepValue, angle = kKeepValue;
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

// With no change running, the next change starts from the targets: every start value takes its
// target (the corner positions when `corners`, else the position).
void StartFromTargets(Picture& picture, bool corners);

// The per-frame step: due delayed commands, the text reveal, the effects, the countdown.
void UpdatePicture(Picture& picture);

// The origin line of a watched picture's queued command (type 0 "New", 1 "Move", 2 "Delete");
// empty unless the debug window is open and the picture's number is watched.
std::string LogPictureWatch(const Picture& picture, int32_t type);
