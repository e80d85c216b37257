#pragma once

// The settings that every draw call reads: how the source is combined with the target and how a
// scaled or rotated source is sampled. They stay set until changed.

namespace kit {

// Codes as the runtime passes them.
enum class BlendMode : int {
    kNone = 0,             // the image's own alpha only; the parameter is ignored
    kAlpha = 1,            // image alpha times parameter / 255
    kAdd = 2,              // D + S * parameter, saturating
    kSubtract = 3,         // D - S * parameter, floored at 0
    kMultiply = 4,         // D * S where the image is opaque; the parameter is ignored
    kInvertedSource = 10,  // like alpha with the colour inverted
    kMultiplyAlpha = 11,   // multiply with image alpha times parameter / 255
};

enum class Sampling : int {
    kNearest = 0,
    kBilinear = 1,
};

struct DrawState {
    BlendMode blend = BlendMode::kNone;
    int blend_param = 255;  // 0..255
    Sampling sampling = Sampling::kNearest;
    // Drawing brightness per channel, 0..255: multiplied into the colour of every image and box
    // drawn (255 leaves it unchanged).
    int bright_r = 255;
    int bright_g = 255;
    int bright_b = 255;

    bool FullBrightness() const { return bright_r == 255 && bright_g == 255 && bright_b == 255; }
    // Every field: a recorded frame repeats the one before only where the states are equal.
    bool operator==(const DrawState&) const = default;
};

}  // namespace kit
