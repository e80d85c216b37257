#pragma once

// One request to the pictures: a show, a move, an erase or the clearing of the delayed commands
// over a range of picture numbers. The picture command fills it from its arguments, and the
// show, move and erase of each picture read it to set the picture record; a delayed request
// waits in the record as the numbers a save keeps (picture_queue.h).

#include <array>
#include <cstdint>
#include <string>

#include "presentation/pictures/picture_keep_values.h"

struct PictureRequest {
    // The values are the operation numbers of the command (and the watch-line kinds).
    enum class Operation { kShow, kMove, kErase, kClearQueue };
    // What a show shows: an image cut into cells (file name), shape mode (a shape keyword or
    // an image drawn as a 3 x 3 frame), an image by four corners, or a text. A move reads
    // kCorners (it moves the four corners) against the rest (it moves the position).
    enum class Form { kImage, kShape, kCorners, kText };

    Operation operation = Operation::kShow;
    Form form = Form::kImage;
    int32_t first = 0, last = 0;               // the numbers, first <= last
    std::string name;                          // file name, shape keyword or expanded text
    int32_t divisions_x = 1, divisions_y = 1;  // cells; in shape mode the size in pixels
    int32_t x = 0, y = 0;                      // unused by the corner forms
    std::array<int32_t, 8> corners{};          // x0, y0 (top-left), x1, y1, x2, y2, x3, y3
    // kKeepValue keeps the present pattern, opacity, zoom or angle; PictureBlend::kKeep keeps
    // the blend.
    int32_t pattern = 1, opacity = 255;
    PictureBlend blend = PictureBlend::kNormal;
    ShowPlacement placement = ShowPlacement::kScreen;  // a show's only
    int32_t frames = 0;
    int32_t zoom_x = 100, zoom_y = 100, angle = 0;
    int32_t origin = 0;  // a show's only
    // R * 65536 + G * 256 + B, each channel a percentage 0..200 (100 neutral); a colour with
    // kKeepColour set keeps the present colour.
    int32_t colour = 0x646464;
    int32_t delay = 0;  // 1 or more: the request waits that many ticks
    bool relative = false;
};
