#pragma once

// Small readers of the game state that the character code shares.

#include <cstdint>

#include "core/game_state.h"

namespace character_context {

inline int32_t TicksPerFrame() {
    const int32_t t = Game().globals.TicksPerFrame;
    return t > 0 ? t : 1;
}

// Remainder in 0..m - 1 (m > 0).
inline int32_t PositiveMod(int64_t value, int64_t m) {
    if (m <= 0) return 0;
    int64_t r = value % m;
    if (r < 0) r += m;
    return static_cast<int32_t>(r);
}

inline int32_t Abs(int32_t v) {
    return v < 0 ? -v : v;
}

}  // namespace character_context
