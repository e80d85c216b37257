#pragma once

// The one random source of the game logic: a Park-Miller generator (multiplier 16807, modulus
// 2^31 - 1) whose state a save stores and a replay sets, so that the same inputs give the same
// game. Main thread only.

#include <cstdint>

// Modes of GameRandom.
inline constexpr int kGameRandomNext = 0;
inline constexpr int kGameRandomGet = 1;
inline constexpr int kGameRandomSet = 2;

struct GameRandomGenerator {
    // Seeded from the tick count on first use; kept across returns to the title.
    uint32_t State = 0;
    bool Seeded = false;
};

// The generator record, kept with the rest of the game state (Game()).
GameRandomGenerator& GameRandomState();

// mode 0: advance and return the state (1 to 2,000,000,000); mode 2: set the state to `value`
// and return it; any other mode: return the state. A state of 0 is never returned: it is
// replaced by the tick count first.
int32_t GameRandom(int mode, int32_t value = 0);

// One step of the generator, without the tick-count rule: (state * 16807) mod (2^31 - 1),
// repeated while the result is above 2,000,000,000.
uint32_t AdvanceGameRandom(uint32_t state);
