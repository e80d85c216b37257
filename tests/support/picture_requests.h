#pragma once

// Picture requests as the picture command fills them, for tests and benchmarks: the values a
// test does not set are those of a command that gives none of its own.

#include <cstdint>
#include <string>

#include "presentation/pictures/picture_keep_values.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/pictures/picture_request.h"

namespace test_support {

// A show of `name` at (x, y): an image unless `form` says otherwise.
inline PictureRequest ShowRequest(const std::string& name, int32_t x, int32_t y,
                                  PictureRequest::Form form = PictureRequest::Form::kImage) {
    PictureRequest r;
    r.form = form;
    r.name = name;
    r.x = x;
    r.y = y;
    return r;
}

// A move to (x, y) that keeps every other value: pattern, opacity, blend, zoom, angle, colour.
inline PictureRequest MoveRequest(int32_t x = 0, int32_t y = 0) {
    PictureRequest r;
    r.operation = PictureRequest::Operation::kMove;
    r.x = x;
    r.y = y;
    r.pattern = r.opacity = kKeepValue;
    r.blend = PictureBlend::kKeep;
    r.zoom_x = r.zoom_y = r.angle = kKeepValue;
    r.colour = kKeepColour;
    return r;
}

inline PictureRequest EraseRequest(int32_t frames, int32_t delay = 0,
                                   int32_t colour = kKeepColour) {
    PictureRequest r;
    r.operation = PictureRequest::Operation::kErase;
    r.frames = frames;
    r.delay = delay;
    r.colour = colour;
    return r;
}

inline PictureRequest ClearQueueRequest() {
    PictureRequest r;
    r.operation = PictureRequest::Operation::kClearQueue;
    return r;
}

// Carries out `request` on the numbers first..last.
inline void RunPictures(PictureList& list, int32_t first, int32_t last, PictureRequest request) {
    request.first = first;
    request.last = last;
    RunPictureRequest(list, request);
}

}  // namespace test_support
