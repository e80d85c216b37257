/*
 * Counts down, once per frame while filters are on, the frames left of each filter set's HSB and
 * blur changes, stopping at zero.
 */
#include <algorithm>

#include "core/game_state.h"
#include "presentation/effects/screen_filter_state.h"

void StepScreenFilterCounters() {
    SystemState& s = Game().state;
    if (FiltersActive(s) != 1) return;
    for (FilterSet set : {FilterSet::kMap, FilterSet::kScreen}) {
        ScreenFilterSlots f = FilterSlots(s, set);
        f.HsbLeft() = std::max(f.HsbLeft() - 1, 0);
        f.BlurLeft() = std::max(f.BlurLeft() - 1, 0);
    }
}
