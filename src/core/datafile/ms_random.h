#pragma once

// The C runtime's generator as the scrambled data files define it: srand sets the state, rand
// advances it and returns 15 bits. Each user owns its own instance, so no pass of one file can
// disturb another.

#include <cstdint>

#include "core/datafile/scramble_constants.h"

class MsRandom {
  public:
    explicit MsRandom(uint32_t seed = 1) : state_(seed) {}
    void Seed(uint32_t seed) { state_ = seed; }
    // A value from 0 to 32767.
    int Next() {
        state_ = state_ * scramble_format::kRandMultiplier + scramble_format::kRandIncrement;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

  private:
    uint32_t state_;
};
