#pragma once

// The settings that every draw call reads: how the source is combined with the target and how a
// scaled or rotated source is sampled. They stay set until changed.

namespace kit {

// Codes as the runtime passes them.
enum class BlendMode : int {
    kNone = 0,   // the image's own alpha only; the parameter is ignored
    kAlpha = 1,  // image alpha times parameter / 255
    kAdd = 2,
    kSubtract = 3,
    kMultiply = 4,
    kInvertedSource = 10,
    kMultiplyAlpha = 11,
};

enum class Sampling : int {
    kNearest = 0,
    kBilinear = 1,
};

struct DrawState {
    BlendMode blend = BlendMode::kNone;
    int blend_param = 255;  // 0..255
    Sampling sampling = Sampling::kNearest;
};

}  // namespace kit
