#pragma once

// The argument values that leave a picture's present value as it is, as the picture command
// writes them and the pictures read them.

#include <cstdint>

// Pattern, opacity, zoom or angle.
constexpr int32_t kKeepValue = -1000000;
// The blend index (the low four bits of the show's options).
constexpr int32_t kKeepBlend = 15;
// A colour with this bit set keeps the present colour.
constexpr int32_t kKeepColour = 0x1000000;
