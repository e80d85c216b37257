#pragma once

// The values of a picture request that leave a picture's present value as it is, and how a
// request places and blends a picture: the picture command decodes its flags into these once,
// and the pictures read nothing else.

#include <cstdint>

// Pattern, opacity, zoom or angle.
constexpr int32_t kKeepValue = -1000000;
// A colour with this bit set keeps the present colour.
constexpr int32_t kKeepColour = 0x1000000;

constexpr bool KeepsValue(int32_t value) {
    return value == kKeepValue;
}
constexpr bool KeepsColour(int32_t colour) {
    return (colour & kKeepColour) != 0;
}

// How a picture is blended over what lies below it; kKeep (a move's) leaves the blend as it is.
// The values are the blend numbers of the game's data and saves.
enum class PictureBlend : int32_t {
    kNormal = 0,
    kAdd = 1,
    kSubtract = 2,
    kMultiply = 3,
    kInvert = 4,
    kKeep = 15,
};

// Where a shown picture stands: on the screen, on the map (moving with its scroll), or on the
// screen as a frame whose edges and centre repeat instead of stretching.
enum class ShowPlacement : int32_t {
    kScreen = 0,
    kFollowsScroll = 1,
    kTiledWindow = 2,
};
