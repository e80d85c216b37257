#pragma once

// Where and how a picture is drawn this frame, worked out from its record alone: the box, the
// four corners or a text's origin, the turn and zoom shown now, the blend opacity and the
// colour of each pass, and the screen box the hit tests read. Nothing is drawn and no state
// is read but the record and the view given; the drawing (picture_draw.h) carries it out.

#include <array>
#include <cstdint>

#include "presentation/pictures/picture.h"

// The screen and map the picture is drawn over.
struct PictureView {
    int32_t scale = 1;  // window pixels per game pixel
    int32_t screen_width = 640, screen_height = 480;
    int32_t data_version = 0;
    bool software_mode = false;  // edges clamped to what the software renderer takes
    // Read only for a picture that follows the map scroll.
    int32_t map_scroll_x = 0, map_scroll_y = 0;  // in quarter pixels
    int32_t map_width = 0, map_height = 0;       // in pixels
    bool loops_horizontally = false, loops_vertically = false;
};

// How the picture is placed.
enum class PicturePlacement {
    kText,     // a string picture, from its top-left origin
    kShape,    // a shape or a 3 x 3 frame in a box
    kCorners,  // an image by four corners
    kStatic,   // an unturned image stretched over a box
    kRotated,  // a turned image about its centre
};

struct PictureGeometry {
    PicturePlacement placement = PicturePlacement::kStatic;
    // Game pixels: box edges, or the centre in left and top for a turned image.
    double left = 0, top = 0, right = 0, bottom = 0;
    std::array<double, 4> quad_x{}, quad_y{};   // four corners: top-left, top-right, bottom-left,
                                                // bottom-right
    float text_x = 0, text_y = 0;               // a text's top-left in window pixels
    double angle = 0;                           // radians, shown now
    double zoom_x = 100, zoom_y = 100;          // percent, shown now
    double zoom_scale_x = 0, zoom_scale_y = 0;  // a turned image's scale, point zoom included
    double old_zoom = 0;  // the one zoom percent of a turned image at data versions below 230
    int32_t centre_x = 0, centre_y = 0;  // a turned image's centre within its cell
    // A text's turn (radians) and scale: a fading-out text keeps its target's.
    double text_angle = 0, text_scale_x = 0, text_scale_y = 0;

    // Hit values: the box (or the four corners) the mouse tests hit.
    double screen_left = 0, screen_right = 0, screen_top = 0, screen_bottom = 0;
    bool has_screen_corners = false;
    std::array<double, 4> screen_corner_x{}, screen_corner_y{};
    bool follows_scroll = false;  // loop shifts below were worked out
    int32_t loop_shift_x = 0, loop_shift_y = 0;

    bool visible = false;                 // anything to draw; the values below hold only then
    int32_t pattern = 0;                  // the cell drawn (from 1); 0 for a text or a shape
    int32_t opacity = 0;                  // the first pass's blend opacity
    std::array<int32_t, 3> brightness{};  // the first pass's
    bool additive = false;                // a second, additive pass lightens it
    int32_t additive_opacity = 0;
    std::array<int32_t, 3> additive_brightness{};
};

// Any record: frames below 1 count as 1, and a fading-out record stands at its targets
// whatever its starts hold.
PictureGeometry ComputePictureGeometry(const Picture& picture, const PictureView& view);

// The opacity the picture shows now before the fade of an erase (below 1: nothing is drawn).
int32_t PictureOpacityNow(const Picture& picture);
