/*
 * Works out what a filter set applies this frame. A running change is interpolated linearly from
 * its start value toward its target by frames left over total frames, and hues are wrapped into
 * their type's range by whole turns.
 */
#include "presentation/effects/screen_filter_values.h"

#include <algorithm>
#include <cstdint>

int HueInRange(int type, int hue) {
    const int low = type == 0 ? -180 : 0, high = type == 0 ? 180 : 360;
    if (hue >= low && hue <= high) return hue;
    // Example: type 0 and hue 540 give 540 % 360 = 180, which is kept; hue -200 gives -200, below
    // -180, so it becomes 160.
    int h = hue % 360;
    if (h < low) h += 360;
    if (h > high) h -= 360;
    return h;
}

std::optional<HsbValues> HsbInEffect(ScreenFilterSlots& f) {
    const int32_t left = f.HsbLeft(), total = f.HsbTotal();
    const int type = f.HsbMode() == 1 ? 1 : 0;
    int values[3];
    // While a change runs, start 0, target 100 and 3 frames left of 4 give 100 + (0 - 100) * 3 / 4
    // = 25.
    if (left != total) {
        for (int i = 0; i < 3; ++i)
            values[i] = int(f.HsbTarget(i) +
                            int64_t(f.HsbStart(i) - f.HsbTarget(i)) * left / std::max(total, 1));
    } else {
        const bool all_zero = f.HsbTarget(0) == 0 && f.HsbTarget(1) == 0 && f.HsbTarget(2) == 0;
        // The cleared state and a relative filter of nothing apply nothing.
        if (type == 0 && (left > 0 || all_zero)) return std::nullopt;
        for (int i = 0; i < 3; ++i) values[i] = f.HsbTarget(i);
    }
    return HsbValues{type, HueInRange(type, values[0]), values[1], values[2]};
}

std::optional<BlurValues> BlurInEffect(ScreenFilterSlots& f) {
    const int32_t left = f.BlurLeft(), total = f.BlurTotal();
    int64_t strength;
    if (left != total) {
        strength = int64_t(f.BlurTarget()) * 100 +
                   int64_t(f.BlurStart() - f.BlurTarget()) * left * 100 / std::max(total, 1);
        strength = std::min<int64_t>(strength, 1600);
    } else {
        if (left > 0 || f.BlurTarget() == 0) return std::nullopt;
        strength = int64_t(f.BlurTarget()) * 100;
    }
    if (strength <= 0) return std::nullopt;
    const int clamped = int(std::min<int64_t>(strength, 1'000'000));
    // Strength 900 gives pixel width 16; 800 or less gives 8.
    return BlurValues{clamped > 800 ? 16 : 8, clamped};
}
