#pragma once

// The part of the screen effects that is not saved: the kit screen the frame is drawn into
// while filters are active. Kept in the game state so that one reset drops it.

#include <cstdint>

struct EffectsState {
    int32_t EffectScreen = -1;
};

EffectsState& LiveEffects();
