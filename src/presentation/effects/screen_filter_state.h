#pragma once

// Where the screen filters keep their values in the SystemState. The save stores them as three
// filter values and, per filter set (0 the map, 1 the whole screen), four small arrays; this
// is the one place that says which slot means what.

#include <cstdint>

#include "core/system/system_state.h"

enum class FilterSet : int { kMap = 0, kScreen = 1 };

// A view of one filter set's slots.
struct ScreenFilterSlots {
    SystemState& state;
    int set;

    int32_t& HsbTarget(int i) { return state.FilterV[size_t(set)][size_t(i)]; }
    int32_t& HsbStart(int i) { return state.FilterW[size_t(i)][size_t(set)]; }
    int32_t& BlurTarget() { return state.FilterX[size_t(set)][0]; }
    int32_t& BlurStart() { return state.FilterX[size_t(set)][1]; }
    int32_t& HsbLeft() { return state.FilterX[size_t(set)][2]; }
    int32_t& HsbTotal() { return state.FilterY[0][size_t(set)]; }
    int32_t& BlurLeft() { return state.FilterY[1][size_t(set)]; }
    int32_t& BlurTotal() { return state.FilterY[2][size_t(set)]; }
    // 0 relative hue, 1 absolute hue.
    int32_t& HsbMode() { return state.FilterValues[size_t(1 + set)]; }
};

inline ScreenFilterSlots FilterSlots(SystemState& state, FilterSet set) {
    return {state, int(set)};
}
inline int32_t& FiltersActive(SystemState& state) {
    return state.FilterValues[0];
}

// The per-frame step of the filter counters (frames, not ticks).
void StepScreenFilterCounters();
