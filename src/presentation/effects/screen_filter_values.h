#pragma once

// What a screen filter set applies in the frame, from its change in progress.

#include <optional>

#include "presentation/effects/screen_filter_state.h"

struct HsbValues {
    int type;  // 0 relative hue (-180..180), 1 absolute hue (0..360)
    int hue;
    int saturation;
    int brightness;
};
struct BlurValues {
    int pixel_width;
    int strength;
};

// Nothing when the set's HSB filter applies nothing this frame.
std::optional<HsbValues> HsbInEffect(ScreenFilterSlots& slots);
std::optional<BlurValues> BlurInEffect(ScreenFilterSlots& slots);
// A hue brought into range by whole turns: type 0 into -180..180, type 1 into 0..360.
int HueInRange(int type, int hue);
