#pragma once

// Carries out a picture command (150) that the interpreter read: the range form of its
// operation on the live picture list.

#include <array>
#include <cstdint>
#include <string>

#include "presentation/pictures/picture_keep_values.h"

// A picture command's arguments, read and expanded.
struct PictureCommandRequest {
    enum class Operation { kShow, kMove, kErase, kClearQueue };
    // What a show shows: an image (file name), shape mode (a shape keyword or a 3 x 3 frame
    // image), an image by four corners, or a text.
    enum class Form { kImage, kShape, kCorners, kText };

    Operation operation = Operation::kShow;
    Form form = Form::kImage;
    int32_t first = 0, last = 0;
    std::string name;  // file name, shape keyword or expanded text
    int32_t divisions_x = 1, divisions_y = 1;
    int32_t x = 0, y = 0;
    std::array<int32_t, 8> corners{};  // x0, y0 (top-left), x1, y1, x2, y2, x3, y3
    int32_t pattern = 0, opacity = 0;
    PictureBlend blend = PictureBlend::kNormal;  // a move's kKeep leaves it
    ShowPlacement placement = ShowPlacement::kScreen;
    int32_t frames = 0;
    int32_t zoom_x = 100, zoom_y = 100, angle = 0;
    int32_t origin = 0;
    int32_t colour = 6579300;
    int32_t delay = 0;
    bool relative = false;
};

void RunPictureCommand(const PictureCommandRequest& request);
