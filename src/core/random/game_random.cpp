#include "core/random/game_random.h"

#include "core/game_state.h"
#include "kit/backend/backend.h"

namespace {

constexpr uint64_t kModulus = 2147483647;
constexpr uint64_t kMultiplier = 16807;
constexpr uint32_t kLargestValue = 2000000000;

// The tick count as the seed; a clock that reads 0 (a virtual clock at its origin) gives 1,
// so that the generator never sticks at 0.
uint32_t TickSeed() {
    uint32_t ticks = static_cast<uint32_t>(kit::CurrentBackend().Milliseconds());
    return ticks == 0 ? 1 : ticks;
}

}  // namespace

GameRandomGenerator& GameRandomState() {
    return Game().Part<GameRandomGenerator>();
}

uint32_t AdvanceGameRandom(uint32_t state) {
    do {
        state = static_cast<uint32_t>(state * kMultiplier % kModulus);
    } while (state > kLargestValue);
    return state;
}

int32_t GameRandom(int mode, int32_t value) {
    GameRandomGenerator& generator = GameRandomState();
    if (!generator.Seeded) {
        generator.State = TickSeed();
        generator.Seeded = true;
    }
    if (mode == kGameRandomNext) {
        generator.State = AdvanceGameRandom(generator.State);
    } else if (mode == kGameRandomSet) {
        generator.State = static_cast<uint32_t>(value);
    }
    if (generator.State == 0) {
        generator.State = TickSeed();
    }
    return static_cast<int32_t>(generator.State);
}
